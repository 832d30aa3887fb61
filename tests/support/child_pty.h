// A pseudo-terminal of 80x25 whose program side is a forked child in a session of its own, for
// the tests of the real terminal back end: the child and the test take turns over two pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <signal.h>
#include <string>
#include <thread>

namespace testing_support {

// One byte over a pipe: the two sides of the test take turns.
inline void tell(int fd) { [[maybe_unused]] const auto n = ::write(fd, "x", 1); }
inline bool await(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 10000) == 1 && ::read(fd, &c, 1) == 1;
}

// The system call the process `pid` waits in, -1 when it runs or cannot be read.
inline long waitingIn(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    if (!(file >> first) || first == "running") return -1;
    try {
        return std::stol(first);
    } catch (...) {
        return -1;
    }
}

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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (waitingIn(pid) == number) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Reads everything the child wrote until `until` holds or 10 seconds pass.
    bool drainUntil(const std::function<bool()>& until,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1) == 1 && ::read(master, buffer, sizeof buffer) <= 0) return until();
            if (until()) return true;
        }
        return false;
    }
    // The child's wait status once it has ended; nullopt while it runs.
    std::optional<int> status() {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
        pid = -1; // reaped: nothing left to kill
        return status;
    }
    // Waits for the child to end; its wait status, or nullopt when it cannot be waited for.
    std::optional<int> waitForExit() {
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
        pid = -1;
        return status;
    }
};

} // namespace testing_support
