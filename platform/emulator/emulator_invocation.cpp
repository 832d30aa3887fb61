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
    const std::string text = folder.string();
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

std::vector<std::string> emulatorOptions(const Emulator& emulator, const EmulatorConfiguration& configuration) {
    std::vector<std::string> options;
    auto files = [&](const char* option) {
        for (const std::string* file : {&configuration.playerFile, &configuration.gameFile}) {
            if (!file->empty()) options.insert(options.end(), {option, *file});
        }
    };
    switch (emulator.kind) {
    case EmulatorKind::staging:
        // Its primary file is the player's, read as one of the files given: so DOSBox Staging
        // writes no default one where the player has none. A dosbox.conf in its working
        // directory would be read on its own.
        options.insert(options.end(), {"--noprimaryconf", "--nolocalconf"});
        files("--conf");
        options.push_back("--noautoexec");
        break;
    case EmulatorKind::dosboxX:
        // Without these DOSBox-X may ask for a working folder and shows its BIOS logo and banner.
        // Its own search reads a dosbox-x.conf or dosbox.conf of its working directory before the
        // player's file, and "-userconf" reads only the versioned file (writing a default one
        // where it is missing): the files are given, and no search made.
        options.insert(options.end(), {"-fastlaunch", "-nopromptfolder", "-defaultconf"});
        files("-conf");
        options.push_back("-noautoexec");
        break;
    case EmulatorKind::dosbox:
        // Given no file, DOSBox reads a dosbox.conf of its working directory in place of the
        // player's; "-userconf" would write a default file where the player has none.
        files("-conf");
        if (configuration.playerFile.empty() && configuration.gameFile.empty() && !configuration.emptyFile.empty())
            options.insert(options.end(), {"-conf", configuration.emptyFile});
        options.push_back("-noautoexec");
        break;
    }
    return options;
}

EmulatorInvocation emulatorInvocation(const Emulator& emulator, const std::vector<std::string>& commands,
                                      const EmulatorConfiguration& configuration, const std::vector<fs::path>& folders,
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
    const auto options = emulatorOptions(emulator, configuration);
    invocation.argv.insert(invocation.argv.end(), options.begin(), options.end());
    invocation.argv.insert(invocation.argv.end(), commands.begin(), commands.end());
    return invocation;
}

} // namespace platform
