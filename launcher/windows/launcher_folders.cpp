// The launcher's folders on Windows: its settings in the player's roaming application data, the
// emulator's log in the local one (a log has no business travelling with a roaming profile).
#include "launcher/launch_environment.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

// `variable`'s folder and "varnok" in it, when the variable names an absolute folder.
fs::path varnokFolderIn(const char* value) {
    if (value == nullptr || value[0] == '\0' || !fs::path(value).is_absolute()) return {};
    return fs::path(value) / "varnok";
}

} // namespace

LauncherFolders launcherFolders(const EnvironmentLookup& variable) {
    LauncherFolders folders;
    folders.configuration = varnokFolderIn(variable("APPDATA"));
    fs::path local = varnokFolderIn(variable("LOCALAPPDATA"));
    if (local.empty()) local = folders.configuration;
    if (!local.empty()) folders.emulatorLog = local / "dosbox.log";
    return folders;
}

} // namespace launcher
