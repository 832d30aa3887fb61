/*
 * Runs the system clock on real time: a sleep must last to its deadline although signals interrupt
 * it, a past deadline must not wait, and the local time must lie in range. The signal test borrows
 * the process's SIGALRM handler and real-time timer and restores them.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <csignal>

namespace {

using namespace std::chrono_literals;

// Written by the handler and read by the test, hence volatile sig_atomic_t, the type a signal
// handler may write.
volatile std::sig_atomic_t alarms = 0;
void countAlarm(int) { alarms = alarms + 1; }

TEST(SystemClockSleep, SignalsDoNotCutItShort) {
    struct sigaction action {}, previous {};
    action.sa_handler = &countAlarm;  // no SA_RESTART: the sleep sees EINTR
    sigaction(SIGALRM, &action, &previous);
    itimerval every5ms{{0, 5000}, {0, 5000}}, off{};
    setitimer(ITIMER_REAL, &every5ms, nullptr);

    platform::SystemClock clock;
    const platform::Monotonic deadline = clock.now() + 40ms;
    clock.sleepUntil(deadline);
    const platform::Monotonic woke = clock.now();

    // Disarm first, restore second: a pending alarm must still find countAlarm, as SIGALRM's
    // default action ends the process.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(woke, deadline);
    EXPECT_GT(alarms, 0);
}

TEST(SystemClockSleep, PastDeadlineReturnsAtOnce) {
    platform::SystemClock clock;
    const platform::Monotonic before = clock.now();
    clock.sleepUntil(before - 1s);
    clock.sleepUntil(platform::Monotonic{0});
    // A loose bound, so a busy machine does not fail the test.
    EXPECT_LT(clock.now() - before, 1s);
}

TEST(SystemClockLocalTime, IsAValidTimeOfDay) {
    platform::SystemClock clock;
    const platform::LocalTime t = clock.localTime();
    EXPECT_TRUE(t.hours >= 0 && t.hours <= 23);
    EXPECT_TRUE(t.minutes >= 0 && t.minutes <= 59);
    EXPECT_TRUE(t.seconds >= 0 && t.seconds <= 59);
    EXPECT_TRUE(t.hundredths >= 0 && t.hundredths <= 99);
}

} // namespace
