// The variables the launcher reads, each once.
#include "launcher/launch_environment.h"

#include <cstdlib>

#include "launcher/game_directory.h"
#include "platform/dos/dos_emulator.h"
#include "platform/dos/emulator_lookup.h"

namespace launcher {

LaunchEnvironment readEnvironment() {
    auto text = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    const char* home = std::getenv("HOME");
    LaunchEnvironment environment;
    environment.home = text("HOME");
    environment.configuration = configFolder(std::getenv("XDG_CONFIG_HOME"), home);
    environment.emulatorLog = emulatorLogFile(std::getenv("XDG_STATE_HOME"), home);
    environment.terminal = {text("TERM"), text("COLORTERM"), text("TERMINFO"), text("HOME"), text("TERMINFO_DIRS")};
    environment.emulatorChoice = text("VARNOK_EMULATOR");
    environment.searchPath = text("PATH");
    environment.flatpakInstallations = platform::flatpakInstallations(
        std::getenv("FLATPAK_USER_DIR"), std::getenv("XDG_DATA_HOME"), home, std::getenv("FLATPAK_SYSTEM_DIR"));
    environment.display =
        platform::emulatorHasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
    return environment;
}

} // namespace launcher
