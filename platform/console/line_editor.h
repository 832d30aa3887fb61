// The line editor of the console's line input: editing keys on the screen model, and the rule
// that reads the typed line as one text item.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace platform {

class LineEditor {
public:
    // The longest entry; a character beyond it is refused with the beep.
    static constexpr std::size_t longest = 255;
    enum class Outcome { editing, entered, interrupted };

    // Starts an empty entry at the screen's cursor, in overwrite mode.
    explicit LineEditor(Screen& screen);

    // Carries out one key value. On Enter the line end is made from the editing position's
    // row; on Ctrl+C or Ctrl+Break "*Unterbrochen*" is written right after the entry.
    Outcome key(std::string_view value);

    const std::string& entry() const { return text_; }
    std::size_t position() const { return pos_; }

    // What the editing keys do; bound to the keys in one table (line_editor.cpp).
    enum class Action;

private:
    // A key without an editing action: a character typed, or the beep of a refused key.
    void typeOrRefuse(std::string_view value);
    Outcome enter();
    Outcome interrupt();
    void edit(Action action);
    void tabulate();
    void type(unsigned char code);
    void show();
    void scrollArea();

    Screen& screen_;
    std::string text_;
    std::size_t pos_ = 0;
    bool insert_ = false;
    CursorPosition start_;
    // Cells of the entry drawn last time, and where each index of the entry stands (rows may
    // lie above the screen once the entry's start has scrolled off).
    std::size_t shown_ = 0;
    std::vector<CursorPosition> positions_;
};

// Reads an entry as one text item: leading blanks, tabs and line feeds skipped; a quoted text
// up to the next quote, else up to the first comma with trailing blanks removed. Nothing but
// blanks and tabs may follow the item: otherwise nullopt (the entry is refused).
std::optional<std::string> readItem(std::string_view entry);

} // namespace platform
