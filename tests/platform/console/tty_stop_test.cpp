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
#include "platform/console/tty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// One byte over a pipe: the two sides of the test take turns.
void tell(int fd) { [[maybe_unused]] const auto n = ::write(fd, "x", 1); }
bool await(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 10000) == 1 && ::read(fd, &c, 1) == 1;
}

// The system call the process `pid` waits in, -1 when it runs or cannot be read.
long waitingIn(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    if (!(file >> first) || first == "running") return -1;
    try {
        return std::stol(first);
    } catch (...) {
        return -1;
    }
}

bool raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

// A pseudo-terminal whose program side is a child in a session of its own. `child` runs there
// with the terminal as standard input and output; its exit status is the test's verdict there.
struct Pty {
    int master = -1;
    std::string slaveName;
    pid_t pid = -1;
    int toChild[2]{-1, -1};
    int toParent[2]{-1, -1};

    explicit Pty(const std::function<int(int toParent, int toChild)>& child) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slaveName = ::ptsname(master);
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(master, TIOCSWINSZ, &size);
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) return;
        pid = ::fork();
        if (pid != 0) return;
        ::close(master);
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        const int null = ::open("/dev/null", O_WRONLY);
        if (slave < 0 || null < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) std::_Exit(90);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(null, 2);
        std::_Exit(child(toParent[1], toChild[0]));
    }
    ~Pty() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (int fd : {master, toChild[0], toChild[1], toParent[0], toParent[1]})
            if (fd >= 0) ::close(fd);
    }
    // Waits until the child waits in the system call `number`.
    bool childWaitsIn(long number) const {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            if (waitingIn(pid) == number) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Reads everything the child wrote until `until` holds or 10 seconds pass.
    bool drainUntil(const std::function<bool()>& until,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto end = Clock::now() + timeout;
        char buffer[4096];
        while (Clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1) == 1 && ::read(master, buffer, sizeof buffer) <= 0) return until();
            if (until()) return true;
        }
        return false;
    }
    std::optional<int> status() const {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
        return status;
    }
};

// Stops the terminal's output (as Ctrl+S does), lets the child go on to a write that then waits,
// sends SIGTERM there and lets the output go again: the child must die of the signal and leave
// the terminal out of raw mode; `now` is the terminal's modes after.
void sigtermDuringAStoppedWrite(const Pty& pty, const char* waitingFor, termios& now) {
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
        platform::TtyTerminal terminal(clock, {"xterm-256color", ""});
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
        platform::TtyTerminal terminal(clock, {"xterm-256color", ""});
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
