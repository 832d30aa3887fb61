// The real terminal back end at the launcher's end: after the release for good no key raises a
// signal that ends the process (also once the terminal's handlers are taken down), and what was
// typed ahead for the launcher is not left for the shell.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/console/tty_terminal.h"

namespace {

bool ignored(int sig) {
    struct sigaction action {};
    ::sigaction(sig, nullptr, &action);
    return action.sa_handler == SIG_IGN;
}

// One byte over a pipe: the two sides of the test take turns.
void tell(int fd) { [[maybe_unused]] const auto n = ::write(fd, "x", 1); }
bool await(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 5000) == 1 && ::read(fd, &c, 1) == 1;
}

TEST(TtyTerminal, AfterTheLastReleaseKeysRaiseNoSignalAndTypeAheadIsDropped) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slaveName = ::ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(master);
        // The terminal's own session: its Ctrl+C and Ctrl+\ signal this process.
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        const int null = ::open("/dev/null", O_WRONLY);
        if (slave < 0 || null < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) std::_Exit(90);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(null, 2);
        platform::SystemClock clock;
        {
            std::optional<platform::TtyTerminal> terminal;
            terminal.emplace(clock, platform::TerminalEnvironment{"xterm", ""});
            tell(toParent[1]);
            if (!await(toChild[0])) std::_Exit(91); // the keys are typed ahead now
            terminal->release(platform::Release::forGood);
            int left = -1;
            ::ioctl(0, FIONREAD, &left);
            if (left != 0) std::_Exit(92);
            terminal.reset(); // the handlers taken down, as at the end of the launcher
        }
        if (!ignored(SIGINT) || !ignored(SIGQUIT) || !ignored(SIGTSTP)) std::_Exit(93);
        tell(toParent[1]);
        if (!await(toChild[0])) std::_Exit(94); // Ctrl+C and Ctrl+\ typed now
        std::_Exit(0);
    }

    // Whatever the back end asks at its start stays unanswered; it goes on after its wait.
    ASSERT_TRUE(await(toParent[0])) << "the terminal never started";
    char buffer[512];
    while (::read(master, buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
    }
    ASSERT_EQ(::write(master, "ls -l\r", 6), 6);
    tell(toChild[1]);
    ASSERT_TRUE(await(toParent[0])) << "the release failed; the child's status tells where";
    ASSERT_EQ(::write(master, "\x03\x1c\x1a", 3), 3);
    tell(toChild[1]);

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(master);
}

} // namespace
