// What the launcher hands the DOS services, made from its environment, the player's varnok.conf
// and the game directory found: the emulator's settings and the DOS configuration.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/launch_environment.h"
#include "launcher/varnok_conf.h"
#include "platform/dos/dos.h"
#include "platform/emulator/emulator_start.h"

namespace launcher {

// The emulator's settings: the player's choice, VARNOK_EMULATOR before the `emulator =` of
// varnok.conf (`settings`, read from `settingsFile`), each named as its source; a relative path
// in VARNOK_EMULATOR is taken from `current` (where the launcher was started), one in varnok.conf
// from the configuration folder (emulatorChoice). Then the places, the home and XDG_CONFIG_HOME,
// the display's names and the log of the environment; the emulator is announced on standard error (emulatorLine).
platform::EmulatorSettings emulatorSettings(const LaunchEnvironment& environment, const VarnokConf& settings,
                                            const std::filesystem::path& settingsFile,
                                            const std::filesystem::path& current);

// The DOS configuration of the game in `gameDirectory`: drive C: there, the drive links in the
// configuration folder's dosdevices/ (none without one), `arguments` (the launcher's own after its
// name, as it takes no command line of its own) passed on to the game program, and the emulator's
// settings. The host's release and reclaim are the caller's to add.
platform::DosConfig dosConfig(const std::filesystem::path& gameDirectory, const std::filesystem::path& configuration,
                              std::vector<std::string> arguments, platform::EmulatorSettings emulator);

} // namespace launcher
