// The screen of an 80x25 terminal as a real terminal emulator (libvterm) keeps it: bytes in,
// cells, colours and cursor out, and the answers a terminal sends back. No I/O: the sessions of
// the test support (vterm_session.h, tmux_session.h) and the benchmarks feed it.
//
// Colours: palette entries 0..15 are xterm's defaults (users re-theme these, so compare
// fgIndex/bgIndex for them), 16..255 xterm's 256-colour cube and greys, default colours
// light grey (E5E5E5) on black, flagged by fgDefault/bgDefault.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& rgb); // "#AA5500"

// A screen position, 1-based as in CSI row;col H.
struct Position {
    int row = 1;
    int col = 1;
    friend bool operator==(const Position&, const Position&) = default;
};
std::ostream& operator<<(std::ostream& out, const Position& position);

// One character cell as the terminal shows it.
struct Cell {
    std::string text = " ";     // the character (with any combining marks) as UTF-8; a blank
                                // cell is " ", the right half of a double-width character ""
    char32_t ch = U' ';         // the first code point (U' ' blank, 0 right half)
    int width = 1;              // 1, 2 for a double-width character, 0 for its right half
    Rgb fg;                     // colours as RGB, the default colours resolved; as sent,
    Rgb bg;                     // so `reverse` does not swap them
    std::optional<int> fgIndex; // palette index, when the colour was sent as one (SGR 30-37,
    std::optional<int> bgIndex; // 90-97, 38;5;n and the background forms)
    bool fgDefault = true;      // no colour sent (or SGR 39 / 49)
    bool bgDefault = true;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};
std::ostream& operator<<(std::ostream& out, const Cell& cell);

// The libvterm emulator of an 80x25 terminal, without I/O: bytes in, cells and cursor out.
// Movable; rows 1..25 and columns 1..80 (others throw std::out_of_range).
class VtermScreen {
public:
    VtermScreen();
    ~VtermScreen();
    VtermScreen(VtermScreen&&) noexcept;
    VtermScreen& operator=(VtermScreen&&) noexcept;
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Interprets bytes the program wrote.
    void write(std::string_view bytes);
    // Encodes a key or a character as an xterm-like terminal sends it (in the modes the program
    // set, e.g. application cursor keys); the bytes join the answers.
    void encodeKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void encodeChar(char32_t ch, VTermModifier modifiers = VTERM_MOD_NONE);
    // The bytes the terminal sent back since the last call (query answers, encoded keys).
    std::string takeAnswers();

    Cell cell(int row, int col) const;
    // The row's characters, trailing blanks removed.
    std::string rowText(int row) const;
    // `count` cells from (row, col) on, blanks kept.
    std::string text(int row, int col, int count) const;
    // All rows as rowText, joined by '\n'.
    std::string screenText() const;
    // Whether `needle` appears within a row (or across rows when it holds '\n').
    bool contains(std::string_view needle) const;
    // The screen with row numbers and the cursor, for failure messages.
    std::string dump() const;

    Position cursor() const;
    bool cursorVisible() const;
    int bellCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace testing_support
