// What the launcher takes from its environment, read once and handed down: nothing below the
// launcher reads a variable, but the sound system's guard of the session bus, which must see
// whether the bus library would find one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/closing_wait.h"
#include "platform/console/terminal.h"
#include "platform/emulator/display_sockets.h"

namespace launcher {

struct LaunchEnvironment {
    std::filesystem::path home;          // HOME
    std::filesystem::path configuration; // the configuration folder (launcherFolders)
    std::filesystem::path configHome;    // XDG_CONFIG_HOME itself, where emulators keep their settings
    std::filesystem::path emulatorLog;   // DOSBox's log (launcherFolders)
    platform::TerminalEnvironment terminal;
    std::string emulatorChoice; // VARNOK_EMULATOR
    std::string searchPath;     // PATH
    std::vector<std::filesystem::path> flatpakInstallations;
    platform::DisplayNames display;    // what names the display of the emulator's window
    platform::RemoteLogin remoteLogin; // SSH_TTY, SSH_CONNECTION, SSH_CLIENT
};

// The value of the environment variable `name`; null when it is not set (as getenv gives it).
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The launcher's own folders on this host: the configuration folder (varnok.conf, and on POSIX the
// links) and DOSBox's log; empty where the environment names none. posix/: XDG's rules below
// HOME (configFolder, emulatorLogFile); windows/: %APPDATA%\varnok and %LOCALAPPDATA%\varnok.
struct LauncherFolders {
    std::filesystem::path configuration;
    std::filesystem::path emulatorLog;
};
LauncherFolders launcherFolders(const EnvironmentLookup& variable);

// The launcher's environment as `variable` gives it: an unset variable and an empty one read
// alike, except where the rule of that variable tells them apart (configFolder, emulatorLogFile,
// flatpakInstallations).
LaunchEnvironment readEnvironment(const EnvironmentLookup& variable);

} // namespace launcher
