/*
 * Checks the system clock against the real host: sleeping to a deadline under a stream of signals,
 * returning from deadlines already past, and telling the local time of day. The signal test
 * changes the process-wide timer and SIGALRM handler and puts both back. The time test brackets
 * the clock's reading between two of the host's own.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t alarms = 0;
void countAlarm(int) { alarms = alarms + 1; }

TEST(SystemClockSleep, SignalsDoNotCutItShort) {
    struct sigaction action {
    }, previous{};
    action.sa_handler = &countAlarm; // no SA_RESTART: the sleep sees EINTR
    sigaction(SIGALRM, &action, &previous);
    // First alarm after 5000 µs, then one every 5000 µs, so several fall into the 40 ms sleep.
    itimerval every5ms{{0, 5000}, {0, 5000}}, off{};
    setitimer(ITIMER_REAL, &every5ms, nullptr);

    platform::SystemClock clock;
    const platform::Monotonic deadline = clock.now() + 40ms;
    clock.sleepUntil(deadline);
    const platform::Monotonic woke = clock.now();

    // The timer stops before the old handler returns: a late SIGALRM under the default action
    // would kill the test process.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(woke, deadline);
    // Without an alarm the sleep would never have been interrupted and the test would prove
    // nothing.
    EXPECT_GT(alarms, 0);
}

TEST(SystemClockSleep, PastDeadlineReturnsAtOnce) {
    platform::SystemClock clock;
    const platform::Monotonic before = clock.now();
    clock.sleepUntil(before - 1s);
    clock.sleepUntil(platform::Monotonic{0});
    EXPECT_LT(clock.now() - before, 1s);
}

// The host's own local time of day in hundredths of a second, read as the clock should read it.
long hostHundredthsOfDay() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second can give tm_sec 60; it is held at 59 to stay within the clock's range.
    const long seconds = (local.tm_hour * 60L + local.tm_min) * 60L + std::min(local.tm_sec, 59);
    return seconds * 100 + ts.tv_nsec / 10'000'000L;
}

TEST(SystemClockLocalTime, IsTheHostsTimeOfDayToTheHundredth) {
    platform::SystemClock clock;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long before = hostHundredthsOfDay();
        const platform::LocalTime t = clock.localTime();
        const long after = hostHundredthsOfDay();
        // Across midnight the count drops from at most 8639999 to near 0, so the bracket would not
        // hold; another attempt is made.
        if (after < before) continue; // midnight came between the readings
        EXPECT_TRUE(t.hours >= 0 && t.hours <= 23);
        EXPECT_TRUE(t.minutes >= 0 && t.minutes <= 59);
        EXPECT_TRUE(t.seconds >= 0 && t.seconds <= 59);
        EXPECT_TRUE(t.hundredths >= 0 && t.hundredths <= 99);
        const long read = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100 + t.hundredths;
        EXPECT_GE(read, before);
        EXPECT_LE(read, after);
        return;
    }
    FAIL() << "midnight came between every pair of readings";
}

} // namespace
