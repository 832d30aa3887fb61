// Every signal that would end the launcher, sent on the title screen: it gives the terminal back
// as it found it (modes, cursor shown) and dies of that signal. SIGPIPE and SIGXFSZ end nothing:
// a write that meets them fails, and a file-size limit of 0 is one more failed write.
#include "support/e2e_game.h"
#include "support/vterm_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TerminalSession;
using testing_support::thisBuild;

// The launcher started through a shell that sets a limit first (`ulimit -c 0`: a signal that
// dumps core leaves no core file in the game directory).
Program limited(const E2eGame& game, const std::string& limit) {
    Program program = game.program();
    program.args.insert(program.args.begin(), {"-c", limit + " && exec \"$0\"", program.path.string()});
    program.path = "/bin/sh";
    return program;
}

std::string signalName(int sig) {
    if (sig >= SIGRTMIN && sig < SIGRTMIN + 4) return "RTMIN" + std::to_string(sig - SIGRTMIN);
    if (sig > SIGRTMAX - 4 && sig <= SIGRTMAX) return "RTMAX" + std::to_string(SIGRTMAX - sig);
    return sigabbrev_np(sig);
}

class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, OnTheTitleGivesTheTerminalBackAndEndsTheLauncher) {
    const int sig = GetParam();
    E2eGame game{thisBuild()};
    TerminalSession session(limited(game, "ulimit -c 0"));
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendSignal(sig);
    EXPECT_EQ(session.waitForExit(), ExitStatus::killedBy(sig)) << session.screen().dump();
    EXPECT_TRUE(session.termiosUnchanged());
    EXPECT_TRUE(session.cursorVisible()) << "the cursor is shown again";
}

// SIGTERM, SIGHUP and SIGINT on every screen: signals_test.cpp.
INSTANTIATE_TEST_SUITE_P(Launcher, EndingSignal,
                         testing::Values(SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                                         SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
                                         SIGRTMIN, SIGRTMIN + 1, SIGRTMAX - 1, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& param) { return signalName(param.param); });

TEST(WriteSignals, SigpipeAndSigxfszEndNothing) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendSignal(SIGPIPE);
    session.sendSignal(SIGXFSZ);
    // Still there: Esc opens the setup menu.
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen:")) << session.screen().dump();
    session.sendKeys("\x03");
    testing_support::expectCleanEnd(session, ExitStatus::exited(130));
}

TEST(WriteSignals, AFileSizeLimitOfNothingIsAFailedWriteAndLeavesNoNewFile) {
    E2eGame game{thisBuild()};
    TerminalSession session(limited(game, "ulimit -f 0"));
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    // The start sequence writes the level record on the temp drive: the first write past the
    // limit fails as on a full disk, and its handler shows the graphics notice.
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Grafikmodus 13h konnte nicht gestartet werden!")) << session.screen().dump();
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    testing_support::expectCleanEnd(session, ExitStatus::exited(2));
    for (const auto& entry : fs::recursive_directory_iterator(game.directory()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
}

} // namespace
