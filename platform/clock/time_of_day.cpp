// The time of day as the PC reports it: seconds since local midnight in single precision.
#include "platform/clock/time_of_day.h"

namespace platform {

float timeOfDay(Clock& clock) {
    const LocalTime t = clock.localTime();
    const long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
    // Divided in double precision, then held in single precision as the PC's value is: from
    // 65536 s (18:12) on, that keeps steps of 1/128 s. Midnight gives 0 again by itself.
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

} // namespace platform
