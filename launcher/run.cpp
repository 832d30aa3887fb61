// The real platform: the terminal the launcher runs in, the host's clocks and audio device, and
// the DOS services on the host's file system.
#include "launcher/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/cause_lines.h"
#include "launcher/flow.h"
#include "launcher/game_directory.h"
#include "launcher/launch_configuration.h"
#include "launcher/launch_environment.h"
#include "launcher/notices.h"
#include "launcher/varnok_conf.h"
#include "platform/clock/clock.h"
#include "platform/console/closing_wait.h"
#include "platform/console/console.h"
#include "platform/console/host_terminal.h"
#include "platform/console/size_notice.h"
#include "platform/dos/dos.h"
#include "platform/host/directories.h"
#include "platform/sound/host_audio.h"
#include "platform/sound/speaker.h"

namespace launcher {

namespace {

void sayOnStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

const char* hostVariable(const char* name) { return std::getenv(name); }

// The lines that end the launcher; from a desktop start, where the window closes with the end,
// they stay readable until a key (the status stays the end's own). None: no wait.
int endWith(const std::vector<std::string>& lines, const platform::RemoteLogin& remote, int status) {
    if (lines.empty()) return status;
    for (const auto& line : lines) sayOnStandardError(line);
    std::fflush(stderr);
    if (platform::windowClosesAtTheEnd(platform::hostStartFacts(), remote))
        platform::waitForAKeyBeforeTheWindowCloses(closeWindowPrompt());
    return status;
}

// Why there is no game here: none in `current` and none behind the configuration's link, or a
// link of another user's on the way.
std::string noGameLine(const std::filesystem::path& current, const std::filesystem::path& configuration) {
    const auto foreign = gameLinkOfAnotherUser(configuration);
    return foreign ? foreignLinkLine(foreign->path, foreign->owner.name())
                   : noGameDirectoryLine(current, configuration / "game");
}

// Waits while the window is too small for the screen; false when the player pressed Ctrl+C
// meanwhile (the terminal is then given back).
bool roomWaitedFor(platform::Console& console) {
    try {
        console.waitForRoom();
    } catch (const platform::BreakPressed&) {
        console.releaseForGood();
        return false;
    }
    return true;
}

// The player's settings file and what it holds, read before the terminal is taken; its warnings
// stand before the title (and again at the end, where the picture no longer covers them).
struct PlayerSettings {
    std::filesystem::path file;
    VarnokConf settings;
};
PlayerSettings readPlayerSettings(const std::filesystem::path& configuration) {
    PlayerSettings player{varnokConfFile(configuration), {}};
    player.settings = readVarnokConf(player.file);
    for (const auto& warning : player.settings.warnings) sayOnStandardError(warning);
    return player;
}

// The terminal the launcher runs in; none, with the line that says so, when it has none.
std::unique_ptr<platform::Terminal> openTerminal(platform::Clock& clock,
                                                 const platform::TerminalEnvironment& terminal) {
    auto opened = platform::openHostTerminal(clock, terminal);
    if (!opened.failed()) return std::move(opened.value());
    sayOnStandardError("varnok: " + platform::noTerminal());
    return nullptr;
}

// What the hand-off gives up right before the game program takes the launcher's place, and
// takes back when the host refused to start it.
void handOffThrough(platform::DosConfig& config, platform::Console& console, platform::Speaker& speaker,
                    platform::HostAudio& audio) {
    config.releaseHost = [&] {
        speaker.stop();
        audio.close();
        console.releaseForHandOff();
    };
    config.reclaimHost = [&console] { console.reclaim(); };
}

} // namespace

int runMain(int argc, char** argv) {
    const LaunchEnvironment environment = readEnvironment(hostVariable);
    const std::filesystem::path current = platform::host::processDirectory();
    // The player's settings first: they may name the game directory (game =).
    const PlayerSettings player = readPlayerSettings(environment.configuration);
    const auto gameDirectory = findGameDirectory(current, environment.configuration, player.settings.game);
    if (!gameDirectory)
        return endWith({noGameLine(current, environment.configuration)}, environment.remoteLogin,
                       exitStatus::cannotRunHere);
    std::vector<std::string> endLines = player.settings.warnings;

    platform::SystemClock clock;
    const std::unique_ptr<platform::Terminal> terminal = openTerminal(clock, environment.terminal);
    if (!terminal) return exitStatus::cannotRunHere;
    platform::Console console(*terminal, clock, environment.terminal);
    // A window too small at the start is waited for before any file of the game is read.
    if (!roomWaitedFor(console)) return endWith(endLines, environment.remoteLogin, exitStatus::interrupted);
    const std::unique_ptr<platform::HostAudio> audio = platform::openHostAudio();
    platform::Speaker speaker(clock, *audio);

    // The launcher takes no command line of its own; the game program gets the one it was given.
    platform::DosConfig config =
        dosConfig(*gameDirectory, environment.configuration, {argv + (argc > 0 ? 1 : 0), argv + argc},
                  emulatorSettings(environment, player.settings, player.file, current));
    handOffThrough(config, console, speaker, *audio);
    platform::Dos dos(config);
    Flow flow({console, clock, speaker, dos});
    const int status = flow.run();
    // The terminal is given back by now: the lines stand below the last screen.
    if (const auto line = causeLine(flow.end(), *gameDirectory)) endLines.push_back(*line);
    return endWith(endLines, environment.remoteLogin, status);
}

} // namespace launcher
