// A fake audio output: records each tone queue handed to it and the clock time of the hand-over.
#include "support/recording_audio.h"

namespace testing_support {

void RecordingAudio::play(const platform::ToneQueue& tones) { played.push_back({tones, clock_.now()}); }

} // namespace testing_support
