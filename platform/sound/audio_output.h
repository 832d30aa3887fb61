// Where the speaker's tones are sounded: the host's audio device, or a recorder in tests.
#pragma once

#include "platform/sound/music.h"

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts sounding the tones one after the other, without gaps, as a square wave like the PC
    // speaker's, and returns at once. Whatever was still sounding is dropped. Does not fail: with
    // no device the tones are not heard.
    virtual void play(const ToneQueue& tones) = 0;
    // Silences at once and drops whatever was still to sound.
    virtual void silence() = 0;
};

} // namespace platform
