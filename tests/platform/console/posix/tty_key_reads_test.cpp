// The real terminal back end under the console, the way the flow's menus use it (a poll after each
// key, a wait when it finds none): each key costs one read of the terminal, the one that brings it.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/console/posix/tty_terminal.h"
#include "support/child_pty.h"

namespace {

using testing_support::await;
using testing_support::Pty;
using testing_support::tell;

constexpr int keysTyped = 20;

// The read calls this process has made so far, as the kernel counts them (/proc/self/io, syscr),
// taken with one read of its own.
long readCalls() {
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const char* at = n > 0 ? std::strstr(text, "syscr: ") : nullptr;
    return at ? std::strtol(at + 7, nullptr, 10) : -1;
}

TEST(TtyKeyReads, EachKeyCostsTheOneReadThatBringsIt) {
    Pty pty([](int toParent, int) {
        platform::SystemClock clock;
        platform::TtyTerminal terminal(clock, {"xterm-256color", ""}, platform::takeTerminal().value());
        platform::Console console(terminal, clock);
        console.printLine("ready");
        console.flush();
        // Each look at the counter costs one read more, which is taken off.
        const long first = readCalls();
        const long ownCost = readCalls() - first;
        long before = 0;
        tell(toParent);
        // The first key is the start's: counted are the keys after it.
        for (int key = 0; key <= keysTyped; ++key) {
            std::string got = console.pollKey();
            while (got.empty()) {
                console.waitForKey();
                got = console.pollKey();
            }
            console.printLine(got);
            if (key == 0) before = readCalls();
            tell(toParent);
        }
        const long reads = readCalls() - before - ownCost;
        return reads >= 0 && reads < 90 ? static_cast<int>(reads) : 90;
    });
    ASSERT_GT(pty.pid, 0);
    ASSERT_TRUE(await(pty.toParent[0])) << "the terminal never started";
    for (int key = 0; key <= keysTyped; ++key) {
        // The next key once the console waits for it, as a player types.
        ASSERT_TRUE(pty.childWaitsIn(SYS_ppoll)) << "key " << key;
        ASSERT_EQ(::write(pty.master, "a", 1), 1);
        ASSERT_TRUE(await(pty.toParent[0])) << "key " << key << " never came";
    }
    const auto status = pty.waitForExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << "the child ended by a signal";
    EXPECT_EQ(WEXITSTATUS(*status), keysTyped) << "read calls for " << keysTyped << " keys";
}

} // namespace
