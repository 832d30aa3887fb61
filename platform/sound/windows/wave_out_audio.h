// The speaker's tones on Windows' default audio device through waveOut, opened at the first tune.
#pragma once

#include <memory>

#include "platform/sound/host_audio.h"

namespace platform {

// The device stays open for the run once a tune opened it. Without a device tunes are silent.
class WaveOutAudio final : public HostAudio {
public:
    // Signed 16-bit mono samples at this rate, which every device takes (the system converts).
    static constexpr int sampleRate = 48000;

    WaveOutAudio();
    ~WaveOutAudio() override;
    WaveOutAudio(const WaveOutAudio&) = delete;
    WaveOutAudio& operator=(const WaveOutAudio&) = delete;

    void play(const ToneQueue& tones) override;
    void silence() override;
    void close() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
