// The speaker: parses a music string, hands its tones to the audio output and waits as the PC
// does in foreground playing.
#include "platform/sound/speaker.h"

#include "platform/sound/audio_output.h"
#include "platform/sound/music.h"

namespace platform {

namespace {

// The length of a number of music-clock ticks on the monotonic clock, to the nearest nanosecond.
Monotonic ticksToDuration(long long ticks) {
    const long long numerator = ticks * musicClockDivisor * 1'000'000'000LL;
    return Monotonic{(2 * numerator + musicClockHz) / (2 * musicClockHz)};
}

} // namespace

struct Speaker::State {
    Clock& clock;
    AudioOutput& output;
    MusicState music;
};

Speaker::Speaker(Clock& clock, AudioOutput& output)
    : state_(std::make_unique<State>(State{clock, output, MusicState{}})) {}

Speaker::~Speaker() = default;

void Speaker::playMusic(std::string_view musicString) {
    // The whole string is read before anything sounds; a malformed one raises illegalFunctionCall here.
    const ToneQueue tones = parseMusic(musicString, state_->music);
    const long long ticks = totalTicks(tones);
    if (ticks == 0) return;
    state_->output.play(tones);
    // Foreground playing on the PC returns once the queue is empty and the last tone has one
    // tick to go; the wait runs on the clock, so it is the same with or without a device.
    const Monotonic handedOver = state_->clock.now();
    state_->clock.sleepUntil(handedOver + ticksToDuration(ticks - 1));
}

void Speaker::stop() { state_->output.silence(); }

} // namespace platform
