// The sleep that a key press ends.
#pragma once

#include <cstdint>

#include "platform/clock/clock.h"

namespace platform {

class Console;

// Sleeps 18 x n + round(n / 5) clock ticks of 65536/1193182 s; n = 0 or n >= 131072 sleeps
// without limit. A key pressed after the sleep began ends it and stays queued.
void sleepSeconds(Console& console, Clock& clock, std::uint32_t n);

} // namespace platform
