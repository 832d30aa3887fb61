// The terminal's restore: the end it gives back, and the handlers put back by signal.
#include "platform/console/posix/terminal_restore.h"

#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "platform/console/terminal_end.h"

namespace {

// What giveBack writes, read back from a pipe.
std::string givenBack() {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    platform::giveBack(ends[1]);
    ::close(ends[1]);
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    return bytes;
}

TEST(TerminalRestore, GivingBackSendsTheEndKeptAndANewTerminalStartsWithoutOne) {
    const termios modes{};
    const std::string reset = "\x1b[0m\x1b[?25h";
    platform::keepModes(-1, modes, modes, -1);
    platform::keepAlternateScreen("\x1b[?1049h", "\x1b[?1049l");
    platform::noteKittyPushed();
    platform::noteEndPosition(3, 7);
    EXPECT_EQ(givenBack(), "\x1b[3;7H" + std::string(platform::kittyPop) + reset + "\x1b[?1049l");
    // A new terminal starts without the flags and without a place to go.
    platform::keepModes(-1, modes, modes, -1);
    platform::keepAlternateScreen("", "");
    EXPECT_EQ(givenBack(), reset);
}

void mark(int) {}

void (*handlerOf(int sig))(int) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

TEST(TerminalRestore, EverySignalThatWouldEndTheLauncherIsCaughtAndPutBackAsFound) {
    std::signal(SIGTERM, mark);
    std::signal(SIGPIPE, SIG_DFL);
    const int ending[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,   SIGTRAP,      SIGABRT, SIGBUS,    SIGFPE,
                          SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,  SIGTERM,      SIGXCPU, SIGVTALRM, SIGPROF,
                          SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
    platform::installHandlers();
    for (int sig : ending) {
        EXPECT_NE(handlerOf(sig), SIG_DFL) << sigabbrev_np(sig);
        EXPECT_NE(handlerOf(sig), SIG_IGN) << sigabbrev_np(sig);
    }
    EXPECT_NE(handlerOf(SIGTERM), mark);
    // A write to a closed pipe or past the file-size limit fails instead of ending the launcher.
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGXFSZ), SIG_IGN);
    // The program handed the launcher's place gets them as they were found.
    platform::giveBackWriteSignals();
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_DFL);
    platform::ignoreWriteSignals();
    EXPECT_EQ(handlerOf(SIGXFSZ), SIG_IGN);

    platform::ignoreKeySignalsForGood();
    platform::removeHandlers();
    EXPECT_EQ(handlerOf(SIGTERM), mark);
    EXPECT_EQ(handlerOf(SIGINT), SIG_IGN) << "ignored for good";
    for (int sig : {SIGUSR1, SIGRTMAX, SIGWINCH, SIGPIPE, SIGXFSZ})
        EXPECT_EQ(handlerOf(sig), SIG_DFL) << sigabbrev_np(sig);
    for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGTSTP}) std::signal(sig, SIG_DFL);
}

} // namespace
