// A signal that ends the launcher while it writes one of its small files never leaves that file
// cut short: a child writes the file over and over until a timer's signal kills it, and the
// file is whole every time.
#include "dos_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>

namespace {

using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;

class WriteOutSignals : public dostest::GameDirectoryTest {};

// The settings file as the launcher writes it: five records, one write-out at its close.
const std::string settings = "0\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n";

// In a child: rewrites DATA.LAB until `sig` arrives from a timer after `delay`. Never returns.
[[noreturn]] void rewriteUntilKilled(platform::Dos& dos, int sig, std::chrono::nanoseconds delay) {
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) ::signal(s, SIG_DFL);
    ::alarm(10); // a timer that never fires still ends the child
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = sig;
    timer_t timer{};
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(delay.count() / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(delay.count() % 1'000'000'000);
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || ::timer_settime(timer, 0, &when, nullptr) != 0)
        ::_exit(2);
    for (;;) {
        dos.openFile("DATA.LAB", OpenMode::output, 1);
        dos.writeBytes(1, settings);
        dos.closeFile(1);
    }
}

TEST_F(WriteOutSignals, AFileIsWholeWheneverTheSignalComes) {
    writeFile(game() / "DATA.LAB", settings);
    std::mt19937 random(8);
    std::uniform_int_distribution<long> microseconds(20, 2000);
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    int cutShort = 0;
    constexpr int trials = 150;
    for (int trial = 0; trial < trials; ++trial) {
        const int sig = signals[trial % 3];
        const auto delay = std::chrono::microseconds(microseconds(random));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) rewriteUntilKilled(dos(), sig, delay);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "trial " << trial << ": status " << status;
        if (readFile(game() / "DATA.LAB") != settings) ++cutShort;
    }
    EXPECT_EQ(cutShort, 0) << "of " << trials << " kills, these left the file cut short";
}

} // namespace
