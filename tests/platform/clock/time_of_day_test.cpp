/*
 * Checks the conversion of a clock's local time to seconds since midnight as a float. A fake clock
 * is set to a chosen time, or advanced over midnight, and the result is compared exactly, because
 * the rounding to single precision is part of what is expected.
 */
#include "platform/clock/time_of_day.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "support/fake_clock.h"

namespace {

using namespace std::chrono_literals;

struct TimeCase {
    platform::LocalTime at;
    float seconds;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its time instead
// of its raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.at.hours << ':' << c.at.minutes << ':' << c.at.seconds << '.' << c.at.hundredths;
}

class TimeOfDay : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDay, IsSecondsSinceMidnightInSinglePrecision) {
    testing_support::FakeClock clock(GetParam().at);
    EXPECT_EQ(platform::timeOfDay(clock), GetParam().seconds);
}

// For 18:12:15.99, 0.99 * 256 = 253.44 rounds to 253/256 = 0.98828125; for 20:00:00.99, 0.99 * 128
// = 126.72 rounds to 127/128 = 0.9921875.
INSTANTIATE_TEST_SUITE_P(Times, TimeOfDay,
                         testing::Values(TimeCase{{0, 0, 0, 0}, 0.0f}, TimeCase{{0, 0, 0, 5}, 0.05f},
                                         TimeCase{{1, 2, 3, 45}, 3723.45f}, TimeCase{{12, 0, 0, 0}, 43200.0f},
                                         // Below 65536 s single precision still holds steps of 1/256 s.
                                         TimeCase{{18, 12, 15, 99}, 65535.98828125f},
                                         // From 18:12:16 on the steps are 1/128 s, rounded to the nearest.
                                         TimeCase{{18, 12, 16, 0}, 65536.0f}, TimeCase{{18, 12, 16, 1}, 65536.0078125f},
                                         TimeCase{{20, 0, 0, 99}, 72000.9921875f},
                                         TimeCase{{23, 59, 59, 99}, 86399.9921875f}));

// From .98 the first 4 ms stay within the hundredth; 16 ms more make 20 ms and land exactly on
// 00:00:00.00.
TEST(TimeOfDayAcrossMidnight, FallsBackToZero) {
    testing_support::FakeClock clock({23, 59, 59, 98});
    const float before = platform::timeOfDay(clock);
    clock.advance(4ms);
    EXPECT_EQ(platform::timeOfDay(clock), before); // the same hundredth
    clock.advance(16ms);
    const float after = platform::timeOfDay(clock);
    EXPECT_GT(before, 86399.9f);
    EXPECT_EQ(after, 0.0f);
    clock.advance(1s);
    EXPECT_EQ(platform::timeOfDay(clock), 1.0f);
}

} // namespace
