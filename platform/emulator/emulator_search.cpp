// The search for the PC emulator, in the order of preference or as the player chose.
#include "platform/emulator/emulator_search.h"

#include "platform/host/text_case.h"

#include <array>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool mentions(std::string_view text, std::string_view word) {
    return host::asciiLowered(text).find(word) != std::string::npos;
}

// The kind a name says, when it says one: DOSBox-X's and Staging's programs and apps carry it.
std::optional<EmulatorKind> kindInName(std::string_view name) {
    if (mentions(name, "dosbox-x") || mentions(name, "dosbox_x")) return EmulatorKind::dosboxX;
    if (mentions(name, "staging")) return EmulatorKind::staging;
    return std::nullopt;
}

// The version a version text names: the word after "version" ("DOSBox version 0.74-3,
// copyright ..." gives 0.74-3); empty when it names none.
std::string versionIn(std::string_view text) {
    constexpr std::string_view word = "version ";
    const auto at = host::asciiLowered(text).find(word);
    if (at == std::string::npos) return {};
    const std::string_view rest = text.substr(at + word.size());
    return std::string(rest.substr(0, rest.find_first_of(", \t\r\n")));
}

// A native or Snap program as the emulator it is. DOSBox Staging's own builds call their program
// `dosbox` as DOSBox does; only its version text tells them apart ("dosbox-staging, version
// 0.83.0" beside "DOSBox version 0.74-3"), and DOSBox's names the player's settings file.
Emulator programEmulator(const fs::path& program, EmulatorInstallation installation, const EmulatorLookup& lookup) {
    if (const auto named = kindInName(program.filename().string())) return {*named, installation, program, {}};
    const std::string text = lookup.versionText(program);
    const EmulatorKind kind = mentions(text, "staging") ? EmulatorKind::staging : EmulatorKind::dosbox;
    return {kind, installation, program, {}, versionIn(text)};
}

EmulatorKind kindOfApp(std::string_view appId) {
    if (appId == stagingFlatpak) return EmulatorKind::staging;
    if (appId == dosboxXFlatpak) return EmulatorKind::dosboxX;
    return kindInName(appId).value_or(EmulatorKind::dosbox);
}

std::optional<Emulator> flatpakApp(std::string_view appId, const EmulatorLookup& lookup) {
    const fs::path flatpak = lookup.onSearchPath(flatpakProgram);
    if (flatpak.empty()) return std::nullopt;
    return Emulator{kindOfApp(appId), EmulatorInstallation::flatpak, flatpak, std::string(appId)};
}

bool inSnapDirectory(const fs::path& program, const EmulatorLookup& lookup) {
    return !lookup.snapDirectory.empty() && program.parent_path() == lookup.snapDirectory;
}

// A Flatpak installation's exported launcher (<installation>/exports/bin/<app id>).
bool isFlatpakExport(const fs::path& program) {
    const fs::path folder = program.parent_path();
    return folder.filename() == "bin" && folder.parent_path().filename() == "exports" &&
           isFlatpakAppId(program.filename().string());
}

// A program the player named, as the kind of installation its place shows.
std::optional<Emulator> chosenProgram(const fs::path& program, const EmulatorLookup& lookup) {
    if (isFlatpakExport(program)) return flatpakApp(program.filename().string(), lookup);
    const auto installation =
        inSnapDirectory(program, lookup) ? EmulatorInstallation::snap : EmulatorInstallation::native;
    return programEmulator(program, installation, lookup);
}

std::optional<Emulator> chosenEmulator(std::string_view choice, const EmulatorLookup& lookup) {
    if (isFlatpakAppId(choice)) {
        if (!lookup.flatpakExported(choice) && !lookup.flatpakKnows(choice)) return std::nullopt;
        return flatpakApp(choice, lookup);
    }
    if (choice.find('/') != std::string_view::npos) {
        if (!lookup.isProgram(choice)) return std::nullopt;
        return chosenProgram(choice, lookup);
    }
    fs::path program = lookup.onSearchPath(choice);
    if (program.empty() && !lookup.snapDirectory.empty() && lookup.isProgram(lookup.snapDirectory / choice))
        program = lookup.snapDirectory / choice;
    if (program.empty()) return std::nullopt;
    return chosenProgram(program, lookup);
}

// The places of one emulator, in the order they are looked at.
struct Candidate {
    EmulatorKind kind;
    std::string_view program; // its own program name on PATH and as a Snap; empty: `dosbox`
    std::string_view appId;
    bool snap;
};

constexpr std::array<Candidate, 3> candidates{{
    {EmulatorKind::staging, stagingProgram, stagingFlatpak, true},
    {EmulatorKind::dosboxX, dosboxXProgram, dosboxXFlatpak, true},
    {EmulatorKind::dosbox, {}, dosboxFlatpak, false},
}};

} // namespace

bool isFlatpakAppId(std::string_view choice) {
    // Flatpak's rule: at least three elements separated by points, each of letters, digits, _
    // and - (the last element only), none empty or starting with a digit.
    if (choice.empty() || choice.size() > 255) return false;
    int elements = 1;
    bool atStart = true;
    for (std::size_t i = 0; i < choice.size(); ++i) {
        const char c = choice[i];
        if (c == '.') {
            if (atStart) return false;
            ++elements;
            atStart = true;
            continue;
        }
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-') return false;
        if (atStart && digit) return false;
        atStart = false;
    }
    return !atStart && elements >= 3;
}

EmulatorKind kindNamed(std::string_view choice) { return kindOfApp(fs::path(choice).filename().string()); }

std::string_view emulatorTitle(EmulatorKind kind) {
    switch (kind) {
    case EmulatorKind::staging: return "DOSBox Staging";
    case EmulatorKind::dosboxX: return "DOSBox-X";
    case EmulatorKind::dosbox: return "DOSBox";
    }
    return "DOSBox";
}

std::optional<Emulator> findEmulator(std::string_view choice, const EmulatorLookup& lookup) {
    if (!choice.empty()) return chosenEmulator(choice, lookup);

    // `dosbox` on PATH is DOSBox Staging or DOSBox: asked once, when first needed.
    std::optional<std::optional<Emulator>> plainDosbox;
    auto dosboxOnPath = [&]() -> const std::optional<Emulator>& {
        if (!plainDosbox) {
            const fs::path program = lookup.onSearchPath(dosboxProgram);
            plainDosbox.emplace();
            if (!program.empty() && !inSnapDirectory(program, lookup))
                plainDosbox->emplace(programEmulator(program, EmulatorInstallation::native, lookup));
        }
        return *plainDosbox;
    };

    for (const Candidate& candidate : candidates) {
        if (!candidate.program.empty()) {
            const fs::path program = lookup.onSearchPath(candidate.program);
            // A Snap's command on PATH is taken in the Snap's turn.
            if (!program.empty() && !inSnapDirectory(program, lookup))
                return Emulator{candidate.kind, EmulatorInstallation::native, program, {}};
        }
        if (candidate.kind != EmulatorKind::dosboxX) {
            const auto& dosbox = dosboxOnPath();
            if (dosbox && dosbox->kind == candidate.kind) return dosbox;
        }
        if (lookup.flatpakExported(candidate.appId)) {
            if (auto app = flatpakApp(candidate.appId, lookup)) return app;
        }
        if (candidate.snap && !lookup.snapDirectory.empty()) {
            const fs::path snap = lookup.snapDirectory / candidate.program;
            if (lookup.isProgram(snap)) return Emulator{candidate.kind, EmulatorInstallation::snap, snap, {}};
        }
    }
    return std::nullopt;
}

} // namespace platform
