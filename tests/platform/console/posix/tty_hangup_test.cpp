// The real terminal back end when its terminal goes away: the launcher must end, not spin.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/console/posix/tty_terminal.h"

namespace {

TEST(TtyTerminal, AHungUpTerminalEndsTheWaitAsAHangUpDoes) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slaveName = ::ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(master);
        // Not the terminal's session: its hang-up sends no signal, only the reads tell of it.
        const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        const int null = ::open("/dev/null", O_WRONLY);
        if (slave < 0 || null < 0) std::_Exit(90);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(null, 2);
        platform::SystemClock clock;
        platform::TtyTerminal terminal(clock, platform::TerminalEnvironment{"xterm", ""},
                                       platform::takeTerminal().value());
        platform::Console console(terminal, clock);
        console.waitForKey();
        std::_Exit(91);
    }

    // The back end asks the terminal its questions at start; once they are here, hang up.
    pollfd fd{master, POLLIN, 0};
    ASSERT_EQ(::poll(&fd, 1, 5000), 1) << "the back end sent nothing";
    char buffer[256];
    ASSERT_GT(::read(master, buffer, sizeof buffer), 0);
    ::close(master);

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the launcher kept waiting on a terminal that is gone";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

} // namespace
