// The time of day as the PC's clock gives it.
#pragma once

#include "platform/clock/clock.h"

namespace platform {

// Seconds since local midnight with hundredths, in single precision; 0 again at midnight.
float timeOfDay(Clock& clock);

} // namespace platform
