// The whole command that starts the emulator found: its program, Flatpak's sandbox opened for
// exactly the folders the emulator must see, the options each emulator has for a run that the
// launcher sets up, and the commands that mount the drives and run the program.
#pragma once

#include "platform/emulator/emulator_search.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The settings files an emulator is given, each as the emulator reaches it; empty: none.
struct EmulatorConfiguration {
    std::string playerFile; // the player's own (a native emulator's: playerConfigFile)
    std::string gameFile;   // the game directory's own, read on top of the player's
    std::string emptyFile;  // a file that holds nothing, for DOSBox with neither of them
};

// The emulator's own options before the commands: its start-up dialogs off, the player's
// settings and then the game's read, no settings file of its working directory read behind the
// launcher's back and none written, and every [autoexec] section skipped, so that only the
// launcher's commands mount drives. A native emulator is given both files (DOSBox Staging and
// DOSBox-X with their own search of settings files off, DOSBox always at least one file, as it
// would read a dosbox.conf of its working directory otherwise); a sandboxed one finds the
// player's in its sandbox itself and is given the game's.
std::vector<std::string> emulatorOptions(const Emulator& emulator, const EmulatorConfiguration& configuration);

struct EmulatorInvocation {
    std::vector<std::string> argv;      // the program first; empty when refused
    std::filesystem::path hiddenFolder; // the folder the emulator's sandbox cannot be given
    bool refused() const { return !hiddenFolder.empty(); }
};

// The command: `emulator.program`, for a Flatpak app `run`, one `--filesystem=` for each of
// `folders` that does not lie inside another of them, and the app id; then the emulator's
// options (emulatorOptions) and `commands` (the "-c" commands of emulatorCommandLine). For a sandbox, `folders`
// and the paths in `commands` must be links resolved, as the sandbox does not follow a link out
// of what it shares. Refused for a folder that a Flatpak cannot be given (the root, the
// folders Flatpak keeps for itself such as /usr and /etc, a colon or backslash in the path, which
// Flatpak's option would read otherwise) or that a Snap cannot read (anywhere but `home` outside
// its hidden folders, /media, /run/media and /mnt).
EmulatorInvocation emulatorInvocation(const Emulator& emulator, const std::vector<std::string>& commands,
                                      const EmulatorConfiguration& configuration,
                                      const std::vector<std::filesystem::path>& folders,
                                      const std::filesystem::path& home);

// Whether a Snap with the home and removable-media interfaces can read `folder`.
bool snapCanRead(const std::filesystem::path& folder, const std::filesystem::path& home);
// Whether `flatpak run --filesystem=` can share `folder` as it is named.
bool flatpakCanShare(const std::filesystem::path& folder);

} // namespace platform
