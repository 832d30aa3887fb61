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
#include "platform/console/posix/tty_terminal.h"
#include "support/child_pty.h"

namespace {

using testing_support::await;
using testing_support::Pty;
using testing_support::tell;

bool ignored(int sig) {
    struct sigaction action {};
    ::sigaction(sig, nullptr, &action);
    return action.sa_handler == SIG_IGN;
}

TEST(TtyTerminal, AfterTheLastReleaseKeysRaiseNoSignalAndTypeAheadIsDropped) {
    Pty pty([](int toParent, int toChild) {
        platform::SystemClock clock;
        {
            std::optional<platform::TtyTerminal> terminal;
            terminal.emplace(clock, platform::TerminalEnvironment{"xterm", ""}, platform::takeTerminal().value());
            tell(toParent);
            if (!await(toChild)) return 91; // the keys are typed ahead now
            terminal->release(platform::Release::forGood);
            int left = -1;
            ::ioctl(0, FIONREAD, &left);
            if (left != 0) return 92;
            terminal.reset(); // the handlers taken down, as at the end of the launcher
        }
        if (!ignored(SIGINT) || !ignored(SIGQUIT) || !ignored(SIGTSTP)) return 93;
        tell(toParent);
        if (!await(toChild)) return 94; // Ctrl+C and Ctrl+\ typed now
        return 0;
    });
    ASSERT_GT(pty.pid, 0);

    // Whatever the back end asks at its start stays unanswered; it goes on after its wait.
    ASSERT_TRUE(await(pty.toParent[0])) << "the terminal never started";
    char buffer[512];
    while (::read(pty.master, buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {}
    ASSERT_EQ(::write(pty.master, "ls -l\r", 6), 6);
    tell(pty.toChild[1]);
    ASSERT_TRUE(await(pty.toParent[0])) << "the release failed; the child's status tells where";
    ASSERT_EQ(::write(pty.master, "\x03\x1c\x1a", 3), 3);
    tell(pty.toChild[1]);

    const auto status = pty.waitForExit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace
