// The player's ways out of the real launcher, and the exit status of each: Ctrl+C (and
// Ctrl+Break) on every screen and in every wait ends at once with 130; where the launcher ends
// after the key anyway, Ctrl+C is only that key; Ctrl+Z stops the launcher as job control does.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <chrono>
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

constexpr const char* ctrlC = "\x03";
// Ctrl+Break as a terminal with the kitty keyboard protocol sends it (Ctrl+Pause).
constexpr const char* ctrlBreak = "\x1b[57362;5u";

struct Screen {
    const char* name;
    // Brings the launcher to the screen or wait; the text shows that it is there.
    std::string keysBefore;
    const char* shown;
    // Settings that lead there (launch flag, temp drive).
    const char* launchFlag = "0";
    const char* tempDrive = "C:\\";
};

// Ctrl+C ends each of these at once: nothing more is drawn, no key prompt, status 130.
TEST(WaysOut, CtrlCOrCtrlBreakEndsEveryScreenAndWaitAtOnce) {
    const std::vector<Screen> screens = {
        {"title screen", "", "Enter --> Spiel starten"},
        {"setup menu", "\x1b", "Start der Anwendungen: Auto"},
        // The two seconds of the drive-failure notice, before the drive prompt.
        {"drive-failure notice", "", "Fehler!", "0", "A:\\"},
        // The two seconds of "Aktuelles Laufwerk", a wait on the clock alone (A: is mapped).
        {"new drive shown", "\x1b\r", "Aktuelles Laufwerk A:\\"},
    };
    for (const auto* key : {ctrlC, ctrlBreak}) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(screen.name) + (key == ctrlC ? ", Ctrl+C" : ", Ctrl+Break"));
            E2eGame game{thisBuild()};
            game.writeSettings(screen.launchFlag, screen.tempDrive, "Auto");
            if (screen.keysBefore.ends_with("\r")) game.mapDrive('a');
            TerminalSession session(game.program());
            if (!screen.keysBefore.empty()) {
                ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
                for (const char c : screen.keysBefore) {
                    session.sendKeys(std::string(1, c));
                    if (c == '\x1b') {
                        ASSERT_TRUE(session.waitForText("Start der Anwendungen:"));
                    }
                }
            }
            ASSERT_TRUE(session.waitForText(screen.shown));
            const auto pressed = std::chrono::steady_clock::now();
            session.sendKeys(key);
            testing_support::expectCleanEnd(session, ExitStatus::exited(130));
            EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(900))
                << "at once, not after the wait";
            EXPECT_FALSE(session.screen().contains("Beliebige Taste")) << session.screen().dump();
            EXPECT_FALSE(session.screen().contains("Laufwerksbuchstaben")) << "no prompt after the notice";
            EXPECT_FALSE(testing_support::readFile(game.directory(), "Muenze1.lab")) << "no start";
        }
    }
}

// In the waits after which the launcher ends anyway, Ctrl+C is the key they wait for.
TEST(WaysOut, CtrlCIsOnlyTheKeyAfterAFatalNoticeOrTheFatalReport) {
    {
        SCOPED_TRACE("graphics notice");
        E2eGame game{thisBuild()};
        TerminalSession session(game.program(std::nullopt, "xterm"));
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
        EXPECT_TRUE(testing_support::pressUntilExit(session, ctrlC));
        testing_support::expectCleanEnd(session, ExitStatus::exited(2));
    }
    {
        SCOPED_TRACE("fatal report");
        E2eGame game{thisBuild()};
        game.writeSettings("0", "A:\\", "Auto");
        game.makeReadOnly("Data/data.lab");
        TerminalSession session(game.program());
        ASSERT_TRUE(session.waitForText("Laufwerksbuchstaben an:"));
        session.sendKeys("c\r");
        ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen"));
        EXPECT_TRUE(testing_support::pressUntilExit(session, ctrlC));
        testing_support::expectCleanEnd(session, ExitStatus::exited(3));
    }
}

// Ctrl+Z under a shell with job control: the launcher stops with the terminal given back, the
// shell runs on, and `fg` brings the launcher back with its screen drawn anew.
TEST(WaysOut, CtrlZStopsTheLauncherAndFgRedrawsIt) {
    E2eGame game{thisBuild()};
    Program shell = game.program();
    const std::string launcher = shell.path.string();
    shell.path = "/bin/bash";
    shell.args = {"--norc", "--noprofile", "-c",
                  "set -m; case $- in *m*) echo job-control;; esac; '" + launcher + "'; echo \"stopped:$?\"; fg"};
    TerminalSession session(shell);
    ASSERT_TRUE(session.waitForText("Neuauflage 2026, Varnok-Team"));
    // Without job control the kernel drops the stop of a process group without a parent outside it.
    ASSERT_NE(session.received().find("job-control"), std::string::npos) << "the shell has job control";
    session.sendKeys("\x1a");
    // 148 = 128 + SIGTSTP: the shell saw the launcher stop, and could write on the terminal. Its
    // line may be drawn over by the launcher back from fg before the screen is looked at: it is
    // looked for in what the terminal received.
    ASSERT_TRUE(session.waitForScreen(
        [&](const VtermScreen&) { return session.received().find("stopped:148") != std::string::npos; },
        testing_support::defaultTimeout, "the shell's line after the stop"));
    ASSERT_TRUE(session.waitForScreen(
        [](const VtermScreen& s) {
            return !s.contains("stopped:148") && s.contains("Neuauflage 2026, Varnok-Team") &&
                   s.contains("Enter --> Spiel starten");
        },
        testing_support::defaultTimeout, "the title screen drawn again after fg"))
        << session.screen().dump();
    // Working again: a key still reaches it.
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: Auto"));
    session.sendKeys(ctrlC);
    EXPECT_EQ(session.waitForExit(), ExitStatus::exited(130)) << "fg passes on the launcher's status";
    EXPECT_TRUE(session.termiosUnchanged());
}

} // namespace
