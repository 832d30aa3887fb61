// What an end sends to give the terminal back, and where it leaves the cursor. Pure and without
// allocation, so that a signal handler can build the bytes too.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/console/terminal.h"

namespace platform {

class Screen;

// The kitty keyboard flags pushed: disambiguate (1), alternate keys (4), all keys as escape
// codes (8, so that Shift, Ctrl or Alt alone are seen) and their text (16); every end pops them.
inline constexpr std::string_view kittyPush = "\x1b[>29u";
inline constexpr std::string_view kittyPop = "\x1b[<u";

// The room endBytes needs: the cursor's place, the flags popped, the reset, and the alternate
// screen left.
inline constexpr std::size_t endBytesRoom = 80;

// What an end undoes and where it leaves the cursor.
struct TerminalEnd {
    // Row 1-25 and its column; 26 for the start of the line below row 25, 0 for where it is.
    int row = 0;
    int column = 1;
    bool kittyPushed = false;
    // The alternate screen's leave string (at most longestAlternateString bytes); empty: none.
    std::string_view leaveAlternate;
};

// The bytes that give the terminal back: the cursor to the end's place, the keyboard flags
// popped, colours reset, the cursor shown, the alternate screen left. Returns their count.
std::size_t endBytes(const TerminalEnd& end, char (&out)[endBytesRoom]);

// The row an end leaves the cursor on: below the lowest row where the launcher's picture shows
// something (a glyph, or a background other than black; blank rows below it are free for the
// shell, so that the picture stays whole), and not above the row the cursor stood on at start
// (what the display had lies above it); 1 on a page blanked with nothing shown, 0 when nothing
// is known. 26, the line below row 25, only when row 25 shows something.
int rowBelowPicture(const Screen& screen, std::optional<CursorPosition> start);

} // namespace platform
