// Fuzzes the line editor on the screen model: the first two bytes place the cursor, the rest are
// key values (a byte 0 and the next byte are an extended key). A new entry starts after each
// Enter or Ctrl+C. The entry stays within its length, the editing position within the entry,
// and the cursor on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/console/line_editor.h"
#include "platform/console/screen.h"

namespace {

void checkEditor(const platform::LineEditor& editor, const platform::Screen& screen) {
    if (editor.entry().size() > platform::LineEditor::longest) std::abort();
    if (editor.position() > editor.entry().size()) std::abort();
    if (screen.cursorRow() < 1 || screen.cursorRow() > platform::Screen::rows) std::abort();
    if (screen.cursorColumn() < 1 || screen.cursorColumn() > platform::Screen::pendingWrap) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    platform::Screen screen;
    screen.moveCursor(1 + data[0] % platform::Screen::rows, 1 + data[1] % platform::Screen::columns);
    auto editor = std::make_unique<platform::LineEditor>(screen);
    for (std::size_t i = 2; i < size;) {
        std::string value(1, static_cast<char>(data[i++]));
        if (value[0] == '\0' && i < size) value += static_cast<char>(data[i++]);
        const auto outcome = editor->key(value);
        checkEditor(*editor, screen);
        if (outcome != platform::LineEditor::Outcome::editing) {
            (void)platform::readItem(editor->entry());
            editor = std::make_unique<platform::LineEditor>(screen);
            checkEditor(*editor, screen);
        }
    }
    return 0;
}
