// How the real launcher meets the terminal it is started in: keys typed before it took the
// terminal, a window too small at the start, and the ends.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TerminalSession;
using testing_support::thisBuild;

// The launcher started only once `go` exists, as a shell starts it after the command line is
// typed: what the player types before that goes through the terminal's cooked mode.
Program startedOnceThere(Program program, const fs::path& go) {
    const std::string launcher = program.path.string();
    program.path = "/bin/sh";
    program.args = {"-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exec \"$1\"", go.string(), launcher};
    return program;
}

// `varnok` Enter Enter: the second Enter, made a line feed by the cooked terminal before the
// launcher took it, is the Enter of the title screen.
TEST(TypedAhead, AnEnterTypedBeforeTheLauncherTookTheTerminalIsEnter) {
    E2eGame game{thisBuild()};
    const testing_support::TempDir scratch;
    const fs::path go = scratch.path() / "go";
    TerminalSession session(startedOnceThere(game.program(), go));
    session.sendKeys("\r");
    testing_support::writeFile(go, "");
    ASSERT_TRUE(session.waitForText("Spiel zu Ende? Weiter mit Enter...")) << "the game started";
    session.sendKeys("\r");
    testing_support::expectCleanEnd(session);
}

} // namespace
