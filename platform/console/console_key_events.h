// The key events of a Windows console turned into PC key values: a pure function of the event's
// fields (no Windows header needed), so that its table is tested on every host.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/console/key_decoder.h"

namespace platform {

// One key event as the console reports it (KEY_EVENT_RECORD), in the launcher's own terms.
struct ConsoleKeyEvent {
    bool down = true;
    std::uint16_t virtualKey = 0; // the virtual-key code
    std::uint16_t scanCode = 0;   // the keyboard's scan code, as the PC's BIOS reports it
    char32_t character = 0;       // the UTF-16 unit the key types; 0 for none
    bool shift = false;
    bool ctrl = false;  // either Ctrl key
    bool alt = false;   // the left Alt key, or the right one where it is no AltGr
    bool altGr = false; // the right Alt key that types a character of the layout (Ctrl+Alt)
};

// The virtual-key codes the decision reads, named once.
namespace virtualKey {
inline constexpr std::uint16_t cancel = 0x03; // Ctrl+Break
inline constexpr std::uint16_t back = 0x08;
inline constexpr std::uint16_t tab = 0x09;
inline constexpr std::uint16_t enter = 0x0D;
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t space = 0x20;
inline constexpr std::uint16_t pageUp = 0x21;
inline constexpr std::uint16_t pageDown = 0x22;
inline constexpr std::uint16_t end = 0x23;
inline constexpr std::uint16_t home = 0x24;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t up = 0x26;
inline constexpr std::uint16_t right = 0x27;
inline constexpr std::uint16_t down = 0x28;
inline constexpr std::uint16_t insert = 0x2D;
inline constexpr std::uint16_t del = 0x2E;
inline constexpr std::uint16_t digit2 = 0x32;
inline constexpr std::uint16_t f1 = 0x70;
inline constexpr std::uint16_t f12 = 0x7B;
} // namespace virtualKey

// The key a press gives: nullopt for a release; a Key with an empty value for a press that has
// none (Shift, Ctrl or Alt alone, a character outside code page 437). Esc is known by its
// virtual-key code (some consoles give it no character), extended keys by theirs, with Alt
// before Ctrl before Shift as on the PC; Alt with a letter gives 0 and the key's scan code.
std::optional<Key> keyOfConsoleEvent(const ConsoleKeyEvent& event);

} // namespace platform
