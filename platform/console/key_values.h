// The PC's key values, named once: a key with a character gives that code page 437 character
// (the control keys their control code), an extended key gives character 0 and its scan code.
// The console's key queue, the line editor and the menus speak in these values.
#pragma once

#include <array>
#include <string_view>

namespace platform {

// The scan codes that follow character 0 (the PC's enhanced keyboard).
namespace scanCode {
inline constexpr char ctrlBreak = 0;
inline constexpr char ctrlSpace = 3; // Ctrl+Space, Ctrl+@ and Ctrl+2
inline constexpr char altBackspace = 14;
inline constexpr char shiftTab = 15;
inline constexpr char altEnter = 28;
inline constexpr char home = 71;
inline constexpr char up = 72;
inline constexpr char pageUp = 73;
inline constexpr char left = 75;
inline constexpr char right = 77;
inline constexpr char end = 79;
inline constexpr char down = 80;
inline constexpr char pageDown = 81;
inline constexpr char insert = 82;
inline constexpr char del = 83;
inline constexpr char ctrlLeft = 115;
inline constexpr char ctrlRight = 116;
inline constexpr char ctrlEnd = 117;
inline constexpr char altTab = static_cast<char>(165);
} // namespace scanCode

namespace detail {
// The two bytes of an extended key's value, kept where a string_view can point.
template <char scan>
inline constexpr std::array<char, 2> extendedValue{'\0', scan};
} // namespace detail

// The key value of the extended key with this scan code.
template <char scan>
inline constexpr std::string_view extendedKey{detail::extendedValue<scan>.data(), 2};

// Key values.
namespace keys {
inline constexpr std::string_view ctrlB = "\x02";
inline constexpr std::string_view ctrlC = "\x03";
inline constexpr std::string_view ctrlE = "\x05";
inline constexpr std::string_view ctrlF = "\x06";
inline constexpr std::string_view backspace = "\x08";
inline constexpr std::string_view tab = "\x09";
inline constexpr std::string_view ctrlK = "\x0b";
inline constexpr std::string_view enter = "\x0d";
inline constexpr std::string_view ctrlN = "\x0e";
inline constexpr std::string_view ctrlR = "\x12";
inline constexpr std::string_view ctrlU = "\x15";
inline constexpr std::string_view ctrlZ = "\x1a";
inline constexpr std::string_view esc = "\x1b";
inline constexpr std::string_view ctrlBreak = extendedKey<scanCode::ctrlBreak>;
inline constexpr std::string_view home = extendedKey<scanCode::home>;
inline constexpr std::string_view up = extendedKey<scanCode::up>;
inline constexpr std::string_view left = extendedKey<scanCode::left>;
inline constexpr std::string_view right = extendedKey<scanCode::right>;
inline constexpr std::string_view end = extendedKey<scanCode::end>;
inline constexpr std::string_view down = extendedKey<scanCode::down>;
inline constexpr std::string_view insert = extendedKey<scanCode::insert>;
inline constexpr std::string_view del = extendedKey<scanCode::del>;
inline constexpr std::string_view ctrlLeft = extendedKey<scanCode::ctrlLeft>;
inline constexpr std::string_view ctrlRight = extendedKey<scanCode::ctrlRight>;
inline constexpr std::string_view ctrlEnd = extendedKey<scanCode::ctrlEnd>;
} // namespace keys

} // namespace platform
