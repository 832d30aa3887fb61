// The PC's 80x25 colour text screen as a plain model: cells, cursor, colours and scrolling.
// It knows nothing of terminals; a back end shows it (see screen_renderer.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// One character cell: a code page 437 code and the attribute byte (bits 0-3 foreground,
// bits 4-6 background, bit 7 blink).
struct Cell {
    unsigned char character;
    unsigned char attribute;
    bool operator==(const Cell&) const = default;
};

class Screen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    // The last row that scrolls; row 25 below it never does.
    static constexpr int scrollingRows = 24;
    // The column of the pending wrap: the cursor after the 80th character of a row.
    static constexpr int pendingWrap = 81;

    // The display as found: every cell still shows what it had (takenOver), cursor at 1,1,
    // colours 7 on 0, text cursor hidden.
    Screen();

    // The cell at row 1-25, column 1-80. A taken-over cell reads as a blank in 7 on 0.
    Cell cell(int row, int column) const;
    // Whether the cell still shows what the display had at start (nothing has written it).
    bool takenOver(int row, int column) const;
    // The 80 character codes of a row.
    std::string rowText(int row) const;
    // Whether every cell of the row (1-25), and whether it was taken over, is as in `other`.
    bool sameRow(const Screen& other, int row) const;

    int cursorRow() const { return row_; }
    // 1-80, or 81 at the pending wrap.
    int cursorColumn() const { return column_; }
    bool cursorShown() const { return cursorShown_; }
    // Whether the text cursor is visible: cursorShown, or while a line is typed.
    bool cursorVisible() const { return cursorShown_ || editing_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    // The attribute byte that the current colours give.
    unsigned char attribute() const;
    bool graphicsMode() const { return graphics_; }
    // How often the scrolling area has moved up by one row, and how often the beep sounded.
    std::uint64_t scrolls() const { return scrolls_; }
    std::uint64_t beeps() const { return beeps_; }
    // How often the whole screen was blanked (clear and the mode switch).
    std::uint64_t clears() const { return clears_; }

    // The caller checks the ranges: foreground 0-31, background 0-15, row 1-25, column 1-80
    // (81 is accepted as the pending wrap).
    void setColor(int foreground, int background);
    void moveCursor(int row, int column);
    void setCursorShown(bool shown) { cursorShown_ = shown; }
    void setEditing(bool editing) { editing_ = editing; }

    // All 25 rows blank in the current colours; cursor to 1,1.
    void clear();
    // The mode switch: blanks in 7 on 0, cursor 1,1, colours 7 on 0, in text or graphics mode.
    void switchMode(bool graphics);

    // The whole of printing a line: fit rule, the text with its acting codes, the line end.
    void printLine(std::string_view text);
    // Each byte in turn, with the acting codes, no fit rule and no line end.
    void write(std::string_view text);
    // One byte as printing writes it (acting codes act).
    void writeByte(unsigned char code);
    // The glyph of the code at the cursor in the current colours, the cursor one column on.
    void putGlyph(unsigned char code);
    // To column 1 of the next row; from row 24 or 25 the scrolling area moves up.
    void lineEnd();
    // Text as the standard output writes it: CR and LF act, characters keep the attribute of
    // the cell they land on.
    void writeTeletype(std::string_view text);
    void beep() { ++beeps_; }

private:
    void scrollUp();
    void setCell(int row, int column, Cell cell);

    std::array<Cell, rows * columns> cells_{};
    std::array<bool, rows * columns> takenOver_{};
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    bool cursorShown_ = false;
    bool editing_ = false;
    bool graphics_ = false;
    std::uint64_t scrolls_ = 0;
    std::uint64_t beeps_ = 0;
    std::uint64_t clears_ = 0;
};

} // namespace platform
