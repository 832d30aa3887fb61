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
#include "launcher/varnok_conf.h"
#include "launcher/player_messages.h"
#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sound/speaker.h"
#include "platform/console/tty_terminal.h"
#include "platform/host/translation.h"

namespace launcher {

namespace {

void sayOnStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

} // namespace

int runMain(int argc, char** argv) {
    const char* home = std::getenv("HOME");
    const std::filesystem::path configuration = configFolder(std::getenv("XDG_CONFIG_HOME"), home);
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    const auto gameDirectory = findGameDirectory(current, configuration);
    if (!gameDirectory) {
        const auto foreign = gameLinkOfAnotherUser(configuration);
        sayOnStandardError(foreign ? foreignLinkLine(foreign->path, platform::host::userName(foreign->owner))
                                   : noGameDirectoryLine(current, configuration / "game"));
        return exitStatus::cannotRunHere;
    }

    // The player's settings, read before the terminal is taken: their warnings stay readable.
    const std::filesystem::path settingsFile = varnokConfFile(configuration);
    const VarnokConf settings = readVarnokConf(settingsFile);
    for (const auto& warning : settings.warnings) sayOnStandardError(warning);

    platform::SystemClock clock;
    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    const platform::TerminalEnvironment terminalEnvironment{term ? term : "", colorterm ? colorterm : ""};
    std::optional<platform::TtyTerminal> terminal;
    try {
        terminal.emplace(clock, terminalEnvironment);
    } catch (const platform::TerminalUnusable& unusable) {
        sayOnStandardError("varnok: " + unusable.message);
        return exitStatus::cannotRunHere;
    }
    platform::Console console(*terminal, clock, terminalEnvironment);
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
    config.emulatorLog = emulatorLogFile(std::getenv("XDG_STATE_HOME"), home);
    config.announceEmulator = [](const platform::Emulator& emulator, const std::filesystem::path& log) {
        sayOnStandardError(emulatorLine(emulator, log));
    };
    // The emulator: VARNOK_EMULATOR before varnok.conf, else the first found.
    const std::filesystem::path homeFolder = home != nullptr ? home : "";
    if (const char* chosen = std::getenv("VARNOK_EMULATOR"); chosen != nullptr && *chosen != '\0') {
        config.emulatorChoice = emulatorChoice(chosen, current, homeFolder);
        config.emulatorChoiceSource = "VARNOK_EMULATOR";
    } else if (!settings.emulator.empty()) {
        config.emulatorChoice = emulatorChoice(settings.emulator, configuration, homeFolder);
        config.emulatorChoiceSource = settingsFile.string();
    }
    const char* searchPath = std::getenv("PATH");
    config.emulatorPlaces.searchPath = searchPath != nullptr ? searchPath : "";
    config.emulatorPlaces.flatpakInstallations = platform::flatpakInstallations(
        std::getenv("FLATPAK_USER_DIR"), std::getenv("XDG_DATA_HOME"), home, std::getenv("FLATPAK_SYSTEM_DIR"));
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
    if (const auto line = causeLine(flow.end(), *gameDirectory)) sayOnStandardError(*line);
    return status;
}

int printHelp() {
    platform::startTranslation();
    const char* home = std::getenv("HOME");
    const std::string usage = usageText(configFolder(std::getenv("XDG_CONFIG_HOME"), home),
                                        emulatorLogFile(std::getenv("XDG_STATE_HOME"), home));
    std::fputs(usage.c_str(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

} // namespace launcher
