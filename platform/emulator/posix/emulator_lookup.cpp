// The emulator lookup on a POSIX host's files and programs.
#include "platform/emulator/emulator_lookup.h"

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

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

} // namespace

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

fs::path findOnSearchPath(std::string_view name, std::string_view searchPath) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    while (true) {
        const auto colon = searchPath.find(':');
        const std::string_view entry = searchPath.substr(0, colon);
        if (!entry.empty() && entry.front() == '/') {
            const fs::path candidate = fs::path(entry) / name;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return {};
        searchPath.remove_prefix(colon + 1);
    }
}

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
    // A plain --version has DOSBox Staging write its default settings file where the player has
    // none; --noprimaryconf keeps it from that, and DOSBox passes the option over.
    lookup.versionText = [](const fs::path& program) {
        return host::runForOutput(program, {"--noprimaryconf", "--version"}).output;
    };
    lookup.snapDirectory = places.snapDirectory;
    return lookup;
}

} // namespace platform
