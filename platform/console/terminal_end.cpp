// The end bytes and the end row.
#include "platform/console/terminal_end.h"

#include <algorithm>

#include "platform/console/screen.h"
#include "platform/console/terminfo.h"

namespace platform {
namespace {

constexpr std::string_view resetSequence = "\x1b[0m\x1b[?25h";

// The background bits of an attribute byte; 0 is the page's black.
constexpr unsigned char backgroundBits = 0x70;

// Whether the launcher's cell shows something: a glyph (code page 437's 0 and 255 are blanks too),
// or a background other than the page's black. A blank the launcher wrote on black looks like
// the end of the picture, and the shell may take its row.
bool showsSomething(const Screen& screen, int row, int column) {
    if (screen.takenOver(row, column)) return false;
    const Cell cell = screen.cell(row, column);
    const bool blank = cell.character == ' ' || cell.character == 0 || cell.character == 0xFF;
    return !blank || (cell.attribute & backgroundBits) != 0;
}

} // namespace

std::size_t endBytes(const TerminalEnd& end, char (&out)[endBytesRoom]) {
    std::size_t n = 0;
    auto add = [&](std::string_view bytes) {
        for (char c : bytes) out[n++] = c;
    };
    auto addNumber = [&](int number) {
        if (number >= 10) out[n++] = static_cast<char>('0' + number / 10);
        out[n++] = static_cast<char>('0' + number % 10);
    };
    if (end.row >= 1 && end.row <= Screen::rows) {
        add("\x1b[");
        addNumber(end.row);
        add(";");
        addNumber(end.column);
        add("H");
    } else if (end.row > Screen::rows) {
        // Below the last row: a line feed there scrolls a terminal of 25 rows and moves down in
        // a taller one.
        add("\x1b[25;1H\n");
    }
    if (end.kittyPushed) add(kittyPop);
    add(resetSequence);
    // Last: the keyboard flags belong to the screen they were pushed on.
    if (end.leaveAlternate.size() <= longestAlternateString) add(end.leaveAlternate);
    return n;
}

int rowBelowPicture(const Screen& screen, std::optional<CursorPosition> start) {
    int lowest = 0;
    for (int row = Screen::rows; row >= 1 && lowest == 0; --row)
        for (int column = 1; column <= Screen::columns; ++column)
            if (showsSomething(screen, row, column)) {
                lowest = row;
                break;
            }
    if (lowest == 0) {
        // A page the launcher blanked and wrote nothing on: its top row.
        bool drawn = false;
        for (int row = 1; row <= Screen::rows && !drawn; ++row)
            for (int column = 1; column <= Screen::columns && !drawn; ++column) drawn = !screen.takenOver(row, column);
        return start ? start->row : (drawn ? 1 : 0);
    }
    return std::max(lowest + 1, start ? start->row : 0);
}

} // namespace platform
