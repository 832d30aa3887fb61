// The music-string parser and the PC speaker's arithmetic of note lengths and frequencies.
#include "platform/sound/music.h"

#include <array>
#include <optional>

#include "platform/host/failure.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The notes of octave 6 in Hz, A to G: the top octave of the equal-tempered scale, from which the
// PC derives the lower octaves by halving.
constexpr std::array<int, 7> octave6{7040, 7902, 4186, 4699, 5274, 5588, 6272};

// A number after T, L or O: digits, optionally after blanks. Null when there are none or it is
// out of range. Stops counting at a large value so that no long digit string overflows.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, int low, int high) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    const std::size_t first = pos;
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value <= high) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == first || value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

// A tone or rest of k units lasts one and a half music-clock ticks per unit.
int unitsToTicks(int units) { return units + units / 2; }

// The note's octave-6 value halved (6 - octave) times, to the nearest Hz with a half counting up.
int noteFrequency(char letter, int octave) {
    const int shift = 6 - octave;
    const int top = octave6[static_cast<std::size_t>(letter - 'A')];
    return (2 * top + (1 << shift)) >> (shift + 1);
}

} // namespace

ToneQueue parseMusic(std::string_view musicString, MusicState& state) {
    // Work on a copy: a malformed string must leave the music state as it was.
    MusicState next = state;
    ToneQueue tones;
    std::size_t pos = 0;
    while (pos < musicString.size()) {
        const char c = upper(musicString[pos++]);
        if (isBlank(c)) continue;
        std::optional<int> n;
        switch (c) {
        case 'T':
            if (!(n = readNumber(musicString, pos, 32, 255))) raiseFailure(FailureNumber::illegalFunctionCall);
            next.tempo = *n;
            break;
        case 'L':
            if (!(n = readNumber(musicString, pos, 1, 64))) raiseFailure(FailureNumber::illegalFunctionCall);
            next.length = *n;
            break;
        case 'O':
            if (!(n = readNumber(musicString, pos, 0, 6))) raiseFailure(FailureNumber::illegalFunctionCall);
            next.octave = *n;
            break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': {
            // Normal articulation: the tone sounds 7/8 of the note, a rest fills the remainder.
            const int units = 96000 / (next.tempo * next.length);
            tones.push_back({noteFrequency(c, next.octave), unitsToTicks(7 * units / 8)});
            if (units / 8 > 0) tones.push_back({0, unitsToTicks(units / 8)});
            break;
        }
        default: raiseFailure(FailureNumber::illegalFunctionCall);
        }
    }
    state = next;
    return tones;
}

long long totalTicks(const ToneQueue& tones) {
    long long sum = 0;
    for (const Tone& t : tones) sum += t.ticks;
    return sum;
}

} // namespace platform
