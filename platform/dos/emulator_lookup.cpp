// The emulator lookup on the host's files and programs.
#include "platform/dos/emulator_lookup.h"

#include "platform/dos/dos_emulator.h"
#include "platform/host/program_output.h"

#include <system_error>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

EmulatorLookup hostEmulatorLookup(EmulatorPlaces places, std::function<fs::path(std::string_view)> onSearchPath) {
    EmulatorLookup lookup;
    if (onSearchPath) {
        lookup.onSearchPath = std::move(onSearchPath);
    } else {
        lookup.onSearchPath = [searchPath = places.searchPath](std::string_view name) {
            return findOnSearchPath(name, searchPath);
        };
    }
    lookup.isProgram = isExecutableFile;
    // Each installation exports a launcher of every app it holds, as `flatpak install` leaves it.
    lookup.flatpakExported = [installations = places.flatpakInstallations](std::string_view appId) {
        for (const auto& installation : installations) {
            if (!installation.empty() && isExecutableFile(installation / "exports" / "bin" / appId)) return true;
        }
        return false;
    };
    lookup.flatpakKnows = [search = lookup.onSearchPath](std::string_view appId) {
        const fs::path flatpak = search(flatpakProgram);
        if (flatpak.empty()) return false;
        return host::runForOutput(flatpak, {"info", std::string(appId)}).exitStatus == 0;
    };
    lookup.versionText = [](const fs::path& program) {
        return host::runForOutput(program, {"--version"}).output;
    };
    lookup.snapDirectory = places.snapDirectory;
    return lookup;
}

} // namespace platform
