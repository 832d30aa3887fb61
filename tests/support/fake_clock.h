// A virtual clock: time passes only when the code under test sleeps or a test advances it.
#pragma once

#include "platform/clock/clock.h"

namespace testing_support {

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(platform::LocalTime start = {12, 0, 0, 0});

    platform::Monotonic now() override { return now_; }
    // The start time plus the time passed, wrapping at midnight.
    platform::LocalTime localTime() override;
    void sleepUntil(platform::Monotonic deadline) override;

    void advance(platform::Monotonic by) { now_ += by; }

private:
    platform::LocalTime start_;
    platform::Monotonic now_{0};
};

} // namespace testing_support
