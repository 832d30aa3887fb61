// The terminal's restore: the bytes that end the picture, and the handlers put back by signal.
#include "platform/console/posix/terminal_restore.h"

#include <csignal>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string endText() {
    char bytes[platform::endBytesRoom];
    return std::string(bytes, platform::endBytes(bytes));
}

TEST(TerminalRestore, EndBytesPlaceTheCursorPopTheKeyboardFlagsAndShowTheCursor) {
    const termios modes{};
    platform::keepModes(-1, modes, modes, -1);
    const std::string reset = "\x1b[0m\x1b[?25h";
    struct Case {
        int row, column;
        std::string cursor;
    };
    // Every row and column where the count of digits changes (9, 10, 11; 19, 20) included.
    for (const auto& c : {Case{0, 1, ""}, Case{5, 1, "\x1b[5;1H"}, Case{9, 9, "\x1b[9;9H"},
                          Case{10, 10, "\x1b[10;10H"}, Case{11, 1, "\x1b[11;1H"}, Case{12, 80, "\x1b[12;80H"},
                          Case{19, 19, "\x1b[19;19H"}, Case{20, 20, "\x1b[20;20H"}, Case{25, 1, "\x1b[25;1H"},
                          Case{26, 1, "\x1b[25;1H\n"}}) {
        platform::noteEndPosition(c.row, c.column);
        EXPECT_EQ(endText(), c.cursor + reset) << c.row;
    }
    platform::noteKittyPushed();
    platform::noteEndPosition(3);
    EXPECT_EQ(endText(), "\x1b[3;1H" + std::string(platform::kittyPop) + reset);
    // A new terminal starts without the flags and without a place to go.
    platform::keepModes(-1, modes, modes, -1);
    EXPECT_EQ(endText(), reset);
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
    const int ending[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
                          SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
                          SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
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
    for (int sig : {SIGUSR1, SIGRTMAX, SIGWINCH, SIGPIPE, SIGXFSZ}) EXPECT_EQ(handlerOf(sig), SIG_DFL) << sigabbrev_np(sig);
    for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGTSTP}) std::signal(sig, SIG_DFL);
}

} // namespace
