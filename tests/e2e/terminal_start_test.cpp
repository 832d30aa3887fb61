// How the real launcher meets the terminal it is started in: keys typed before it took the
// terminal, a window too small at the start, and the ends.
#include "support/e2e_game.h"
#include "support/shell_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;
using namespace std::chrono_literals;

// The launcher in a window of `rows` x `columns` from its start.
Program inAWindowOf(Program program, int rows, int columns) {
    const std::string launcher = program.path.string();
    program.path = "/bin/sh";
    program.args = {"-c", "stty rows " + std::to_string(rows) + " cols " + std::to_string(columns) +
                              " && exec \"$0\"",
                    launcher};
    return program;
}

// The text shown in the top `rows` x `columns` of the screen, its lines joined by blanks.
std::string shownIn(const VtermScreen& screen, int rows, int columns) {
    std::string shown;
    for (int row = 1; row <= rows; ++row) {
        std::string text = screen.text(row, 1, columns);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) continue;
        if (!shown.empty()) shown += ' ';
        shown += text;
    }
    return shown;
}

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

struct SmallWindow {
    int rows;
    int columns;
};

// A window too small at the start: asked to grow, the notice naming its size, nothing of the game
// read or written, an Enter typed meanwhile dropped; grown, the title screen comes as usual.
TEST(SmallWindowAtTheStart, IsWaitedForAndTheStartGoesOnWhenItGrows) {
    for (const SmallWindow window : {SmallWindow{24, 80}, SmallWindow{25, 79}, SmallWindow{20, 60}}) {
        for (const bool german : {false, true}) {
            SCOPED_TRACE(std::to_string(window.columns) + "x" + std::to_string(window.rows) + (german ? ", German" : ""));
            E2eGame game{thisBuild()};
            game.writeSettings("1", "C:\\", "Naricht"); // a start would write the launch flag 0
            const std::string settings = game.read("Data/data.lab");
            Program program = inAWindowOf(game.program(), window.rows, window.columns);
            if (german) program.environment.push_back({"LANGUAGE", "de"});
            TerminalSession session(program);
            const std::string size = std::to_string(window.columns) + (german ? " Spalten und " : " columns and ") +
                                     std::to_string(window.rows) + (german ? " Zeilen" : " rows");
            ASSERT_TRUE(session.waitForScreen(
                [&](const VtermScreen& s) { return shownIn(s, window.rows, window.columns).find(size) != std::string::npos; },
                testing_support::defaultTimeout, "the size notice"));
            const std::string notice = shownIn(session.screen(), window.rows, window.columns);
            EXPECT_NE(notice.find(german ? "mindestens 80 Spalten und 25 Zeilen" : "at least 80 columns and 25 rows"),
                      std::string::npos)
                << notice;
            EXPECT_NE(session.received().find("\x1b[8;25;80t"), std::string::npos) << "the window is asked to grow";

            session.sendKeys("\r");
            session.pump(300ms);
            EXPECT_FALSE(session.hasExited());
            EXPECT_EQ(game.read("Data/data.lab"), settings) << "nothing read or written while it waits";

            session.resize(25, 80);
            ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
            session.pump(300ms);
            EXPECT_TRUE(session.screen().contains("Enter --> Spiel starten")) << "the Enter typed unseen was dropped";
            EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "C:\\", "Naricht"));
            session.sendKeys("\x03");
            testing_support::expectCleanEnd(session, ExitStatus::exited(130));
        }
    }
}

TEST(SmallWindowAtTheStart, CtrlCWhileItWaitsEndsWith130AndNothingWritten) {
    E2eGame game{thisBuild()};
    game.writeSettings("1", "C:\\", "Naricht");
    const std::string settings = game.read("Data/data.lab");
    TerminalSession session(inAWindowOf(game.program(), 24, 80));
    ASSERT_TRUE(session.waitForText("24 rows"));
    session.sendKeys("\x03");
    testing_support::expectCleanEnd(session, ExitStatus::exited(130));
    EXPECT_EQ(game.read("Data/data.lab"), settings);
}

TEST(SmallWindowAtTheStart, WithoutATerminalItStillEndsAtOnceWith1) {
    E2eGame game{thisBuild()};
    const auto run = testing_support::runShell("cd " + testing_support::quoted(game.directory()) + " && setsid " +
                                               testing_support::quoted(game.program().path) + " </dev/null 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Varnok needs a terminal and there is none"), std::string::npos) << run.output;
}

} // namespace
