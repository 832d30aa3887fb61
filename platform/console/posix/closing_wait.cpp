// The wait for a key before the window of a desktop start closes, on POSIX: the session leader
// reads one key from /dev/tty.
#include "platform/console/closing_wait.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/posix/terminal_restore.h"

namespace platform {

bool windowClosesAtTheEnd() {
    if (!::isatty(STDERR_FILENO)) return false;
    return ::getsid(0) == ::getpid();
}

void waitForAKeyBeforeTheWindowCloses(std::string_view prompt) {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    termios found{};
    if (::tcgetattr(fd, &found) != 0) {
        ::close(fd);
        return;
    }
    // One key, unechoed; no signals, so that Ctrl+C is a key too and the status stays the end's.
    termios once = found;
    once.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    once.c_iflag &= ~static_cast<tcflag_t>(IXON);
    once.c_cc[VMIN] = 1;
    once.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &once);
    writeQuietly(STDERR_FILENO, prompt.data(), prompt.size());
    char key = 0;
    while (::read(fd, &key, 1) < 0 && errno == EINTR) {}
    writeQuietly(STDERR_FILENO, "\n", 1);
    // The rest of a key's sequence goes with it.
    ::tcflush(fd, TCIFLUSH);
    ::tcsetattr(fd, TCSANOW, &found);
    ::close(fd);
}

} // namespace platform
