// The host's audio device for the speaker (posix/: SDL2 loaded at run time; windows/: waveOut).
#pragma once

#include <memory>

#include "platform/sound/audio_output.h"

namespace platform {

// An audio output on the host's device, opened at the first tune; without a device tunes are
// silent and the speaker's timing the same.
class HostAudio : public AudioOutput {
public:
    // Silences and closes the device (before the hand-off); a later tune opens it again.
    virtual void close() = 0;
};

// The host's audio output; nothing is opened before the first tune.
std::unique_ptr<HostAudio> openHostAudio();

} // namespace platform
