// Outside text on its way to the terminal.
#include "launcher/shown_safely.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(ShownSafely, ControlBytesAndBytesOfNoCharacterAreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/p/Spiele", "/home/p/Spiele"},
        {"Grüße → 🎮", "Grüße → 🎮"},
        {"C:\\VARNOK", "C:\\VARNOK"},
        {"xterm\x1b]0;owned\x07", "xterm\\x1B]0;owned\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\nnew\rline\x7f", "tab\\x09here\\x0Anew\\x0Dline\\x7F"},
        {"\xC2\x9B"
         "6n",
         "\\xC2\\x9B6n"}, // CSI as a UTF-8 C1 control
        {"\x9B"
         "6n",
         "\\x9B6n"},                        // CSI as an 8-bit byte
        {"\xC2\xA0", "\xC2\xA0"},           // no-break space, the first character after C1
        {"cut \xE2\x86", "cut \\xE2\\x86"}, // a character cut short
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(launcher::shownSafely(text), shown) << text;
}

} // namespace
