// The speaker's tones on the host's audio device, through SDL2 loaded at the first tune.
#pragma once

#include <memory>

#include "platform/sound/host_audio.h"

namespace platform {

// SDL is loaded at the first tune, so a run without one costs no start-up time or memory; the
// device then stays open for the run. SDL installs no signal handlers and prints nothing on the
// screen. Without the library or a device, tunes are silent and the speaker's timing the same.
class SdlAudio final : public HostAudio {
public:
    // The device is opened in this format exactly (SDL converts for the hardware): signed 16-bit
    // native-endian mono samples at this rate.
    static constexpr int sampleRate = 48000;

    SdlAudio();
    // Closes the device and shuts SDL's audio down.
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(const ToneQueue& tones) override;
    void silence() override;

    // Silences and closes the device (before the hand-off); a later tune opens it again.
    void close() override;
    // Whether a device is open (false before the first tune and when none could be opened).
    bool deviceOpen() const;
    // Whether the device has taken every sample handed to it (true when none is open).
    bool drained() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
