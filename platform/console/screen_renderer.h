// Turns the screen model into the bytes that show it on an ANSI terminal, sending only what
// changed since the last time. No I/O: the terminal back end writes what this returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/colour_support.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace platform {

// The SGR sequence that selects the colours and blink of an attribute byte, led by 0.
std::string attributeSequence(unsigned char attribute, ColourDepth depth);

// The PC's blank page: grey on black, as every cell of the text screen starts.
inline constexpr unsigned char pageAttribute = 0x07;
// The window's size the page is painted in at most (a larger one is painted that far).
inline constexpr int largestPaintedRows = 256;
inline constexpr int largestPaintedColumns = 512;

// The bytes that blank every cell of a window of rows x columns in the page's colours, which
// stay in force after them: the erase of the display, and where the terminal erases in its own
// default background (no bce) blanks written over it row by row.
std::string blankWindow(int rows, int columns, ColourDepth depth, bool eraseFillsBackground);

class ScreenRenderer {
public:
    // `eraseFillsBackground`: the terminal erases in the background colour in force (terminfo's
    // bce), so that a screen blanked as a whole can be sent as one erase of the display.
    // `ownsPage`: the picture stands on a page of its own (the terminal's alternate screen),
    // which the first frame and every full redraw blank in the page's colours first, so that what
    // the launcher has not drawn yet is the PC's black, not the terminal's default background.
    explicit ScreenRenderer(ColourDepth depth, bool eraseFillsBackground = false, bool ownsPage = false)
        : depth_(depth), eraseFillsBackground_(eraseFillsBackground), ownsPage_(ownsPage) {}

    // The bytes that bring the terminal from what was last sent to `screen`; empty when
    // nothing changed. Cells the screen took over unchanged are never sent.
    std::string render(const Screen& screen);
    // Forgets what the terminal shows (after a resize or a suspension): the next render
    // sends every cell the model holds, on a page blanked anew when it owns one.
    void forget();
    // The window's size, in which the page is blanked (80x25 until told).
    void setWindow(int rows, int columns);
    // The bytes that blank the page now, for a first frame that should not wait for the first
    // render; empty when the renderer owns no page or has blanked it since the last forget.
    std::string blankPage();
    // The bytes that show the last rendered screen again in full.
    std::string redraw();
    // The model last rendered.
    const Screen& last() const { return last_; }
    // Colours from now on in `depth`; redraw() then shows everything in it.
    void setDepth(ColourDepth depth) {
        depth_ = depth;
        attribute_.reset();
    }
    ColourDepth depth() const { return depth_; }

private:
    // The steps of render, each adding its bytes to `out`: the terminal's rows moved as the
    // model's scrolled, a cheaper erase of the whole display, the cells that changed, the cursor.
    void followScrolling(const Screen& screen, std::string& out);
    void eraseWhenCheaper(const Screen& screen, std::string& out);
    void sendChangedCells(const Screen& screen, bool scrolled, std::string& out);
    void showCursor(const Screen& screen, std::string& out);

    ColourDepth depth_;
    bool eraseFillsBackground_;
    bool ownsPage_;
    // The page is blanked since the last forget (what shown_ says of it holds).
    bool pageBlanked_ = false;
    int windowRows_ = Screen::rows;
    int windowColumns_ = Screen::columns;
    Screen last_;
    // What each cell of the terminal shows, when known.
    std::array<std::optional<Cell>, Screen::rows * Screen::columns> shown_{};
    std::uint64_t scrolls_ = 0;
    std::uint64_t clears_ = 0;
    std::optional<unsigned char> attribute_;
    std::optional<bool> cursorVisible_;
    std::optional<CursorPosition> cursor_;
    // What the terminal shows is last_'s cells, row by row (false after forget).
    bool synced_ = false;
};

} // namespace platform
