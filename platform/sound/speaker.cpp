// The speaker: parses a music string, hands its tones to the audio output and waits as the PC
// does in foreground playing.
#include "platform/sound/speaker.h"

#include "platform/sound/audio_output.h"

namespace platform {

namespace {

// The length of a number of music-clock ticks on the monotonic clock, to the nearest nanosecond.
Monotonic ticksToDuration(long long ticks) {
    const long long numerator = ticks * musicClockDivisor * 1'000'000'000LL;
    return Monotonic{(2 * numerator + musicClockHz) / (2 * musicClockHz)};
}

} // namespace

Speaker::Speaker(Clock& clock, AudioOutput& output) : clock_(clock), output_(output) {}

void Speaker::playMusic(std::string_view musicString) {
    // The whole string is read before anything sounds; a malformed one raises illegalFunctionCall here.
    const ToneQueue tones = parseMusic(musicString, music_);
    const long long ticks = totalTicks(tones);
    if (ticks == 0) return;
    output_.play(tones);
    // Foreground playing on the PC returns once the queue is empty and the last tone has one
    // tick to go; the wait runs on the clock, so it is the same with or without a device.
    const Monotonic handedOver = clock_.now();
    clock_.sleepUntil(handedOver + ticksToDuration(ticks - 1));
}

void Speaker::stop() { output_.silence(); }

} // namespace platform
