// Where each emulator keeps the player's settings, and the game directory's settings files.
#include "platform/emulator/emulator_configuration.h"

#include "platform/host/text_case.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& path) {
    // The overload with an error code does not throw: a path that is missing or cannot be looked
    // at counts as no file.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// XDG's rule, as DOSBox-X and DOSBox Staging read it: a relative XDG_CONFIG_HOME is none.
fs::path configFolder(const fs::path& home, const fs::path& configHome) {
    // An unset variable arrives as an empty path, which is not absolute either, so it takes the
    // same way as a relative one.
    if (configHome.is_absolute()) return configHome;
    if (home.empty()) return {};
    return home / ".config";
}

// The numbers of a version, in order: 0.74-3 is 0, 74, 3; 2024.12.04 is 2024, 12, 4.
std::vector<long> versionNumbers(std::string_view version) {
    std::vector<long> numbers;
    // The loop head has no step of its own: each pass moves `i` on, past one separator or past a
    // whole run of digits.
    for (std::size_t i = 0; i < version.size();) {
        if (version[i] < '0' || version[i] > '9') {
            ++i;
            continue;
        }
        long n = 0;
        for (; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i) n = n * 10 + (version[i] - '0');
        numbers.push_back(n);
    }
    return numbers;
}

// `folder`/`prefix` + version + ".conf": the file of `version`, or when that is not known the
// newest of the versions there, by their numbers (0.74-3 after 0.74).
fs::path versionedFile(const fs::path& folder, std::string_view prefix, const std::string& version) {
    if (folder.empty()) return {};
    // A known version settles the matter: when its own file is missing the result is empty, even
    // if files of other versions lie in the folder.
    if (!version.empty()) {
        const fs::path own = folder / (std::string(prefix) + version + ".conf");
        return isFile(own) ? own : fs::path{};
    }
    constexpr std::string_view extension = ".conf";
    fs::path newest;
    std::vector<long> newestNumbers;
    std::error_code ec;
    // A folder that is missing or cannot be read sets `ec` and ends the loop without an exception;
    // whatever was found until then is still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than prefix and extension together, so the version between them
        // is never empty and `front()` below is valid. "dosbox-.conf" has 7 + 5 = 12 characters
        // and is passed over.
        if (name.size() <= prefix.size() + extension.size() || !name.starts_with(prefix) || !name.ends_with(extension))
            continue;
        // "dosbox-0.74-3.conf" has 18 characters; less 7 and 5, the six of "0.74-3" remain.
        const std::string_view named =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - extension.size());
        // A version starts with a digit, which keeps out other files that share the prefix, such
        // as "dosbox-x-1.conf" under "dosbox-".
        if (named.front() < '0' || named.front() > '9' || !isFile(it->path())) continue;
        auto numbers = versionNumbers(named);
        // Vectors compare number by number, and a longer one wins when the shorter is its
        // beginning: 0, 74, 3 beats 0, 74. As text, "0.9" would come after "0.10". Of equal
        // versions the first one met stays.
        if (newest.empty() || numbers > newestNumbers) {
            newest = it->path();
            newestNumbers = std::move(numbers);
        }
    }
    return newest;
}

// The candidates stand in order of preference; an empty one is a place that could not be worked
// out, and is skipped.
fs::path firstFile(std::initializer_list<fs::path> candidates) {
    for (const auto& candidate : candidates) {
        if (!candidate.empty() && isFile(candidate)) return candidate;
    }
    return {};
}

// The folder of the program itself, its links followed, where a portable layout keeps the file.
fs::path programFolder(const fs::path& program) {
    std::error_code ec;
    // A link to the program may lie far from the program's settings, so the real path is needed. A
    // program that cannot be resolved gives an empty folder, and the caller then leaves that
    // candidate out.
    const fs::path real = fs::canonical(program, ec);
    return ec ? fs::path{} : real.parent_path();
}

} // namespace

fs::path playerConfigFile(const Emulator& emulator, const fs::path& home, const fs::path& configHome) {
    if (emulator.installation != EmulatorInstallation::native) return {};
    const fs::path config = configFolder(home, configHome);
    switch (emulator.kind) {
    case EmulatorKind::staging: {
        const fs::path beside = programFolder(emulator.program);
        // The file beside the program wins over the one in the settings folder. Joining an empty
        // folder would make a relative path, so each is checked first.
        return firstFile({beside.empty() ? fs::path{} : beside / "dosbox-staging.conf",
                          config.empty() ? fs::path{} : config / "dosbox" / "dosbox-staging.conf"});
    }
    case EmulatorKind::dosboxX:
        if (config.empty()) return {};
        // The plain name goes before any versioned file, even when the version is known.
        if (const fs::path plain = firstFile({config / "dosbox-x" / "dosbox-x.conf"}); !plain.empty()) return plain;
        return versionedFile(config / "dosbox-x", "dosbox-x-", emulator.version);
    case EmulatorKind::dosbox:
        return home.empty() ? fs::path{} : versionedFile(home / ".dosbox", "dosbox-", emulator.version);
    }
    return {};
}

fs::path gameConfigFile(EmulatorKind kind, const fs::path& gameDirectory) {
    fs::path plain;
    fs::path own;
    std::error_code ec;
    for (fs::directory_iterator it(gameDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        // Only the lowered copy is compared; the path kept has the spelling found on disk, which a
        // host that tells case apart needs.
        const std::string name = host::asciiLowered(it->path().filename().string());
        if ((name == "dosbox.conf" || name == "dosbox-x.conf") && isFile(it->path()))
            (name == "dosbox.conf" ? plain : own) = it->path();
    }
    // A dosbox-x.conf counts for DOSBox-X alone: for the other kinds a directory with nothing else
    // gives an empty path.
    return kind == EmulatorKind::dosboxX && !own.empty() ? own : plain;
}

} // namespace platform
