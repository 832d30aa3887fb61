// What the host has installed of the PC emulators: PATH, the Flatpak installations' export
// folders, Flatpak itself, the Snap commands, and what a program says of its version.
#pragma once

#include "platform/dos/emulator_search.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Where the host keeps its programs, worked out by the launcher from its environment.
struct EmulatorPlaces {
    std::string searchPath;                                 // PATH
    std::vector<std::filesystem::path> flatpakInstallations; // the user's first, then the system's
    std::filesystem::path snapDirectory = "/snap/bin";
};

// The lookup on the host: files looked at only, except for the version of a `dosbox` and
// `flatpak info` for an app the player chose, which run the program (no shell, a bounded wait).
// `onSearchPath` set: used in place of the search of `places.searchPath`.
EmulatorLookup hostEmulatorLookup(EmulatorPlaces places,
                                  std::function<std::filesystem::path(std::string_view)> onSearchPath = {});

} // namespace platform
