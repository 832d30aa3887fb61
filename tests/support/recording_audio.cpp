#include "support/recording_audio.h"

namespace testing_support {

void RecordingAudio::play(const platform::ToneQueue& tones) {
    played.push_back({tones, clock_.now()});
}

} // namespace testing_support
