// The samples of a tone queue: the square wave the PC speaker makes, at an audio device's rate.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sound/music.h"

namespace platform {

// The sample at which a tone `ticks` music-clock ticks into the tune begins, rounded to the nearest
// so that rounding does not add up over a tune.
long long sampleAtTick(long long ticks, int sampleRate);

// Signed 16-bit mono samples of the tones, each from sampleAtTick(its start) to sampleAtTick(its
// end); a square wave of +-amplitude whose phase runs on across tone changes (no clicks), rests
// silent.
std::vector<std::int16_t> renderSquareWave(const ToneQueue& tones, int sampleRate, std::int16_t amplitude);

} // namespace platform
