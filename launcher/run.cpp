// The real platform: the terminal the launcher runs in, the host's clocks and audio device, and
// the DOS services on the host's file system.
#include "launcher/run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "launcher/cause_lines.h"
#include "launcher/flow.h"
#include "launcher/game_directory.h"
#include "launcher/launch_environment.h"
#include "launcher/notices.h"
#include "launcher/varnok_conf.h"
#include "platform/clock/clock.h"
#include "platform/console/closing_wait.h"
#include "platform/console/console.h"
#include "platform/console/host_terminal.h"
#include "platform/console/size_notice.h"
#include "platform/dos/dos.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sound/speaker.h"

namespace launcher {

namespace {

void sayOnStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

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
    auto opened = platform::openHostTerminal(clock, environment.terminal);
    if (opened.failed()) {
        sayOnStandardError("varnok: " + platform::noTerminal());
        return exitStatus::cannotRunHere;
    }
    const std::unique_ptr<platform::Terminal> terminal = std::move(opened.value());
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

} // namespace launcher
