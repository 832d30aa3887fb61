// The wait for a key before the window of a desktop start closes, on POSIX: the start's facts
// from the process itself and its parent's /proc entry, and one key read from /dev/tty.
#include "platform/console/closing_wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console/posix/terminal_restore.h"

namespace platform {

StartFacts hostStartFacts() {
    StartFacts facts;
    if (::isatty(STDERR_FILENO)) {
        const char* name = ::ttyname(STDERR_FILENO);
        facts.errorTerminal = name != nullptr ? name : "?";
    }
    facts.leadsSession = ::getsid(0) == ::getpid();
    // "pid (name) state ppid pgrp session tty_nr ...": the name may hold blanks and parentheses.
    std::ifstream file("/proc/" + std::to_string(::getppid()) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return facts;
    facts.parentName = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0, group = 0, session = 0;
    unsigned long terminal = 0;
    struct stat error {};
    const bool read = static_cast<bool>(rest >> state >> ppid >> group >> session >> terminal);
    if (read && terminal != 0 && ::fstat(STDERR_FILENO, &error) == 0) {
        // tty_nr holds the major number in bits 8-15, the minor one in bits 0-7 and 20-31.
        const unsigned long ttyMajor = (terminal >> 8) & 0xFFF;
        const unsigned long ttyMinor = (terminal & 0xFF) | ((terminal >> 12) & 0xFFF00);
        facts.parentOnTheTerminal =
            S_ISCHR(error.st_mode) && ttyMajor == major(error.st_rdev) && ttyMinor == minor(error.st_rdev);
    }
    return facts;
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
