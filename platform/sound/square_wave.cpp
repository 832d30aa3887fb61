// Square-wave synthesis of a tone queue.
#include "platform/sound/square_wave.h"

namespace platform {

// Turns running tick totals into sample positions and fills the buffer up to each tone's end, with
// the buffer's size serving as the write position.
long long sampleAtTick(long long ticks, int sampleRate) {
    const long long numerator = ticks * musicClockDivisor * sampleRate;
    // Doubling both sides lets the half be added in integers: 7 over 2 gives (14 + 2) / 4 = 4.
    return (2 * numerator + musicClockHz) / (2 * musicClockHz);
}

std::vector<std::int16_t> renderSquareWave(const ToneQueue& tones, int sampleRate, std::int16_t amplitude) {
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(sampleAtTick(totalTicks(tones), sampleRate)));
    const auto high = amplitude;
    const auto low = static_cast<std::int16_t>(-amplitude);
    double phase = 0.0; // in cycles, 0 <= phase < 1
    long long ticks = 0;
    for (const Tone& tone : tones) {
        ticks += tone.ticks;
        const long long end = sampleAtTick(ticks, sampleRate);
        const double step = static_cast<double>(tone.frequency) / sampleRate;
        while (static_cast<long long>(samples.size()) < end) {
            if (tone.frequency == 0) {
                // A rest leaves the phase untouched, so the next tone resumes mid-cycle.
                samples.push_back(0);
                continue;
            }
            samples.push_back(phase < 0.5 ? high : low);
            phase += step;
            // One subtraction is enough only while step is below 1, that is, the frequency is
            // below the sample rate.
            if (phase >= 1.0) phase -= 1.0;
        }
    }
    return samples;
}

} // namespace platform
