// The real platform: the terminal the launcher runs in, the host's clocks and audio device, and
// the DOS services on the host's file system.
#include "launcher/run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "launcher/flow.h"
#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sound/speaker.h"
#include "platform/console/tty_terminal.h"

namespace launcher {

int runMain(int argc, char** argv) {
    platform::SystemClock clock;
    std::optional<platform::TtyTerminal> terminal;
    try {
        terminal.emplace(clock);
    } catch (const platform::TerminalUnusable& unusable) {
        std::fprintf(stderr, "varnok: %s\n", unusable.message.c_str());
        return 1;
    }
    platform::Console console(*terminal, clock);
    platform::SdlAudio audio;
    platform::Speaker speaker(clock, audio);

    platform::DosConfig config;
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
    return flow.run();
}

} // namespace launcher
