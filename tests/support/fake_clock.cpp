/*
 * Reads the virtual time as a time of day and ends each sleep at once by moving that time to its
 * deadline.
 */
#include "support/fake_clock.h"

#include <chrono>

namespace testing_support {

FakeClock::FakeClock(platform::LocalTime start) : start_(start) {}

platform::LocalTime FakeClock::localTime() {
    using namespace std::chrono;
    const auto startMs =
        ((start_.hours * 60LL + start_.minutes) * 60 + start_.seconds) * 1000LL + start_.hundredths * 10LL;
    const auto dayMs = 86400LL * 1000;
    // From 23:59:59.50, 700 ms on gives 86,400,200 ms; the remainder of 200 reads as 00:00:00.20.
    auto ms = (startMs + duration_cast<milliseconds>(now_).count()) % dayMs;
    platform::LocalTime t{};
    t.hundredths = static_cast<int>((ms % 1000) / 10);
    ms /= 1000;
    t.seconds = static_cast<int>(ms % 60);
    t.minutes = static_cast<int>((ms / 60) % 60);
    t.hours = static_cast<int>(ms / 3600);
    return t;
}

void FakeClock::sleepUntil(platform::Monotonic deadline) {
    // A deadline already passed changes nothing, so a sleep cannot turn time back.
    if (deadline > now_) now_ = deadline;
}

} // namespace testing_support
