// What an end sends to give the terminal back, and the row it leaves the cursor on.
#include "platform/console/terminal_end.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/console/screen.h"
#include "platform/console/terminfo.h"

namespace {

using platform::TerminalEnd;

std::string endText(const TerminalEnd& end) {
    char bytes[platform::endBytesRoom];
    return std::string(bytes, platform::endBytes(end, bytes));
}

TEST(EndBytes, PlaceTheCursorPopTheKeyboardFlagsAndShowTheCursor) {
    const std::string reset = "\x1b[0m\x1b[?25h";
    struct Case {
        int row, column;
        std::string cursor;
    };
    // Every row and column where the count of digits changes (9, 10, 11; 19, 20) included.
    for (const auto& c : {Case{0, 1, ""}, Case{5, 1, "\x1b[5;1H"}, Case{9, 9, "\x1b[9;9H"}, Case{10, 10, "\x1b[10;10H"},
                          Case{11, 1, "\x1b[11;1H"}, Case{12, 80, "\x1b[12;80H"}, Case{19, 19, "\x1b[19;19H"},
                          Case{20, 20, "\x1b[20;20H"}, Case{25, 1, "\x1b[25;1H"}, Case{26, 1, "\x1b[25;1H\n"}})
        EXPECT_EQ(endText({c.row, c.column, false, {}}), c.cursor + reset) << c.row;
    EXPECT_EQ(endText({3, 1, true, {}}), "\x1b[3;1H" + std::string(platform::kittyPop) + reset);
    // The flags are popped on the screen they were pushed on: the alternate screen is left last.
    EXPECT_EQ(endText({26, 1, true, "\x1b[?1049l"}),
              "\x1b[25;1H\n" + std::string(platform::kittyPop) + reset + "\x1b[?1049l");
    // The longest end fits its room.
    const std::string longest(platform::longestAlternateString, 'l');
    EXPECT_EQ(endText({25, 80, true, longest}), "\x1b[25;80H" + std::string(platform::kittyPop) + reset + longest);
}

TEST(RowBelowPicture, BelowTheLowestRowThatShowsSomethingAndNeverAboveTheStartCursor) {
    struct Case {
        const char* what;
        bool cleared;   // the screen blanked first, in grey on black
        int writtenRow; // 0: nothing written
        unsigned char glyph;
        int background;
        std::optional<int> startRow;
        int row;
    };
    for (const Case& c :
         {Case{"nothing known", false, 0, 'x', 0, std::nullopt, 0}, Case{"only the start", false, 0, 'x', 0, 7, 7},
          Case{"the start lower", false, 3, 'x', 0, 10, 10}, Case{"the picture lower", false, 12, 'x', 0, 5, 13},
          Case{"the last row", false, 25, 'x', 0, std::nullopt, 26},
          // The rows a clear left blank are no picture: the shell's prompt takes
          // the row below the text, and nothing scrolls.
          Case{"cleared, the text on row 23", true, 23, 'x', 0, std::nullopt, 24},
          Case{"cleared, nothing shown", true, 0, 'x', 0, 3, 3},
          Case{"cleared, a blank on black", true, 20, ' ', 0, std::nullopt, 1},
          Case{"cleared, a blank on red", true, 20, ' ', 4, std::nullopt, 21},
          Case{"cleared, glyph 255 on black", true, 20, 0xFF, 0, std::nullopt, 1}}) {
        platform::Screen screen;
        if (c.cleared) screen.clear();
        if (c.writtenRow > 0) {
            screen.setColor(15, c.background);
            screen.moveCursor(c.writtenRow, 40);
            screen.putGlyph(c.glyph);
        }
        std::optional<platform::CursorPosition> start;
        if (c.startRow) start = platform::CursorPosition{*c.startRow, 1};
        EXPECT_EQ(platform::rowBelowPicture(screen, start), c.row) << c.what;
    }
}

} // namespace
