// The launcher's folders on POSIX: XDG's configuration and state folders below HOME.
#include "launcher/game_directory.h"
#include "launcher/launch_environment.h"

namespace launcher {

LauncherFolders launcherFolders(const EnvironmentLookup& variable) {
    const char* home = variable("HOME");
    return {configFolder(variable("XDG_CONFIG_HOME"), home), emulatorLogFile(variable("XDG_STATE_HOME"), home)};
}

} // namespace launcher
