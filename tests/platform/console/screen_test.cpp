// The screen model: fit rule, pending wrap, scrolling area, acting codes, colours.
#include "platform/console/screen.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using platform::Screen;

namespace {

// Where printLine leaves the cursor, and where its text started.
struct PrintCase {
    const char* name;
    int row, column;
    std::string text;
    int startRow, startColumn; // where the first character lands
    int endRow, endColumn;     // the cursor after the line end
    // How many scrolls the screen has counted since it was constructed, so a case that must not
    // scroll expects 0.
    std::uint64_t scrolls;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its output instead
// of a dump of the struct's bytes.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintLine : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintLine, PlacesTextAndCursor) {
    const auto& c = GetParam();
    Screen screen;
    screen.moveCursor(c.row, c.column);
    screen.printLine(c.text);
    // Empty text puts no character in any cell, so there is no start cell to compare. The cast
    // keeps codes above 127 from comparing as negative where char is signed.
    if (!c.text.empty()) {
        EXPECT_EQ(screen.cell(c.startRow, c.startColumn).character, static_cast<unsigned char>(c.text[0]));
    }
    EXPECT_EQ(screen.cursorRow(), c.endRow);
    EXPECT_EQ(screen.cursorColumn(), c.endColumn);
    EXPECT_EQ(screen.scrolls(), c.scrolls);
}

// From column 25 a row has 80 - 25 + 1 = 56 columns left: 56 characters stay on row 16, while 60
// move whole to row 17. Text of 81 characters fits on no row, so it starts in place, its last
// character lands on row 6 and the line end leads to row 7. Exactly 80 characters leave the wrap
// pending, and the line end uses it up: row 6, not 7. On row 24 the line end scrolls, so the text
// is then found on row 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLine,
    testing::Values(PrintCase{"Row23EndsOnRow24WithoutScrolling", 23, 1, "abc", 23, 1, 24, 1, 0},
                    PrintCase{"Row24Scrolls", 24, 1, "abc", 23, 1, 24, 1, 1},
                    PrintCase{"Row25ScrollsAndGoesToRow24", 25, 1, "abc", 25, 1, 24, 1, 1},
                    PrintCase{"TooLongForTheRestStartsOnTheNextRow", 16, 25, std::string(60, 'x'), 17, 1, 18, 1, 0},
                    PrintCase{"FiftySixFromColumn25EndsInColumn80", 16, 25, "y" + std::string(55, 'x'), 16, 25, 17, 1,
                              0},
                    PrintCase{"LongerThanARowFromColumn1Wraps", 5, 1, std::string(81, 'x'), 5, 1, 7, 1, 0},
                    PrintCase{"EightyFromColumn1MakesOneLineEnd", 5, 1, std::string(80, 'x'), 5, 1, 6, 1, 0},
                    PrintCase{"EmptyTextIsOnlyALineEnd", 5, 10, "", 5, 10, 6, 1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Screen, PendingWrapAfterColumn80) {
    Screen screen;
    // The two characters fill columns 79 and 80. The cursor must stay on row 3 with the wrap
    // pending, because moving on at once would make a full row followed by a line end skip a row.
    screen.moveCursor(3, 79);
    screen.write("ab");
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), Screen::pendingWrap);
    // At the pending wrap no columns are left: any text starts on the next row.
    screen.printLine("c");
    EXPECT_EQ(screen.cell(4, 1).character, 'c');
    EXPECT_EQ(screen.cursorRow(), 5);
}

TEST(Screen, ScrollingMovesRows1To24AndKeepsRow25) {
    Screen screen;
    screen.moveCursor(1, 1);
    screen.write("top");
    screen.moveCursor(2, 1);
    screen.write("second");
    screen.moveCursor(25, 1);
    screen.write("status");
    // The colours change only after the other rows are written, so attribute 0x1F (background 1,
    // foreground 15) on row 24 can come only from the scroll. The text "last" is printed on row 24
    // and carried up to row 23 by its own line end.
    screen.setColor(15, 1);
    screen.moveCursor(24, 1);
    screen.printLine("last");
    EXPECT_EQ(screen.rowText(1).substr(0, 6), "second");
    EXPECT_EQ(screen.rowText(23).substr(0, 4), "last");
    EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
    // The row brought in takes the current colours; row 25 stays.
    EXPECT_EQ(screen.cell(24, 1).attribute, 0x1F);
    EXPECT_EQ(screen.rowText(25).substr(0, 6), "status");
}

TEST(Screen, Code26PrintsTheArrowAndOnlyMovesOn) {
    Screen screen;
    screen.moveCursor(10, 5);
    // Code 26 lies among the control codes but is stored in the cell as a glyph, unlike the acting
    // codes below, which move the cursor or sound the bell.
    screen.write("\x1a");
    EXPECT_EQ(screen.cell(10, 5).character, 26);
    EXPECT_EQ(screen.cursorColumn(), 6);
    EXPECT_EQ(screen.cursorRow(), 10);
}

struct ActingCase {
    const char* name;
    int row, column;
    std::string text;
    int endRow, endColumn;
};

void PrintTo(const ActingCase& c, std::ostream* os) { *os << c.name; }

class ActingCode : public testing::TestWithParam<ActingCase> {};

TEST_P(ActingCode, MovesTheCursor) {
    const auto& c = GetParam();
    Screen screen;
    screen.moveCursor(c.row, c.column);
    screen.write(c.text);
    EXPECT_EQ(screen.cursorRow(), c.endRow);
    EXPECT_EQ(screen.cursorColumn(), c.endColumn);
}

// Tab stops are 8 columns apart: 1, 9, 17 and so on up to 73. From column 8 a tab moves one column
// to 9, and from 9, itself a stop, it goes on to 17. From 75 the next stop would be 81, which is
// the pending wrap and not a column of the row. The four arrow codes stop at the edges instead of
// wrapping or scrolling.
INSTANTIATE_TEST_SUITE_P(Cases, ActingCode,
                         testing::Values(ActingCase{"TabToNextStop", 3, 1, "\t", 3, 9},
                                         ActingCase{"TabAtLeastOneBlank", 3, 8, "\t", 3, 9},
                                         ActingCase{"TabFromAStop", 3, 9, "\t", 3, 17},
                                         ActingCase{"TabEndsAtPendingWrap", 3, 75, "\t", 3, 81},
                                         ActingCase{"LineFeedIsALineEnd", 3, 7, "\n", 4, 1},
                                         ActingCase{"CarriageReturnIsALineEnd", 3, 7, "\r", 4, 1},
                                         ActingCase{"Code11GoesHome", 9, 9, "\x0b", 1, 1},
                                         ActingCase{"RightStopsAt80", 3, 80, "\x1c", 3, 80},
                                         ActingCase{"LeftStopsAt1", 3, 1, "\x1d", 3, 1},
                                         ActingCase{"UpStopsAtRow1", 1, 4, "\x1e", 1, 4},
                                         ActingCase{"DownStaysInTheScrollingArea", 24, 4, "\x1f", 24, 4},
                                         ActingCase{"UpFromRow25EntersTheScrollingArea", 25, 4, "\x1e", 24, 4},
                                         ActingCase{"BellDoesNotMove", 3, 4, "\x07", 3, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Screen, BellSoundsAndPrintsNothing) {
    Screen screen;
    screen.moveCursor(3, 4);
    screen.write("\x07");
    EXPECT_EQ(screen.beeps(), 1u);
    // A cell counts as taken over until something is written to it, so this shows that the bell
    // left the cell under the cursor untouched.
    EXPECT_TRUE(screen.takenOver(3, 4));
}

TEST(Screen, FormFeedClearsOnlyTheScrollingArea) {
    Screen screen;
    screen.moveCursor(25, 1);
    screen.write("keep");
    screen.moveCursor(5, 1);
    screen.write("gone");
    // Set after both texts are written, so 0x4E (background 4, foreground 14) shows that the clear
    // fills with the current colours.
    screen.setColor(14, 4);
    screen.write("\x0c");
    EXPECT_EQ(screen.rowText(5), std::string(80, ' '));
    EXPECT_EQ(screen.cell(5, 1).attribute, 0x4E);
    EXPECT_EQ(screen.rowText(25).substr(0, 4), "keep");
    EXPECT_EQ(screen.cursorRow(), 1);
}

TEST(Screen, AttributeByteFoldsColours) {
    Screen screen;
    // Foreground 16-31 blinks; background 8-15 shows as 0-7.
    screen.setColor(20, 12);
    EXPECT_EQ(screen.attribute(), 0x80 | 0x40 | 0x04);
    // The blink bit must go again when the new foreground is below 16.
    screen.setColor(15, 0);
    EXPECT_EQ(screen.attribute(), 0x0F);
}

TEST(Screen, StartsTakenOverAndClearWritesEveryCell) {
    Screen screen;
    EXPECT_TRUE(screen.takenOver(1, 1));
    EXPECT_EQ(screen.cell(1, 1), (platform::Cell{' ', 0x07}));
    EXPECT_FALSE(screen.cursorVisible());
    screen.setColor(15, 1);
    // Start away from the top left corner, so that the cursor checks below prove that clear()
    // moves it home.
    screen.moveCursor(7, 7);
    screen.clear();
    EXPECT_FALSE(screen.takenOver(25, 80));
    EXPECT_EQ(screen.cell(25, 80).attribute, 0x1F);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.foreground(), 15);
}

TEST(Screen, TeletypeKeepsTheCellColoursAndActsOnCrLf) {
    Screen screen;
    screen.setColor(12, 0);
    screen.moveCursor(3, 1);
    screen.write("abcdef");
    // These colours would give 0x1E. The cell must keep the 0x0C of the first write, since
    // writeTeletype replaces characters only.
    screen.setColor(14, 1);
    screen.moveCursor(3, 3);
    // Here the carriage return and line feed together move down one row. In write() a carriage
    // return is a line end by itself; if it were one here too, Z would land on row 5.
    screen.writeTeletype("XY\r\nZ");
    EXPECT_EQ(screen.rowText(3).substr(0, 6), "abXYef");
    EXPECT_EQ(screen.cell(3, 3).attribute, 0x0C);
    EXPECT_EQ(screen.cell(4, 1).character, 'Z');
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

} // namespace
