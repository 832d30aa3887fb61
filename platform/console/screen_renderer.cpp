// The screen model on an ANSI terminal: a diff against what was sent, colours as the VGA shows
// them, code page 437 as UTF-8.
#include "platform/console/screen_renderer.h"

#include <algorithm>

#include "platform/host/cp437.h"

namespace platform {
namespace {

struct Rgb {
    int r, g, b;
};

// The VGA text mode palette, PC colour order.
constexpr Rgb vgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// The nearest entries of the xterm 256-colour cube and grey ramp (16-255: users re-theme 0-15).
constexpr int palette256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// The PC's colour order is not the ANSI one: PC blue 1 is ANSI 4, PC red 4 is ANSI 1.
constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>((row - 1) * Screen::columns + (column - 1));
}

std::string position(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

std::string rgb(int layer, const Rgb& c) {
    return ";" + std::to_string(layer) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
           std::to_string(c.b);
}

} // namespace

std::string attributeSequence(unsigned char attribute, ColourDepth depth) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    std::string s = "\x1b[0";
    if (attribute & 0x80) s += ";5";
    switch (depth) {
    case ColourDepth::trueColour: s += rgb(38, vgaPalette[fg]) + rgb(48, vgaPalette[bg]); break;
    case ColourDepth::palette256:
        s += ";38;5;" + std::to_string(palette256[fg]) + ";48;5;" + std::to_string(palette256[bg]);
        break;
    case ColourDepth::sixteen:
        s += ";" + std::to_string((fg < 8 ? 30 : 90) + ansiOrder[fg % 8]);
        s += ";" + std::to_string(40 + ansiOrder[bg]);
        break;
    case ColourDepth::eight:
        // With eight colours the bright half is the bold one.
        s += std::string(fg < 8 ? "" : ";1") + ";" + std::to_string(30 + ansiOrder[fg % 8]);
        s += ";" + std::to_string(40 + ansiOrder[bg]);
        break;
    }
    return s + "m";
}

std::string blankWindow(int rows, int columns, ColourDepth depth, bool eraseFillsBackground) {
    // The erase also ends what the terminal keeps of the rows (lines it joined when the window
    // was narrower), which blanks written over them would leave.
    std::string out = attributeSequence(pageAttribute, depth) + "\x1b[2J";
    if (eraseFillsBackground) return out;
    const int width = std::clamp(columns, 1, largestPaintedColumns);
    const std::string blanks(static_cast<std::size_t>(width), ' ');
    for (int row = 1; row <= std::clamp(rows, 1, largestPaintedRows); ++row) out += position(row, 1) + blanks;
    return out;
}

void ScreenRenderer::setWindow(int rows, int columns) {
    windowRows_ = std::max(rows, Screen::rows);
    windowColumns_ = std::max(columns, Screen::columns);
}

std::string ScreenRenderer::blankPage() {
    if (!ownsPage_ || pageBlanked_) return {};
    pageBlanked_ = true;
    shown_.fill(Cell{' ', pageAttribute});
    attribute_ = pageAttribute;
    cursor_.reset();
    synced_ = false; // every row is compared with the blank page
    return blankWindow(windowRows_, windowColumns_, depth_, eraseFillsBackground_);
}

void ScreenRenderer::forget() {
    pageBlanked_ = false;
    synced_ = false;
    shown_.fill(std::nullopt);
    attribute_.reset();
    cursorVisible_.reset();
    cursor_.reset();
}

std::string ScreenRenderer::redraw() {
    forget();
    const Screen screen = last_;
    return render(screen);
}

void ScreenRenderer::eraseWhenCheaper(const Screen& screen, std::string& out) {
    // For each attribute: the blanks in it still to be sent, which the erase spares, and those
    // already shown. An erase in attribute a wipes every cell shown right but those blanks.
    std::array<int, 256> spared{};
    std::array<int, 256> shownBlank{};
    int shownRight = 0;
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            // A cell the display had at start must keep what it shows.
            if (screen.takenOver(row, column)) return;
            const Cell cell = screen.cell(row, column);
            const bool changed = shown_[indexOf(row, column)] != cell;
            shownRight += !changed;
            if (cell.character == ' ') ++(changed ? spared : shownBlank)[cell.attribute];
        }
    }
    int best = 0;
    int bestGain = 0;
    for (int a = 0; a < 256; ++a) {
        const int gain = spared[a] - (shownRight - shownBlank[a]);
        if (gain > bestGain) {
            bestGain = gain;
            best = a;
        }
    }
    // About the length of the erase and its colours.
    constexpr int eraseCost = 32;
    if (bestGain <= eraseCost) return;
    const auto attribute = static_cast<unsigned char>(best);
    if (attribute_ != attribute) {
        out += attributeSequence(attribute, depth_);
        attribute_ = attribute;
    }
    out += "\x1b[2J";
    shown_.fill(Cell{' ', attribute});
    synced_ = false; // the rows as last sent are gone
}

std::string ScreenRenderer::render(const Screen& screen) {
    std::string out;
    const bool visible = screen.cursorVisible();
    if (!visible && cursorVisible_ != false) {
        out += "\x1b[?25l";
        cursorVisible_ = false;
    }
    if (ownsPage_ && !pageBlanked_) {
        out += blankPage();
        // Nothing is left on the blank page to scroll with the model.
        scrolls_ = screen.scrolls();
    }
    const bool scrolled = screen.scrolls() != scrolls_;
    if (scrolled) followScrolling(screen, out);
    if (eraseFillsBackground_ && screen.clears() != clears_) eraseWhenCheaper(screen, out);
    clears_ = screen.clears();
    sendChangedCells(screen, scrolled, out);
    if (visible) showCursor(screen, out);
    last_ = screen;
    synced_ = true;
    return out;
}

void ScreenRenderer::followScrolling(const Screen& screen, std::string& out) {
    // Scroll the terminal's rows 1-24 too, so that what the launcher took over at start moves
    // with the model; only the rows brought in are drawn.
    const auto k = static_cast<int>(std::min<std::uint64_t>(screen.scrolls() - scrolls_, Screen::scrollingRows));
    out += "\x1b[1;24r\x1b[24;1H" + std::string(static_cast<std::size_t>(k), '\n') + "\x1b[r";
    for (int row = 1; row <= Screen::scrollingRows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            const int from = row + k;
            shown_[indexOf(row, column)] = from <= Screen::scrollingRows ? shown_[indexOf(from, column)] : std::nullopt;
        }
    }
    scrolls_ = screen.scrolls();
    cursor_.reset();
}

void ScreenRenderer::sendChangedCells(const Screen& screen, bool scrolled, std::string& out) {
    for (int row = 1; row <= Screen::rows; ++row) {
        // Most operations change a row or none: the rows as last sent need no look.
        if (synced_ && !scrolled && screen.sameRow(last_, row)) continue;
        for (int column = 1; column <= Screen::columns; ++column) {
            if (screen.takenOver(row, column)) continue;
            const Cell cell = screen.cell(row, column);
            auto& shown = shown_[indexOf(row, column)];
            if (shown == cell) continue;
            if (!cursor_ || cursor_->row != row || cursor_->column != column) out += position(row, column);
            if (attribute_ != cell.attribute) {
                out += attributeSequence(cell.attribute, depth_);
                attribute_ = cell.attribute;
            }
            out += encodeUtf8(cp437Glyph(cell.character));
            shown = cell;
            // After column 80 the terminal's cursor waits to wrap: position it anew.
            if (column < Screen::columns)
                cursor_ = CursorPosition{row, column + 1};
            else
                cursor_.reset();
        }
    }
}

void ScreenRenderer::showCursor(const Screen& screen, std::string& out) {
    const CursorPosition at{screen.cursorRow(), std::min(screen.cursorColumn(), Screen::columns)};
    if (!cursor_ || cursor_->row != at.row || cursor_->column != at.column) {
        out += position(at.row, at.column);
        cursor_ = at;
    }
    if (cursorVisible_ != true) {
        out += "\x1b[?25h";
        cursorVisible_ = true;
    }
}

} // namespace platform
