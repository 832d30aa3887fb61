// Where the real launcher leaves the cursor at each of its ends on a terminal without an
// alternate screen (vt100): at the start of the line below the lowest row the picture shows
// something on, so that the shell's prompt stands under it and the picture stays whole (nothing
// scrolls, unless row 25 shows something); and the terminal as it was found. (With an alternate screen the
// player's own screen comes back instead: terminal_start_test.cpp.)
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
    TerminalSession session(game.program(std::nullopt, "vt100"));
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

// A slow terminal whose answers come while the launcher ends at once (Ctrl+C at the title), the
// device attributes with keys typed right behind them: the launcher waits for the answers, takes
// them, drops the keys, and the shell after it (od, for half a second) finds nothing. A run where
// the launcher had given the terminal up before the answers were sent proves nothing and is
// tried again, unless it gave it up sooner than the answers' wait allows.
TEST(EndCursor, AnswersThatComeDuringAQuickEndAndKeysAfterThemNeverReachTheShell) {
    using Clock = std::chrono::steady_clock;
    constexpr auto answerWait = std::chrono::milliseconds(300);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        E2eGame game{thisBuild()};
        auto program = game.program(std::nullopt, "xterm");
        program.standardError = game.configHome() / "stderr";
        program.args = {"-c", "'" + program.path.string() +
                                  "'; echo launcher-gone; stty raw -echo min 0 time 5; od -An -tx1; echo left-over"};
        program.path = "/bin/sh";
        const auto start = Clock::now();
        TerminalSession session(program);
        session.holdAnswers();
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\x03");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        session.pump();
        const std::string answers = session.takeHeldAnswers();
        ASSERT_NE(answers.find("\x1b[?"), std::string::npos) << "the device attributes are answered";
        if (session.screen().contains("launcher-gone")) {
            ASSERT_GE(Clock::now() - start, answerWait)
                << "the launcher gave the terminal up before the answers' wait was over";
            continue;
        }
        session.sendKeys(answers + "xyz");
        ASSERT_TRUE(session.waitForText("left-over"));
        EXPECT_EQ(session.waitForExit(), ExitStatus::exited(0));
        EXPECT_FALSE(session.screen().contains(" 1b")) << "an answer reached the shell: " << session.screen().dump();
        EXPECT_FALSE(session.screen().contains("78 79 7a"))
            << "the keys reached the shell: " << session.screen().dump();
        return;
    }
    ADD_FAILURE() << "the machine was too slow three times for the launcher to be seen waiting";
}

TEST(EndCursor, ANoticesKeyLeavesItBelowTheLowestTextAndThePictureWhole) {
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
    // The notice stands over the title screen, whose credits on row 23 are its lowest text: the
    // shell's prompt goes to row 24, and nothing of the picture scrolls away.
    EXPECT_EQ(session.cursor(), (Position{24, 1})) << session.screen().dump();
    EXPECT_EQ(session.text(11, 30, 13), "! E R R O R !") << session.screen().dump();
    EXPECT_EQ(session.text(4, 10, 14), "! Vorm Spielen") << session.screen().dump();
    EXPECT_EQ(session.text(23, 50, 16), "Neuauflage 2026,") << session.screen().dump();
    EXPECT_EQ(session.rowText(24), "");
}

TEST(EndCursor, TheFatalReportAndCtrlCLeaveItBelowTheKeyPrompt) {
    {
        SCOPED_TRACE("fatal report");
        E2eGame game{thisBuild()};
        game.writeSettings("0", "A:\\", "Auto");
        game.makeReadOnly("Data/data.lab");
        auto program = game.program(std::nullopt, "vt100");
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
        TerminalSession session(game.program(std::nullopt, "vt100"));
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
    TerminalSession session(game.program(std::nullopt, "vt100"));
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendSignal(SIGTERM);
    expectCleanEnd(session, ExitStatus::killedBy(SIGTERM));
    EXPECT_EQ(session.cursor(), (Position{24, 1})) << session.screen().dump();
    EXPECT_EQ(session.text(4, 10, 14), "! Vorm Spielen") << "the picture whole: " << session.screen().dump();
    EXPECT_EQ(session.rowText(24), "");
}

} // namespace
