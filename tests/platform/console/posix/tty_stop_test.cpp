// The real terminal back end while it gives the terminal back or takes it again and that takes
// time (a terminal that reads nothing for a while): an end (SIGTERM) that comes then leaves the
// terminal as found. (A stop, SIGTSTP, takes the same road in its handler.)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/console/terminal_answers.h"
#include "platform/console/posix/tty_terminal.h"
#include "support/child_pty.h"

namespace {

using testing_support::await;
using testing_support::Pty;
using testing_support::tell;

bool raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

// Stops the terminal's output (as Ctrl+S does), lets the child go on to a write that then waits,
// sends SIGTERM there and lets the output go again: the child must die of the signal and leave
// the terminal out of raw mode; `now` is the terminal's modes after.
void sigtermDuringAStoppedWrite(Pty& pty, const char* waitingFor, termios& now) {
    const int slave = ::open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(::tcflow(slave, TCOOFF), 0);
    tell(pty.toChild[1]);
    ASSERT_TRUE(pty.childWaitsIn(SYS_write)) << waitingFor << " never waited";
    ASSERT_EQ(::kill(pty.pid, SIGTERM), 0);
    ASSERT_EQ(::tcflow(slave, TCOON), 0);
    std::optional<int> status;
    ASSERT_TRUE(pty.drainUntil([&] { return (status = pty.status()).has_value(); }));
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    ASSERT_EQ(::tcgetattr(slave, &now), 0);
    ::close(slave);
    EXPECT_FALSE(raw(now)) << "the terminal was left raw";
}

// The launcher's end with a terminal that reads nothing more for a while: the end's bytes wait to
// be written. A SIGTERM then ends the launcher with the terminal as it was found.
TEST(TtyTerminal, AnEndWhileTheTerminalIsGivenBackLeavesItAsFound) {
    Pty pty([](int toParent, int toChild) {
        platform::SystemClock clock;
        platform::TtyTerminal terminal(clock, {"xterm-256color", ""}, platform::takeTerminal().value());
        tell(toParent);
        if (!await(toChild)) return 91;
        terminal.release(platform::Release::atEnd);
        return 0;
    });
    ASSERT_GT(pty.pid, 0);
    ASSERT_TRUE(await(pty.toParent[0])) << "the terminal never started";
    // The terminal's output stopped, as Ctrl+S stops it: the end's bytes wait.
    termios now{};
    sigtermDuringAStoppedWrite(pty, "the end's bytes", now);
    EXPECT_TRUE(now.c_lflag & ICANON);
}

// The hand-off's end with the same terminal: taking it back sends the keyboard protocol's flags
// again, and those wait. A SIGTERM then, with raw mode already set, still gives it back as found.
TEST(TtyTerminal, AnEndWhileTheTerminalIsTakenBackLeavesItAsFound) {
    Pty pty([](int toParent, int toChild) {
        platform::SystemClock clock;
        platform::TtyTerminal terminal(clock, {"xterm-256color", ""}, platform::takeTerminal().value());
        terminal.answered(platform::KittyFlags{1}); // the terminal speaks the keyboard protocol
        terminal.release(platform::Release::forHandOff);
        tell(toParent);
        if (!await(toChild)) return 91;
        terminal.reclaim();
        return 0;
    });
    ASSERT_GT(pty.pid, 0);
    ASSERT_TRUE(await(pty.toParent[0])) << "the terminal never started";
    pty.drainUntil([] { return false; }, std::chrono::milliseconds(100)); // what the start sent
    termios now{};
    sigtermDuringAStoppedWrite(pty, "the flags", now);
}

} // namespace
