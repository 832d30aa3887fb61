// The sleep that a key ends: its length in clock ticks, and which key presses end it.
#include "platform/console/timing_sleep.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/console/console.h"
#include "support/fake_terminal.h"

using namespace std::chrono_literals;
using platform::Monotonic;
using testing_support::FakeClock;
using testing_support::FakeTerminal;
namespace keys = testing_support::keys;

namespace {

// n ticks of 65536/1193182 s, in nanoseconds, rounded down.
Monotonic ticks(std::int64_t n) { return Monotonic{n * 65536LL * 1'000'000'000LL / 1'193'182LL}; }

class SleepSeconds : public testing::Test {
protected:
    // Declared before the terminal and the console, which are built on it: all three share this
    // one fake time, so a test reads a sleep's length off the clock.
    FakeClock clock;
    FakeTerminal terminal{clock};
    platform::Console console{terminal, clock};
};

TEST_F(SleepSeconds, LastsItsTicks) {
    platform::sleepSeconds(console, clock, 5);
    // 18 ticks a second and one more for every five seconds: 5 * 18 + 1 = 91.
    EXPECT_EQ(clock.now(), ticks(91));
    const auto start = clock.now();
    platform::sleepSeconds(console, clock, 2);
    // 2 * 18 = 36; the two fifths left over round down to nothing.
    EXPECT_EQ(clock.now() - start, ticks(36));
    // The fifth is rounded to nearest: 3 counts up, 1 down.
    const auto three = clock.now();
    platform::sleepSeconds(console, clock, 3);
    EXPECT_EQ(clock.now() - three, ticks(55));
}

TEST_F(SleepSeconds, AKeyEndsItAndStaysQueued) {
    terminal.send("x", 1s);
    platform::sleepSeconds(console, clock, 5);
    EXPECT_EQ(clock.now(), Monotonic{1s});
    EXPECT_EQ(console.pollKey(), "x");
}

TEST_F(SleepSeconds, KeysWaitingBeforeDoNotEndIt) {
    terminal.send("ab");
    platform::sleepSeconds(console, clock, 2);
    EXPECT_EQ(clock.now(), ticks(36));
    EXPECT_EQ(console.pollKey(), "a");
    EXPECT_EQ(console.pollKey(), "b");
}

TEST_F(SleepSeconds, ShiftAloneEndsItAndQueuesNothing) {
    // Both times count from the start: the release at 500 ms must not end the sleep, the press at
    // 1 s does.
    terminal.send(keys::leftShiftReleased, 500ms);
    terminal.send(keys::leftShift, 1s);
    platform::sleepSeconds(console, clock, 5);
    EXPECT_EQ(clock.now(), Monotonic{1s});
    EXPECT_EQ(console.pollKey(), "");
}

TEST_F(SleepSeconds, ZeroAndHugeHaveNoLimit) {
    terminal.send("y", 3600s);
    platform::sleepSeconds(console, clock, 0);
    EXPECT_EQ(clock.now(), Monotonic{3600s});
    // The "y" was never polled and does not end this sleep either; with no limit and no further
    // key, the wait can only end in the throw.
    EXPECT_THROW(platform::sleepSeconds(console, clock, 131072), testing_support::NoMoreKeys);
}

TEST_F(SleepSeconds, TheLongestLimitedSleepDoesNotOverflow) {
    platform::sleepSeconds(console, clock, 131071);
    // Reckoned in double: 131071 / 5 rounds to 26214, which makes 2385492 ticks, and ticks() would
    // overflow 64 bits in its product of nanoseconds.
    const double seconds = (18.0 * 131071 + 26214) * 65536.0 / 1193182.0;
    EXPECT_NEAR(std::chrono::duration<double>(clock.now()).count(), seconds, 1e-6);
}

} // namespace
