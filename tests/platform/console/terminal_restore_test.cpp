// The terminal's restore: the bytes that end the picture, and the handlers put back by signal.
#include "platform/console/terminal_restore.h"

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

TEST(TerminalRestore, EachSignalGetsBackTheActionItHadAndTheKeySignalsStayIgnoredForGood) {
    std::signal(SIGTERM, mark);
    std::signal(SIGINT, SIG_DFL);
    platform::installHandlers();
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, mark);
    platform::ignoreKeySignalsForGood();
    platform::removeHandlers();
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, mark);
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGWINCH, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    std::signal(SIGTSTP, SIG_DFL);
}

} // namespace
