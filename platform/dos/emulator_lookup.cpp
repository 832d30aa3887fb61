// The emulator lookup on the host's files and programs.
#include "platform/dos/emulator_lookup.h"

#include "platform/dos/dos_emulator.h"
#include "platform/host/files.h"
#include "platform/host/program_output.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset, so the next choice gets its turn.
bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

} // namespace

// Gives at most one user installation, from the first variable that settles it, then the system's.
// With only home set to "/home/ann" the list is "/home/ann/.local/share/flatpak",
// "/var/lib/flatpak"; with nothing set, the system's alone.
std::vector<fs::path> flatpakInstallations(const char* flatpakUserDir, const char* xdgDataHome, const char* home,
                                           const char* flatpakSystemDir) {
    std::vector<fs::path> installations;
    // XDG's rule: a relative XDG_DATA_HOME is no XDG_DATA_HOME.
    if (isSet(flatpakUserDir))
        installations.emplace_back(flatpakUserDir);
    else if (isSet(xdgDataHome) && xdgDataHome[0] == '/')
        installations.push_back(fs::path(xdgDataHome) / "flatpak");
    else if (isSet(home))
        installations.push_back(fs::path(home) / ".local" / "share" / "flatpak");
    installations.emplace_back(isSet(flatpakSystemDir) ? flatpakSystemDir : "/var/lib/flatpak");
    return installations;
}

EmulatorLookup hostEmulatorLookup(EmulatorPlaces places, std::function<fs::path(std::string_view)> onSearchPath) {
    EmulatorLookup lookup;
    if (onSearchPath) {
        lookup.onSearchPath = std::move(onSearchPath);
    } else {
        // The lambda holds its own copy of the path text, since `places` ends with this call while
        // the lookup lives on.
        lookup.onSearchPath = [searchPath = places.searchPath](std::string_view name) {
            return findOnSearchPath(name, searchPath);
        };
    }
    lookup.isProgram = host::isRunnableFile;
    // Each installation exports a launcher of every app it holds, as `flatpak install` leaves it.
    lookup.flatpakExported = [installations = places.flatpakInstallations](std::string_view appId) {
        for (const auto& installation : installations) {
            if (!installation.empty() && host::isRunnableFile(installation / "exports" / "bin" / appId)) return true;
        }
        return false;
    };
    // Copies the search chosen above, so this must come after that choice: a search given by the
    // caller then finds Flatpak too, and a later change to `lookup.onSearchPath` does not reach
    // it.
    lookup.flatpakKnows = [search = lookup.onSearchPath](std::string_view appId) {
        const fs::path flatpak = search(flatpakProgram);
        if (flatpak.empty()) return false;
        // Only the exit status decides; what the command prints is ignored.
        return host::runForOutput(flatpak, {"info", std::string(appId)}).exitStatus == 0;
    };
    // The exit status is not looked at here: the caller gets whatever output there was.
    lookup.versionText = [](const fs::path& program) {
        return host::runForOutput(program, {"--version"}).output;
    };
    lookup.snapDirectory = places.snapDirectory;
    return lookup;
}

} // namespace platform
