// Where the real launcher leaves the cursor at each of its ends: at the start of the line below
// the picture, so that the shell's prompt stands under it; and the terminal as it was found.
#include "support/e2e_game.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Position;
using testing_support::TerminalSession;
using testing_support::thisBuild;

TEST(EndCursor, TheCleanupLeavesItBelowTheFarewell) {
    E2eGame game{thisBuild()};
    const auto d = game.mapDrive('d');
    game.writeSettings("1", "D:\\", "Auto");
    testing_support::leaveTempFiles(d);
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Varnok wird beendet..."));
    expectCleanEnd(session);
    // The farewell on row 12 is the lowest the launcher wrote; the screen was not cleared.
    EXPECT_EQ(session.cursor(), (Position{13, 1})) << session.screen().dump();
}

TEST(EndCursor, AnEndThatReadNoKeyLeavesNoAnswerForTheShell) {
    // The cleanup reads no key: the terminal's answers to the start-up questions still wait in
    // its input, and must not reach what runs next. Here that is od, after a second of nothing.
    E2eGame game{thisBuild()};
    const auto d = game.mapDrive('d');
    game.writeSettings("1", "D:\\", "Auto");
    testing_support::leaveTempFiles(d);
    auto program = game.program(std::nullopt, "xterm");
    program.args = {"-c", "'" + program.path.string() + "'; stty raw -echo min 0 time 10; od -An -tx1; echo left-over"};
    program.path = "/bin/sh";
    TerminalSession session(program);
    // A slow terminal: its answers come after the launcher has drawn and looked at its input.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(session.waitForText("left-over"));
    EXPECT_FALSE(session.screen().contains(" 1b")) << session.screen().dump();
}

TEST(EndCursor, ANoticesKeyLeavesItBelowTheLastRowScrollingTheScreen) {
    E2eGame game{thisBuild()};
    auto program = game.program(std::nullopt, "vt100");
    // The cause's line on standard error would stand below the picture: kept apart here.
    program.standardError = game.configHome() / "stderr";
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
    ASSERT_EQ(session.text(11, 30, 13), "! E R R O R !");
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    expectCleanEnd(session, ExitStatus::exited(2));
    // The picture fills all 25 rows: one line feed on the last row moves it up by one.
    EXPECT_EQ(session.cursor(), (Position{25, 1})) << session.screen().dump();
    EXPECT_EQ(session.text(10, 30, 13), "! E R R O R !") << session.screen().dump();
    EXPECT_EQ(session.rowText(25), "");
}

TEST(EndCursor, TheFatalReportAndCtrlCLeaveItBelowTheKeyPrompt) {
    {
        SCOPED_TRACE("fatal report");
        E2eGame game{thisBuild()};
        game.writeSettings("0", "A:\\", "Auto");
        game.makeReadOnly("Data/data.lab");
        auto program = game.program();
        program.standardError = game.configHome() / "stderr";
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
        session.sendKeys("c\r");
        ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen drücken"));
        ASSERT_EQ(session.rowText(17), "Beliebige Taste zum Fortsetzen drücken");
        EXPECT_TRUE(testing_support::pressUntilExit(session, "q"));
        expectCleanEnd(session, ExitStatus::exited(3));
        EXPECT_EQ(session.cursor(), (Position{18, 1})) << session.screen().dump();
    }
    {
        SCOPED_TRACE("Ctrl+C");
        E2eGame game{thisBuild()};
        game.writeSettings("1", "A:\\", "Naricht");
        TerminalSession session(game.program());
        ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
        session.sendKeys("B\x03");
        ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen drücken"));
        ASSERT_EQ(session.rowText(15), "Beliebige Taste zum Fortsetzen drücken");
        EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
        expectCleanEnd(session, ExitStatus::exited(130));
        // Row 16 still holds the prompt's "Aktuelles Laufwerk: A:\".
        EXPECT_EQ(session.cursor(), (Position{17, 1})) << session.screen().dump();
    }
}

TEST(EndCursor, ASignalLeavesItBelowThePicture) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendSignal(SIGTERM);
    expectCleanEnd(session, ExitStatus::killedBy(SIGTERM));
    EXPECT_EQ(session.cursor(), (Position{25, 1})) << session.screen().dump();
    EXPECT_EQ(session.rowText(25), "");
}

} // namespace
