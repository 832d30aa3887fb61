// The PC's text screen model: printing with the fit rule, the pending wrap and the scrolling area.
#include "platform/console/screen.h"

#include <cstring>

namespace platform {
namespace {

constexpr Cell blankCell{' ', 0x07};
static_assert(sizeof(Cell) == 2, "rows are compared as memory");

std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>((row - 1) * Screen::columns + (column - 1));
}

} // namespace

Screen::Screen() {
    cells_.fill(blankCell);
    takenOver_.fill(true);
}

Cell Screen::cell(int row, int column) const { return cells_[indexOf(row, column)]; }

bool Screen::takenOver(int row, int column) const { return takenOver_[indexOf(row, column)]; }

std::string Screen::rowText(int row) const {
    std::string text;
    text.reserve(columns);
    for (int column = 1; column <= columns; ++column) text += static_cast<char>(cell(row, column).character);
    return text;
}

unsigned char Screen::attribute() const {
    // The PC keeps foreground mod 16, background mod 8 and the blink bit for foreground 16-31.
    const int blink = foreground_ >= 16 ? 0x80 : 0;
    return static_cast<unsigned char>(blink | ((background_ % 8) << 4) | (foreground_ % 16));
}

void Screen::setColor(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
}

void Screen::moveCursor(int row, int column) {
    row_ = row;
    column_ = column;
}

void Screen::setCell(int row, int column, Cell cell) {
    cells_[indexOf(row, column)] = cell;
    takenOver_[indexOf(row, column)] = false;
}

bool Screen::sameRow(const Screen& other, int row) const {
    // Cells are two bytes without padding: compared as memory, a row is a few instructions.
    const std::size_t first = indexOf(row, 1);
    return std::memcmp(&cells_[first], &other.cells_[first], columns * sizeof(Cell)) == 0 &&
           std::memcmp(&takenOver_[first], &other.takenOver_[first], columns * sizeof(bool)) == 0;
}

void Screen::clear() {
    const Cell blank{' ', attribute()};
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) setCell(row, column, blank);
    moveCursor(1, 1);
    ++clears_;
}

void Screen::switchMode(bool graphics) {
    graphics_ = graphics;
    setColor(7, 0);
    clear();
}

void Screen::scrollUp() {
    // Only the scrolling area moves; row 25 stays where it is.
    for (int row = 1; row < scrollingRows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            cells_[indexOf(row, column)] = cells_[indexOf(row + 1, column)];
            takenOver_[indexOf(row, column)] = takenOver_[indexOf(row + 1, column)];
        }
    }
    const Cell blank{' ', attribute()};
    for (int column = 1; column <= columns; ++column) setCell(scrollingRows, column, blank);
    ++scrolls_;
}

void Screen::lineEnd() {
    if (row_ >= scrollingRows) {
        scrollUp();
        row_ = scrollingRows;
    } else {
        ++row_;
    }
    column_ = 1;
}

void Screen::putGlyph(unsigned char code) {
    if (column_ == pendingWrap) lineEnd();
    setCell(row_, column_, Cell{code, attribute()});
    ++column_;
}

void Screen::writeByte(unsigned char code) {
    switch (code) {
    case 7: beep(); break;
    case 9:
        // Blanks up to the next tab stop (columns 9, 17, 25, ...), at least one.
        do {
            putGlyph(' ');
        } while ((column_ - 1) % 8 != 0);
        break;
    case 10:
    case 13: lineEnd(); break;
    case 11: moveCursor(1, 1); break;
    case 12: {
        const Cell blank{' ', attribute()};
        for (int row = 1; row <= scrollingRows; ++row)
            for (int column = 1; column <= columns; ++column) setCell(row, column, blank);
        moveCursor(1, 1);
        break;
    }
    case 28:
        if (column_ < columns) ++column_;
        break;
    case 29:
        if (column_ > columns) column_ = columns;
        if (column_ > 1) --column_;
        break;
    case 30:
        if (row_ > scrollingRows)
            row_ = scrollingRows;
        else if (row_ > 1)
            --row_;
        break;
    case 31:
        if (row_ < scrollingRows) ++row_;
        break;
    default: putGlyph(code); break;
    }
}

void Screen::write(std::string_view text) {
    for (char c : text) writeByte(static_cast<unsigned char>(c));
}

void Screen::printLine(std::string_view text) {
    // Fit rule: a text that does not fit in the rest of the row starts on the next one.
    const auto left = static_cast<std::size_t>(columns - column_ + 1);
    if (column_ != 1 && text.size() > left) lineEnd();
    write(text);
    lineEnd();
}

void Screen::writeTeletype(std::string_view text) {
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        switch (code) {
        case 7: beep(); break;
        case 8:
            if (column_ > columns) column_ = columns;
            if (column_ > 1) --column_;
            break;
        case 10: {
            const int column = column_;
            lineEnd();
            column_ = column;
            break;
        }
        case 13: column_ = 1; break;
        default: {
            if (column_ == pendingWrap) lineEnd();
            // The standard output writes the character only; the cell keeps its colours.
            const auto attribute = cell(row_, column_).attribute;
            setCell(row_, column_, Cell{code, attribute});
            ++column_;
            break;
        }
        }
    }
}

} // namespace platform
