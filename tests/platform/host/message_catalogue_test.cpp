// The catalogue reader of hosts without gettext, on the catalogue the build compiles and on a
// small one of the other byte order.
#include "platform/host/message_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A catalogue of `entries` in big-endian order, as a machine of that order writes it.
std::string bigEndianCatalogue(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Most significant byte first, whatever the machine running the test: 28 becomes 00 00 00 1C.
    auto word = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    // The header is seven words of 4 bytes, and each table row is a length and an offset, 8 bytes.
    // With two entries the originals' table is at 28, the translations' at 44 and the strings
    // start at 60.
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t at = translations + 8 * count;
    std::string tables, strings;
    for (const auto& entry : entries) {
        tables += word(static_cast<std::uint32_t>(entry.first.size())) + word(at);
        strings += entry.first + '\0';
        // The stored length leaves out the closing zero, but the offset must step over it: "Yes"
        // is written as length 3 and moves `at` by 4.
        at += static_cast<std::uint32_t>(entry.first.size() + 1);
    }
    for (const auto& entry : entries) {
        tables += word(static_cast<std::uint32_t>(entry.second.size())) + word(at);
        strings += entry.second + '\0';
        at += static_cast<std::uint32_t>(entry.second.size() + 1);
    }
    return word(0x950412de) + word(0) + word(count) + word(originals) + word(translations) + word(0) + word(0) +
           tables + strings;
}

TEST(MessageCatalogue, ReadsTheBuildsGermanMessages) {
    std::ifstream file(std::filesystem::path(VARNOK_BUILD_DIR) / "locale" / "de" / "LC_MESSAGES" / "varnok.mo",
                       std::ios::binary);
    ASSERT_TRUE(file) << "the build compiles po/de.po";
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto messages = platform::readMessageCatalogue(bytes);
    const auto found = messages.find("Press a key to close this window.");
    ASSERT_NE(found, messages.end());
    EXPECT_NE(found->second.find("Taste"), std::string::npos);
    EXPECT_EQ(messages.count(""), 0u) << "the header entry is no message";
    // Half a catalogue gives no messages at all, not those that lie before the cut.
    EXPECT_TRUE(platform::readMessageCatalogue(bytes.substr(0, bytes.size() / 2)).empty()) << "a cut catalogue";
}

TEST(MessageCatalogue, ReadsEitherByteOrderAndRefusesWhatIsNoCatalogue) {
    // Two entries go in and one comes out, since the header under the empty original is dropped.
    const auto messages = platform::readMessageCatalogue(bigEndianCatalogue({{"", "header"}, {"Yes", "Ja"}}));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.at("Yes"), "Ja");
    EXPECT_TRUE(platform::readMessageCatalogue("not a catalogue at all").empty());
    EXPECT_TRUE(platform::readMessageCatalogue("").empty());
}

} // namespace
