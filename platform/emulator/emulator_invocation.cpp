// Each emulator's command line, and the sandbox of a Flatpak or a Snap around it.
#include "platform/emulator/emulator_invocation.h"

#include "platform/host/path_within.h"

#include <array>
#include <string_view>

namespace platform {

namespace fs = std::filesystem;

namespace {

using host::isWithin;

// What flatpak-run(1) cannot share: "/" is the whole host, the others are the sandbox's own.
bool reservedByFlatpak(const fs::path& folder) {
    static constexpr std::array<std::string_view, 13> reserved{"/app",   "/bin",   "/dev",  "/etc",         "/lib",
                                                               "/lib32", "/lib64", "/proc", "/run/flatpak", "/run/host",
                                                               "/sbin",  "/sys",   "/usr"};
    if (folder.relative_path().empty()) return true;
    for (const std::string_view r : reserved) {
        if (isWithin(folder, fs::path(r))) return true;
    }
    return false;
}

std::vector<fs::path> outermost(const std::vector<fs::path>& folders) {
    std::vector<fs::path> kept;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < folders.size() && !inside; ++j) {
            if (i == j) continue;
            // The same folder twice is kept once, the first time.
            const bool same = folders[i] == folders[j];
            inside = same ? j < i : isWithin(folders[i], folders[j]);
        }
        if (!inside) kept.push_back(folders[i]);
    }
    return kept;
}

} // namespace

bool flatpakCanShare(const fs::path& folder) {
    const std::string& text = folder.native();
    if (!folder.is_absolute() || text.find_first_of(":\\") != std::string::npos) return false;
    return !reservedByFlatpak(folder);
}

bool snapCanRead(const fs::path& folder, const fs::path& home) {
    if (!folder.is_absolute()) return false;
    for (const char* removable : {"/media", "/run/media", "/mnt"}) {
        if (isWithin(folder, removable)) return true;
    }
    if (home.empty() || !home.is_absolute() || home.relative_path().empty() || !isWithin(folder, home)) return false;
    // The home interface leaves out the hidden files and folders at the top of the home.
    const fs::path below = folder.lexically_relative(home);
    return below.empty() || below == "." || !below.begin()->string().starts_with('.');
}

std::vector<std::string> emulatorOptions(EmulatorKind kind, const fs::path& configFile) {
    std::vector<std::string> options;
    switch (kind) {
    case EmulatorKind::staging:
        // Its primary configuration (the player's own settings) is read as always; a dosbox.conf
        // in the current directory, which DOSBox Staging would read on its own, is left to the
        // "--conf" of the game directory's, so that the game's current folder does not decide.
        options.push_back("--nolocalconf");
        if (!configFile.empty()) options.insert(options.end(), {"--conf", configFile.string()});
        options.push_back("--noautoexec");
        break;
    case EmulatorKind::dosboxX:
        // Without these DOSBox-X may ask for a working folder and shows its BIOS logo and banner.
        options.insert(options.end(), {"-fastlaunch", "-nopromptfolder"});
        [[fallthrough]];
    case EmulatorKind::dosbox:
        // "-conf" alone would read that file in place of the player's own; "-userconf" first
        // keeps theirs.
        if (!configFile.empty()) options.insert(options.end(), {"-userconf", "-conf", configFile.string()});
        options.push_back("-noautoexec");
        break;
    }
    return options;
}

EmulatorInvocation emulatorInvocation(const Emulator& emulator, const std::vector<std::string>& commands,
                                      const fs::path& configFile, const std::vector<fs::path>& folders,
                                      const fs::path& home) {
    EmulatorInvocation invocation;
    auto refuse = [&](const fs::path& folder) {
        invocation.argv.clear();
        invocation.hiddenFolder = folder;
        return invocation;
    };
    invocation.argv.push_back(emulator.program.string());
    switch (emulator.installation) {
    case EmulatorInstallation::native: break;
    case EmulatorInstallation::flatpak:
        invocation.argv.push_back("run");
        for (const auto& folder : outermost(folders)) {
            if (!flatpakCanShare(folder)) return refuse(folder);
            invocation.argv.push_back("--filesystem=" + folder.string());
        }
        invocation.argv.push_back(emulator.appId);
        break;
    case EmulatorInstallation::snap:
        for (const auto& folder : folders) {
            if (!snapCanRead(folder, home)) return refuse(folder);
        }
        break;
    }
    const auto options = emulatorOptions(emulator.kind, configFile);
    invocation.argv.insert(invocation.argv.end(), options.begin(), options.end());
    invocation.argv.insert(invocation.argv.end(), commands.begin(), commands.end());
    return invocation;
}

} // namespace platform
