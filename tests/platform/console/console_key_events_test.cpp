// The Windows console's key events and a terminal's bytes give the same PC key values: one table
// of keys, each as xterm sends it and as the console reports it.
#include "platform/console/console_key_events.h"

#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using platform::ConsoleKeyEvent;
namespace vk = platform::virtualKey;

// The value of an extended key is a zero byte followed by a code, so ext(72) is the two bytes 0
// and 72. The braces build the string from its characters, whereas a C string literal would end at
// the zero. The cast is needed because braces refuse to narrow an int to char.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// One row serves both tests: GiveThePcKeyValue translates the event, AsTheTerminalsBytesDo decodes
// terminalBytes, and both compare with the same value. An empty value stands for a press that has
// no key value, not for a missing press.
struct KeyCase {
    const char* name;
    std::string terminalBytes; // empty: no terminal sends it so
    ConsoleKeyEvent event;
    std::string value;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages
// instead of dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Makes a key-down event whose modifiers keep their defaults. The character stays 0 for keys that
// type nothing, such as the arrows.
ConsoleKeyEvent press(std::uint16_t virtualKey, std::uint16_t scanCode, char32_t character = 0) {
    return {true, virtualKey, scanCode, character};
}
// The event comes in by value, so the caller's copy is untouched. All three flags are overwritten,
// and altGr is left as it was.
ConsoleKeyEvent with(ConsoleKeyEvent event, bool shift, bool ctrl, bool alt) {
    event.shift = shift;
    event.ctrl = ctrl;
    event.alt = alt;
    return event;
}

// clang-format off
const KeyCase cases[] = {
    {"letter", "a", press('A', 0x1e, 'a'), "a"},
    {"capital", "A", with(press('A', 0x1e, 'A'), true, false, false), "A"},
    {"umlaut", "\xc3\xbc", press(0xBA, 0x1a, U'\u00fc'), "\x81"},
    {"enter", "\r", press(vk::enter, 0x1c, '\r'), "\r"},
    {"backspace", "\x7f", press(vk::back, 0x0e, 8), "\x08"},
    {"tab", "\t", press(vk::tab, 0x0f, '\t'), "\t"},
    {"shift tab", "\x1b[Z", with(press(vk::tab, 0x0f, '\t'), true, false, false), ext(15)},
    {"esc, with the character Windows gives", "", press(vk::escape, 0x01, 27), "\x1b"},
    {"esc, with none as Wine gives it", "", press(vk::escape, 0x01, 0), "\x1b"},
    {"ctrl c", "\x03", with(press('C', 0x2e, 3), false, true, false), "\x03"},
    {"ctrl break", "", with(press(vk::cancel, 0x46, 0), false, true, false), ext(0)},
    {"ctrl space", std::string("\0", 1), with(press(vk::space, 0x39, ' '), false, true, false), ext(3)},
    {"up", "\x1b[A", press(vk::up, 0x48), ext(72)},
    {"down", "\x1b[B", press(vk::down, 0x50), ext(80)},
    {"left", "\x1b[D", press(vk::left, 0x4b), ext(75)},
    {"right", "\x1b[C", press(vk::right, 0x4d), ext(77)},
    {"home", "\x1b[H", press(vk::home, 0x47), ext(71)},
    {"end", "\x1b[F", press(vk::end, 0x4f), ext(79)},
    {"page up", "\x1b[5~", press(vk::pageUp, 0x49), ext(73)},
    {"page down", "\x1b[6~", press(vk::pageDown, 0x51), ext(81)},
    {"insert", "\x1b[2~", press(vk::insert, 0x52), ext(82)},
    {"delete", "\x1b[3~", press(vk::del, 0x53), ext(83)},
    {"ctrl left", "\x1b[1;5D", with(press(vk::left, 0x4b), false, true, false), ext(115)},
    {"ctrl right", "\x1b[1;5C", with(press(vk::right, 0x4d), false, true, false), ext(116)},
    {"ctrl end", "\x1b[1;5F", with(press(vk::end, 0x4f), false, true, false), ext(117)},
    {"alt up", "\x1b[1;3A", with(press(vk::up, 0x48), false, false, true), ext(152)},
    {"f1", "\x1bOP", press(vk::f1, 0x3b), ext(59)},
    {"shift f1", "\x1b[1;2P", with(press(vk::f1, 0x3b), true, false, false), ext(84)},
    {"ctrl f5", "\x1b[15;5~", with(press(vk::f1 + 4, 0x3f), false, true, false), ext(98)},
    {"alt f10", "\x1b[21;3~", with(press(vk::f1 + 9, 0x44), false, false, true), ext(113)},
    {"f12", "\x1b[24~", press(vk::f12, 0x58), ext(134)},
    {"alt x", "\x1bx", with(press('X', 0x2d, 'x'), false, false, true), ext(0x2d)},
    {"alt 1", "\x1b" "1", with(press('1', 0x02, '1'), false, false, true), ext(120)},
    {"alt enter", "\x1b\r", with(press(vk::enter, 0x1c, '\r'), false, false, true), ext(28)},
    {"shift alone: a press without a key value", "", with(press(0x10, 0x2a), true, false, false), ""},
    {"a character outside code page 437", "\xe2\x82\xac", press(0x45, 0x12, U'\u20ac'), ""},
};
// clang-format on

class ConsoleKeys : public testing::TestWithParam<KeyCase> {};

// A press always has to yield a key, even Shift alone, whose value is empty. The ASSERT stops the
// test before an empty optional is read.
TEST_P(ConsoleKeys, GiveThePcKeyValue) {
    const auto key = platform::keyOfConsoleEvent(GetParam().event);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->value, GetParam().value);
}

TEST_P(ConsoleKeys, AsTheTerminalsBytesDo) {
    const auto& bytes = GetParam().terminalBytes;
    // Both fields empty is asked first, because the second test would also match such a row and
    // give the wrong reason. The row for U+20AC has bytes but no value, so it is not skipped and
    // must decode to one key with an empty value.
    if (bytes.empty() && GetParam().value.empty()) GTEST_SKIP() << "a terminal sends nothing for it";
    if (bytes.empty()) GTEST_SKIP() << "a terminal sends this key otherwise (a lone Esc, a signal)";
    platform::KeyDecoder decoder;
    decoder.feed(bytes, platform::Monotonic{0});
    // The bytes arrive at time 0 and are asked for at twice the escape wait, so whatever the
    // decoder still held back is decided by then.
    const auto events = decoder.take(platform::KeyDecoder::escapeWait * 2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<platform::Key>(events[0]).value, GetParam().value);
}

// The rows' names hold spaces and commas, which test names may not, so the tests are numbered and
// PrintTo supplies the readable name.
INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeys, testing::ValuesIn(cases));

// A release gives no key at all, unlike the press of Shift alone, which gives a key with an empty
// value.
TEST(ConsoleKeyEvents, AReleaseIsNoKeyAndAltGrTypesItsCharacter) {
    ConsoleKeyEvent release = press('A', 0x1e, 'a');
    release.down = false;
    EXPECT_FALSE(platform::keyOfConsoleEvent(release).has_value());
    // AltGr+Q on a German keyboard types "@": a character, not Alt+Q.
    ConsoleKeyEvent at = press('Q', 0x10, '@');
    // The flag must make the character win: the "alt x" row shows that Alt instead gives a zero
    // byte and the scan code.
    at.altGr = true;
    EXPECT_EQ(platform::keyOfConsoleEvent(at)->value, "@");
}

} // namespace
