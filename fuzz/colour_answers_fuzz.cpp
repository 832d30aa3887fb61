// Fuzzes the colour decision from what the terminal says of itself: the first byte picks
// terminfo's colour count, then $TERM and $COLORTERM each run up to a line feed, and the rest is
// what the terminal sent back, decoded as the console decodes it and split once where the byte
// after the TERM says. The answers can only raise the depth the description gives, the split
// changes nothing, and mode 13h follows the depth.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "platform/console/colour_support.h"
#include "platform/console/key_decoder.h"

namespace {

using platform::ColourAnswers;
using platform::ColourDepth;

// The colour answers in `bytes` read in two pieces, the first `cut` bytes long. `alike` turns false
// when the cut leaves a lone Esc held before anything but "[" or "O": the Esc key typed on its own
// (the key decoder's rule), so what it began is no answer then.
ColourAnswers answersIn(std::string_view bytes, std::size_t cut, bool& alike) {
    platform::KeyDecoder decoder;
    ColourAnswers answers;
    auto take = [&](platform::Monotonic now) {
        for (const auto& read : decoder.take(now))
            if (const auto* answer = std::get_if<platform::TerminalAnswer>(&read))
                platform::takeColourAnswer(answers, *answer);
    };
    decoder.feed(bytes.substr(0, cut), platform::Monotonic{0});
    take(platform::Monotonic{0});
    alike = !(decoder.held() == "\x1b" && cut < bytes.size() && bytes[cut] != '[' && bytes[cut] != 'O');
    decoder.feed(bytes.substr(cut), platform::Monotonic{std::chrono::milliseconds(1)});
    take(platform::Monotonic{std::chrono::milliseconds(1)});
    if (const auto deadline = decoder.holdDeadline()) take(*deadline);
    return answers;
}

std::string_view line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static constexpr int counts[] = {-1, 0, 2, 8, 16, 88, 256, 1 << 24, 32767, -2};
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string term(line(rest));
    const std::string colorterm(line(rest));
    const platform::TerminalDescription description{term, colorterm, counts[data[0] % 10]};
    const std::size_t cut = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]) % (rest.size() + 1);

    const ColourDepth alone = platform::colourDepth(description);
    bool alike = true;
    const ColourAnswers whole = answersIn(rest, 0, alike);
    const ColourDepth depth = platform::colourDepth(description, whole);
    if (depth < alone) std::abort();
    const ColourAnswers split = answersIn(rest, cut, alike);
    if (alike && platform::colourDepth(description, split) != depth) std::abort();
    if (platform::canShowMode13(depth) != (depth >= ColourDepth::palette256)) std::abort();
    // A terminal not asked is one whose description already shows mode 13h, or the Linux console.
    if (!platform::asksColours(description) && !platform::canShowMode13(alone) && term != "linux" &&
        !term.starts_with("linux-"))
        std::abort();
    return 0;
}
