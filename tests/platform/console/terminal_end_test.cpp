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

TEST(RowBelowPicture, BelowTheLowestRowWrittenAndNeverAboveTheStartCursor) {
    struct Case {
        const char* what;
        int writtenRow; // 0: nothing written
        std::optional<int> startRow;
        int row;
    };
    for (const Case& c : {Case{"nothing known", 0, std::nullopt, 0}, Case{"only the start", 0, 7, 7},
                          Case{"the start lower", 3, 10, 10}, Case{"the picture lower", 12, 5, 13},
                          Case{"the last row", 25, std::nullopt, 26}}) {
        platform::Screen screen;
        if (c.writtenRow > 0) {
            screen.moveCursor(c.writtenRow, 40);
            screen.putGlyph('x');
        }
        std::optional<platform::CursorPosition> start;
        if (c.startRow) start = platform::CursorPosition{*c.startRow, 1};
        EXPECT_EQ(platform::rowBelowPicture(screen, start), c.row) << c.what;
    }
}

} // namespace
