// The console's key events to PC key values, by one table of the keys without a character.
#include "platform/console/console_key_events.h"

#include <array>
#include <string>

#include "platform/console/key_values.h"
#include "platform/host/cp437.h"

namespace platform {
namespace {

// The PC scan codes of a key alone, with Shift, with Ctrl and with Alt (the enhanced keyboard).
struct ExtendedCodes {
    std::uint16_t virtualKey;
    int plain, shift, ctrl, alt;
};
// clang-format off
constexpr std::array<ExtendedCodes, 22> extendedKeys{{
    {virtualKey::up, 72, 72, 141, 152},        {virtualKey::down, 80, 80, 145, 160},
    {virtualKey::left, 75, 75, 115, 155},      {virtualKey::right, 77, 77, 116, 157},
    {virtualKey::home, 71, 71, 119, 151},      {virtualKey::end, 79, 79, 117, 159},
    {virtualKey::pageUp, 73, 73, 132, 153},    {virtualKey::pageDown, 81, 81, 118, 161},
    {virtualKey::insert, 82, 82, 146, 162},    {virtualKey::del, 83, 83, 147, 163},
    {virtualKey::f1, 59, 84, 94, 104},         {virtualKey::f1 + 1, 60, 85, 95, 105},
    {virtualKey::f1 + 2, 61, 86, 96, 106},     {virtualKey::f1 + 3, 62, 87, 97, 107},
    {virtualKey::f1 + 4, 63, 88, 98, 108},     {virtualKey::f1 + 5, 64, 89, 99, 109},
    {virtualKey::f1 + 6, 65, 90, 100, 110},    {virtualKey::f1 + 7, 66, 91, 101, 111},
    {virtualKey::f1 + 8, 67, 92, 102, 112},    {virtualKey::f1 + 9, 68, 93, 103, 113},
    {virtualKey::f1 + 10, 133, 135, 137, 139}, {virtualKey::f12, 134, 136, 138, 140},
}};
// clang-format on

std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

Key keyOf(std::string value) { return Key{std::move(value), {}}; }

// Alt with a key that types a character: the PC gives 0 and a code of the key.
std::optional<std::string> altValue(const ConsoleKeyEvent& event) {
    char32_t ch = event.character;
    if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
    // A letter's code is the key's own scan code, which the event brings.
    if (ch >= 'a' && ch <= 'z' && event.scanCode != 0) return extended(event.scanCode);
    if (ch >= '1' && ch <= '9') return extended(120 + static_cast<int>(ch - '1'));
    if (ch == '0') return extended(129);
    if (ch == '-') return extended(130);
    if (ch == '=') return extended(131);
    if (event.virtualKey == virtualKey::back) return extended(scanCode::altBackspace);
    if (event.virtualKey == virtualKey::enter) return extended(scanCode::altEnter);
    if (event.virtualKey == virtualKey::tab) return extended(static_cast<unsigned char>(scanCode::altTab));
    return std::nullopt;
}

} // namespace

std::optional<Key> keyOfConsoleEvent(const ConsoleKeyEvent& event) {
    if (!event.down) return std::nullopt;
    const std::uint16_t vk = event.virtualKey;
    for (const auto& k : extendedKeys) {
        if (k.virtualKey != vk) continue;
        if (event.alt) return keyOf(extended(k.alt));
        if (event.ctrl) return keyOf(extended(k.ctrl));
        if (event.shift) return keyOf(extended(k.shift));
        return keyOf(extended(k.plain));
    }
    if (vk == virtualKey::cancel) return keyOf(std::string(keys::ctrlBreak));
    if (vk == virtualKey::escape) return keyOf(std::string(keys::esc));
    if (vk == virtualKey::tab && event.shift && !event.alt) return keyOf(extended(scanCode::shiftTab));
    if (event.alt && !event.altGr) {
        if (const auto value = altValue(event)) return keyOf(*value);
    }
    if (event.ctrl && !event.alt && (vk == virtualKey::space || vk == virtualKey::digit2))
        return keyOf(extended(scanCode::ctrlSpace));
    if (vk == virtualKey::back) return keyOf(std::string(keys::backspace));
    if (vk == virtualKey::enter) return keyOf(std::string(keys::enter));
    if (event.character == 0) return keyOf({});
    // Characters the code page lacks are presses without a key value.
    const auto code = unicodeToCp437(event.character);
    return keyOf(code ? std::string(1, static_cast<char>(*code)) : std::string{});
}

} // namespace platform
