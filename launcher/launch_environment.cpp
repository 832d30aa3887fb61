// The launcher's environment variables, each read once.
#include "launcher/launch_environment.h"

#include "launcher/game_directory.h"
#include "platform/emulator/emulator_lookup.h"

namespace launcher {

// Turns the environment, seen only through the lookup it is given, into one record of owned
// values, so that a caller can supply variables of its own. Most values pass through a helper that
// makes an unset variable an empty string; the folders and the Flatpak installations are worked
// out from the lookup's raw answers instead.
LaunchEnvironment readEnvironment(const EnvironmentLookup& variable) {
    auto text = [&](const char* name) {
        const char* value = variable(name);
        return std::string(value != nullptr ? value : "");
    };
    // Kept as the raw pointer, since flatpakInstallations below can then tell an unset HOME from
    // an empty one.
    const char* home = variable("HOME");
    LaunchEnvironment environment;
    environment.home = text("HOME");
    const LauncherFolders folders = launcherFolders(variable);
    environment.configuration = folders.configuration;
    environment.emulatorLog = folders.emulatorLog;
    environment.configHome = text("XDG_CONFIG_HOME");
    environment.terminal = {text("TERM"), text("COLORTERM"), text("TERMINFO"), text("HOME"), text("TERMINFO_DIRS")};
    environment.emulatorChoice = text("VARNOK_EMULATOR");
    environment.searchPath = text("PATH");
    environment.flatpakInstallations = platform::flatpakInstallations(
        variable("FLATPAK_USER_DIR"), variable("XDG_DATA_HOME"), home, variable("FLATPAK_SYSTEM_DIR"));
    environment.display = {text("DISPLAY"), text("WAYLAND_DISPLAY"), text("XDG_RUNTIME_DIR"), text("SDL_VIDEODRIVER")};
    // The second value is true when either SSH variable holds text.
    environment.remoteLogin = {text("SSH_TTY"), !text("SSH_CONNECTION").empty() || !text("SSH_CLIENT").empty()};
    return environment;
}

} // namespace launcher
