// The real platform: the terminal the launcher runs in, the host's clocks and audio device, and
// the DOS services on the host's file system.
#include "launcher/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/flow.h"
#include "launcher/game_directory.h"
#include "launcher/player_messages.h"
#include "launcher/varnok_conf.h"
#include "platform/clock/clock.h"
#include "platform/console/closing_wait.h"
#include "platform/console/console.h"
#include "platform/console/tty_terminal.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_emulator.h"
#include "platform/dos/emulator_lookup.h"
#include "platform/host/translation.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sound/speaker.h"

namespace launcher {

namespace {

void sayOnStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// What the launcher takes from its environment, read here once and handed down: nothing below
// the launcher reads a variable, but the sound system's guard of the session bus, which must see
// whether the bus library would find one.
struct LaunchEnvironment {
    std::filesystem::path home;          // HOME
    std::filesystem::path configuration; // the configuration folder (XDG_CONFIG_HOME, HOME)
    std::filesystem::path emulatorLog;   // DOSBox's log (XDG_STATE_HOME, HOME)
    platform::TerminalEnvironment terminal;
    std::string emulatorChoice; // VARNOK_EMULATOR
    std::string searchPath;     // PATH
    std::vector<std::filesystem::path> flatpakInstallations;
    bool display = false; // whether an emulator could open its window
};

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

// The line that ends the launcher; from a desktop start, where the window closes with the end,
// it stays readable until a key (the status stays the end's own).
int endWith(const std::string& line, int status) {
    sayOnStandardError(line);
    std::fflush(stderr);
    if (platform::windowClosesAtTheEnd()) platform::waitForAKeyBeforeTheWindowCloses(closeWindowPrompt());
    return status;
}

} // namespace

int runMain(int argc, char** argv) {
    const LaunchEnvironment environment = readEnvironment();
    const std::filesystem::path& configuration = environment.configuration;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    const auto gameDirectory = findGameDirectory(current, configuration);
    if (!gameDirectory) {
        const auto foreign = gameLinkOfAnotherUser(configuration);
        return endWith(foreign ? foreignLinkLine(foreign->path, foreign->owner.name())
                               : noGameDirectoryLine(current, configuration / "game"),
                       exitStatus::cannotRunHere);
    }

    // The player's settings, read before the terminal is taken: their warnings stay readable.
    const std::filesystem::path settingsFile = varnokConfFile(configuration);
    const VarnokConf settings = readVarnokConf(settingsFile);
    for (const auto& warning : settings.warnings) sayOnStandardError(warning);

    platform::SystemClock clock;
    std::optional<platform::TtyTerminal> terminal;
    try {
        terminal.emplace(clock, environment.terminal);
    } catch (const platform::TerminalUnusable& unusable) {
        sayOnStandardError("varnok: " + unusable.message);
        return exitStatus::cannotRunHere;
    }
    platform::Console console(*terminal, clock, environment.terminal);
    // A window too small at the start is waited for before any file of the game is read.
    try {
        console.waitForRoom();
    } catch (const platform::BreakPressed&) {
        console.releaseForGood();
        return exitStatus::interrupted;
    }
    platform::SdlAudio audio;
    platform::Speaker speaker(clock, audio);

    platform::DosConfig config;
    config.startDirectory = *gameDirectory;
    config.driveMapDirectory = driveMapFolder(configuration);
    config.emulatorLog = environment.emulatorLog;
    config.hasDisplay = [display = environment.display] { return display; };
    config.announceEmulator = [](const platform::Emulator& emulator, const std::filesystem::path& log,
                                 const std::optional<platform::host::HostError>& logError) {
        sayOnStandardError(emulatorLine(emulator, log, logError));
    };
    // The emulator: VARNOK_EMULATOR before varnok.conf, else the first found.
    const std::filesystem::path& homeFolder = environment.home;
    if (!environment.emulatorChoice.empty()) {
        config.emulatorChoice = emulatorChoice(environment.emulatorChoice, current, homeFolder);
        config.emulatorChoiceSource = "VARNOK_EMULATOR";
    } else if (!settings.emulator.empty()) {
        config.emulatorChoice = emulatorChoice(settings.emulator, configuration, homeFolder);
        config.emulatorChoiceSource = settingsFile.string();
    }
    config.emulatorPlaces.searchPath = environment.searchPath;
    config.emulatorPlaces.flatpakInstallations = environment.flatpakInstallations;
    config.home = homeFolder;
    // The launcher takes no command line of its own; the game program gets the one it was given.
    config.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    config.releaseHost = [&] {
        speaker.stop();
        audio.close();
        console.releaseForHandOff();
    };
    config.reclaimHost = [&] { console.reclaim(); };
    platform::Dos dos(config);

    Flow flow({console, clock, speaker, dos});
    const int status = flow.run();
    // The terminal is given back by now: the line stands below the last screen.
    if (const auto line = causeLine(flow.end(), *gameDirectory)) return endWith(*line, status);
    return status;
}

int printHelp() {
    platform::startTranslation();
    const LaunchEnvironment environment = readEnvironment();
    const std::string usage = usageText(environment.configuration, environment.emulatorLog);
    std::fputs(usage.c_str(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

} // namespace launcher
