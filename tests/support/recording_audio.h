// An audio output that sounds nothing and records what the speaker handed to it, and when.
#pragma once

#include <vector>

#include "platform/sound/audio_output.h"
#include "platform/clock/clock.h"

namespace testing_support {

class RecordingAudio final : public platform::AudioOutput {
public:
    struct Played {
        platform::ToneQueue tones;
        platform::Monotonic at; // the clock's time when the tones were handed over
    };

    explicit RecordingAudio(platform::Clock& clock) : clock_(clock) {}

    void play(const platform::ToneQueue& tones) override;
    void silence() override { ++silenced; }

    std::vector<Played> played;
    int silenced = 0;

private:
    platform::Clock& clock_;
};

} // namespace testing_support
