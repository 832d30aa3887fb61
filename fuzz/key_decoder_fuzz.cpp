// Fuzzes the key decoder: the input is pieces of terminal bytes, each a delay in milliseconds, a
// length and that many bytes, fed as they would arrive. Every event must be a PC key value or a
// terminal answer, and nothing may stay held once the Esc wait has passed.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/console/key_decoder.h"

namespace {

std::size_t checkEvents(const std::vector<platform::KeyOrAnswer>& events) {
    std::size_t keyBytes = 0;
    for (const auto& event : events) {
        const auto* key = std::get_if<platform::Key>(&event);
        if (key == nullptr) continue;
        if (key->bytes.empty()) std::abort();
        keyBytes += key->bytes.size();
        // One character, or character 0 and a scan code, or nothing for a press without a value.
        if (key->value.size() > 2 || (key->value.size() == 2 && key->value[0] != '\0')) std::abort();
    }
    return keyBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::KeyDecoder decoder;
    platform::Monotonic now{0};
    std::size_t fed = 0, decoded = 0;
    std::size_t i = 0;
    while (i + 2 <= size) {
        now += std::chrono::milliseconds(data[i]);
        const std::size_t length = std::min<std::size_t>(data[i + 1], size - i - 2);
        const std::string_view bytes(reinterpret_cast<const char*>(data) + i + 2, length);
        i += 2 + length;
        decoder.feed(bytes, now);
        fed += bytes.size();
        decoded += checkEvents(decoder.take(now));
        // Only the start of one unfinished sequence is ever held, and it is short.
        if (decoder.held().size() > 64) std::abort();
        if (!decoder.held().empty() != decoder.holdDeadline().has_value()) std::abort();
    }
    if (const auto deadline = decoder.holdDeadline()) decoded += checkEvents(decoder.take(*deadline));
    if (!decoder.held().empty() || decoded > fed) std::abort();
    return 0;
}
