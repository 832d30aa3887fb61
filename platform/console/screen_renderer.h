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

class ScreenRenderer {
public:
    // `eraseFillsBackground`: the terminal erases in the background colour in force (terminfo's
    // bce), so that a screen blanked as a whole can be sent as one erase of the display.
    explicit ScreenRenderer(ColourDepth depth, bool eraseFillsBackground = false)
        : depth_(depth), eraseFillsBackground_(eraseFillsBackground) {}

    // The bytes that bring the terminal from what was last sent to `screen`; empty when
    // nothing changed. Cells the screen took over unchanged are never sent.
    std::string render(const Screen& screen);
    // Forgets what the terminal shows (after a resize or a suspension): the next render
    // sends every cell the model holds.
    void forget();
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
