// The PC speaker's music-macro language: a music string becomes a queue of tones.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// The music clock counts 1193182 / 2048 ticks per second (about 1.72 ms a tick), as the PC's
// timer does when it switches speaker tones.
inline constexpr long long musicClockHz = 1193182;
inline constexpr long long musicClockDivisor = 2048;

// One tone of the queue: a frequency in Hz (0 for a rest) and a length in music-clock ticks.
struct Tone {
    int frequency;
    int ticks;
    friend bool operator==(const Tone&, const Tone&) = default;
};

using ToneQueue = std::vector<Tone>;

// What a music string leaves behind for the next one.
struct MusicState {
    int tempo = 120; // quarter notes per minute, 32-255
    int length = 4;  // default note length as 1/n of a whole note, 1-64
    int octave = 4;  // 0-6
    friend bool operator==(const MusicState&, const MusicState&) = default;
};

// Reads the whole music string and returns its tones in order. Understood: T n, L n, O n and the
// note letters A-G, in either case, with blanks and tabs between them. Fails with illegalFunctionCall
// on any other character or on T, L or O without a number in range; `state` changes only when the string is
// well-formed.
ToneQueue parseMusic(std::string_view musicString, MusicState& state);

// The sum of the ticks of the queue.
long long totalTicks(const ToneQueue& tones);

} // namespace platform
