// The .mo reader: a magic number, the count, and two tables of (length, offset) pairs.
#include "platform/host/message_catalogue.h"

#include <cstdint>
#include <optional>

namespace platform {

namespace {

// Walks the original and translated tables in step and copies each pair of strings into a map. The
// magic number is read low byte first and settles how Reader assembles every later word. An entry
// that points outside the bytes empties the whole result.
constexpr std::uint32_t magic = 0x950412de;
constexpr std::uint32_t swappedMagic = 0xde120495;

struct Reader {
    std::string_view bytes;
    bool swapped = false;

    std::optional<std::uint32_t> word(std::size_t at) const {
        // Subtracting only after the first test avoids a sum that could wrap: of 10 bytes, `at` 6
        // passes and 7 fails.
        if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte =
                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]));
            // Swapped, the first byte lands in the top bits, so 00 00 00 05 reads as 5.
            value |= swapped ? byte << (8 * (3 - i)) : byte << (8 * i);
        }
        return value;
    }
    // The string of the table entry at `at`: its length, then its offset.
    std::optional<std::string_view> text(std::size_t at) const {
        const auto length = word(at);
        const auto offset = word(at + 4);
        if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length) return std::nullopt;
        return bytes.substr(*offset, *length);
    }
};

} // namespace

std::map<std::string, std::string, std::less<>> readMessageCatalogue(std::string_view bytes) {
    std::map<std::string, std::string, std::less<>> messages;
    Reader reader{bytes};
    const auto found = reader.word(0);
    if (!found || (*found != magic && *found != swappedMagic)) return messages;
    reader.swapped = *found == swappedMagic;
    const auto count = reader.word(8);
    const auto originals = reader.word(12);
    const auto translations = reader.word(16);
    if (!count || !originals || !translations) return messages;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto english = reader.text(*originals + std::size_t{8} * i);
        const auto translated = reader.text(*translations + std::size_t{8} * i);
        // One unreadable entry discards the pairs already gathered, so callers never get a partial
        // catalogue.
        if (!english || !translated) return {};
        if (english->empty()) continue;
        // The copies let the map outlive `bytes`; for a repeated English text the first
        // translation stays.
        messages.emplace(std::string(*english), std::string(*translated));
    }
    return messages;
}

} // namespace platform
