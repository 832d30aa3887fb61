// What the host has installed of the PC emulators: PATH, the Flatpak installations' export
// folders, Flatpak itself, the Snap commands and what a program says of its version. The
// contract; each host's folder holds how it finds out.
#pragma once

#include "platform/emulator/emulator_search.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the host keeps its programs, worked out by the launcher from its environment.
struct EmulatorPlaces {
    std::string searchPath;                                  // PATH
    std::vector<std::filesystem::path> flatpakInstallations; // the user's first, then the system's
    std::filesystem::path snapDirectory = "/snap/bin";
};

// The Flatpak installations as Flatpak finds them: the user's ($FLATPAK_USER_DIR, else
// $XDG_DATA_HOME/flatpak, else $HOME/.local/share/flatpak), then the system's
// ($FLATPAK_SYSTEM_DIR, else /var/lib/flatpak). Null: unset.
std::vector<std::filesystem::path> flatpakInstallations(const char* flatpakUserDir, const char* xdgDataHome,
                                                        const char* home, const char* flatpakSystemDir);

// The first regular, executable file called `name` in the directories of `searchPath`
// (separated by colons, as in PATH). Empty and relative entries are passed over, so that a
// program lying in the game directory is never taken for the emulator. Empty when none is found.
std::filesystem::path findOnSearchPath(std::string_view name, std::string_view searchPath);

// The lookup on the host: files looked at only, except for the version of a `dosbox` and
// `flatpak info` for an app the player chose, which run the program (no shell, a bounded wait).
// `onSearchPath` set: used in place of the search of `places.searchPath`.
EmulatorLookup hostEmulatorLookup(EmulatorPlaces places,
                                  std::function<std::filesystem::path(std::string_view)> onSearchPath = {});

} // namespace platform
