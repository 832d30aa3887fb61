// The sleep that a key press ends, counted in the PC's clock ticks.
#include <optional>

#include "platform/console/console.h"
#include "platform/console/timing_sleep.h"

namespace platform {
namespace {

// One tick of the PC's time-of-day clock: 65536 periods of the 1193182 Hz timer.
Monotonic ticks(std::uint64_t count) {
    // Split so that the longest sleep (2.4 million ticks) does not overflow.
    const std::uint64_t periods = count * 65536ULL;
    const std::uint64_t ns =
        periods / 1'193'182ULL * 1'000'000'000ULL + periods % 1'193'182ULL * 1'000'000'000ULL / 1'193'182ULL;
    return Monotonic{static_cast<Monotonic::rep>(ns)};
}

} // namespace

void sleepSeconds(Console& console, Clock& clock, std::uint32_t n) {
    // Keys typed before the sleep began were pressed before it: they are read into the queue
    // now, so that only a key pressed from here on ends it.
    console.pumpInput();
    const auto pressesBefore = console.keyPresses();

    std::optional<Monotonic> end;
    if (n != 0 && n < 131072) {
        // 18 ticks a second and one more for every 5 seconds, the fifth rounded to nearest.
        const std::uint64_t t = 18ULL * n + (n + 2ULL) / 5ULL;
        end = clock.now() + ticks(t);
    }
    while (console.keyPresses() == pressesBefore) {
        if (end && clock.now() >= *end) return;
        console.waitForInput(end);
        console.pumpInput();
    }
}

} // namespace platform
