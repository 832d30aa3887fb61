// The host's clocks: a monotonic one for the length of waits, and the local time of day.
#pragma once

#include <chrono>

namespace platform {

// A point on the monotonic clock, counted from an origin of the clock's own.
using Monotonic = std::chrono::nanoseconds;

struct LocalTime {
    int hours;
    int minutes;
    int seconds;
    int hundredths;
};

// Replaced by a virtual clock in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Monotonic now() = 0;
    virtual LocalTime localTime() = 0;
    // Sleeps until the monotonic clock reaches `deadline` (returns at once when it has).
    virtual void sleepUntil(Monotonic deadline) = 0;
};

// The host's monotonic clock and its local wall-clock time, defined in the host's folder (posix/).
class SystemClock final : public Clock {
public:
    Monotonic now() override;
    LocalTime localTime() override;
    void sleepUntil(Monotonic deadline) override;
};

} // namespace platform
