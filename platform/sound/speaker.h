// The PC speaker: tunes in the music-macro language, played on the host's audio device.
#pragma once

#include <string_view>

#include "platform/clock/clock.h"
#include "platform/sound/music.h"

namespace platform {

class AudioOutput;

class Speaker {
public:
    Speaker(Clock& clock, AudioOutput& output);
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Plays the tune and returns when it has sounded. Fails with illegalFunctionCall on a malformed string.
    void playMusic(std::string_view musicString);
    // Silences at once (at the end and before the hand-off).
    void stop();

private:
    Clock& clock_;
    AudioOutput& output_;
    // Tempo, length and octave carry over from one tune to the next.
    MusicState music_;
};

} // namespace platform
