// The emulator's settings and the DOS configuration of a start.
#include "launcher/launch_configuration.h"

#include <cstdio>

#include "launcher/game_directory.h"
#include "launcher/notices.h"

namespace launcher {

namespace fs = std::filesystem;

// Gathers what a start of the DOS game needs into the two records that the DOS services take. The
// emulator's settings come first: one choice of emulator with its source, the places to search,
// the display and the log. The finished record is then moved into the DOS configuration beside the
// game directory, the drive links and the game's arguments. Nothing is started or written here;
// the announcement is only stored as a callback.
platform::EmulatorSettings emulatorSettings(const LaunchEnvironment& environment, const VarnokConf& settings,
                                            const fs::path& settingsFile, const fs::path& current) {
    platform::EmulatorSettings emulator;
    // An empty VARNOK_EMULATOR counts as unset and lets varnok.conf decide. When both are empty,
    // choice and choiceSource keep their defaults.
    if (!environment.emulatorChoice.empty()) {
        emulator.choice = emulatorChoice(environment.emulatorChoice, current, environment.home);
        emulator.choiceSource = "VARNOK_EMULATOR";
    } else if (!settings.emulator.empty()) {
        emulator.choice = emulatorChoice(settings.emulator, environment.configuration, environment.home);
        emulator.choiceSource = settingsFile.string();
    }
    emulator.places.searchPath = environment.searchPath;
    emulator.places.flatpakInstallations = environment.flatpakInstallations;
    emulator.home = environment.home;
    emulator.configHome = environment.configHome;
    emulator.display = environment.display;
    emulator.log = environment.emulatorLog;
    // Captures nothing, so it stays valid after this function's arguments are gone.
    emulator.announce = [](const platform::Emulator& found, const fs::path& log,
                           const std::optional<platform::host::HostError>& logError) {
        std::fprintf(stderr, "%s\n", emulatorLine(found, log, logError).c_str());
    };
    return emulator;
}

platform::DosConfig dosConfig(const fs::path& gameDirectory, const fs::path& configuration,
                              std::vector<std::string> arguments, platform::EmulatorSettings emulator) {
    platform::DosConfig config;
    config.startDirectory = gameDirectory;
    // An empty configuration folder gives an empty path here, not a relative "dosdevices".
    config.driveMapDirectory = driveMapFolder(configuration);
    config.arguments = std::move(arguments);
    config.emulator = std::move(emulator);
    return config;
}

} // namespace launcher
