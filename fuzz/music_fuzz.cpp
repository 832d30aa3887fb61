// Fuzzes the music-string parser: any string either fails with 5 and leaves the music state as
// it was, or gives tones of a frequency the speaker can sound and a state in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/failure.h"
#include "platform/sound/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::MusicState state;
    // Two strings in turn, split at the first byte 0: the second starts from what the first left.
    const auto zero = text.find('\0');
    const std::string_view parts[] = {text.substr(0, zero),
                                      zero == std::string_view::npos ? std::string_view{} : text.substr(zero + 1)};
    for (const auto part : parts) {
        const platform::MusicState before = state;
        try {
            const platform::ToneQueue tones = platform::parseMusic(part, state);
            for (const auto& tone : tones) {
                if (tone.frequency < 0 || tone.frequency > 7902 || tone.ticks < 0) std::abort();
            }
            if (state.tempo < 32 || state.tempo > 255 || state.length < 1 || state.length > 64 || state.octave < 0 ||
                state.octave > 6)
                std::abort();
        } catch (const platform::Failure& failure) {
            if (failure.number != platform::FailureNumber::illegalFunctionCall || !(state == before)) std::abort();
        }
    }
    return 0;
}
