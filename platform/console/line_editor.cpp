// The line editor: overwrite and insert mode, the editing keys of the PC's line input, the echo
// with wrapping and scrolling, and the reading of the entry as one item.
#include "platform/console/line_editor.h"

#include <algorithm>

#include "platform/console/key_values.h"

namespace platform {
namespace {

bool isWordCharacter(unsigned char c) {
    // Runs of letters and digits, the code page's national letters included.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 154) ||
           (c >= 160 && c <= 165) || c == 225;
}

// Extended keys that sound the beep: cursor up and down, the page keys, the Alt combinations
// (the letters' rows, the digits' row, Alt with the cursor and page keys, Alt+Backspace,
// Alt+Enter, Alt+Tab).
bool refusedExtended(int scan) {
    // A char may be signed, and altTab (165) would then compare as -91; going through unsigned
    // char gives all codes the range 0 to 255 that scan has.
    constexpr auto code = [](char c) { return static_cast<int>(static_cast<unsigned char>(c)); };
    return scan == code(scanCode::up) || scan == code(scanCode::down) || scan == code(scanCode::pageUp) ||
           scan == code(scanCode::pageDown) || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
           (scan >= 44 && scan <= 50) || (scan >= 120 && scan <= 131) || (scan >= 151 && scan <= 163) ||
           scan == code(scanCode::altBackspace) || scan == code(scanCode::altEnter) || scan == code(scanCode::altTab);
}

} // namespace

// start_ must be read before show() moves the cursor. This first show() also gives positions_ its
// entry for the empty text, which enter() and interrupt() look up even when theirs is the first
// key.
LineEditor::LineEditor(Screen& screen) : screen_(screen), start_{screen.cursorRow(), screen.cursorColumn()} { show(); }

// Called by show() in the middle of its walk, so the anchor and the positions gathered so far both
// have to follow the text. Rows can drop to 0 or below once the entry's beginning has left the
// screen; rows below the scrolling area stay put.
void LineEditor::scrollArea() {
    // Scrolling moves the entry up with the rest of the scrolling area.
    screen_.moveCursor(Screen::scrollingRows, 1);
    screen_.lineEnd();
    if (start_.row <= Screen::scrollingRows) --start_.row;
    for (auto& p : positions_)
        if (p.row <= Screen::scrollingRows) --p.row;
}

// Redraws the whole entry from start_ and rebuilds positions_, which afterwards holds text_.size()
// + 1 places: one for each character and one for the cursor behind the last.
void LineEditor::show() {
    positions_.clear();
    int row = start_.row;
    int column = start_.column;
    // Cells left over from a longer entry are overwritten with blanks: after "abcd" becomes "abc",
    // four cells are drawn and the fourth is a blank.
    const std::size_t cells = std::max(text_.size(), shown_);
    for (std::size_t i = 0; i < cells; ++i) {
        // The text has shrunk, so its end lies inside the loop. It is recorded before the wrap
        // below, just as the push after the loop records it, and only one of the two runs.
        if (i == text_.size()) positions_.push_back({row, column});
        // The wrap waits until another cell has to be drawn, so an entry that exactly fills the
        // bottom row does not scroll the screen yet.
        if (column == Screen::pendingWrap) {
            if (row >= Screen::scrollingRows) {
                scrollArea();
                row = Screen::scrollingRows;
            } else {
                ++row;
            }
            column = 1;
        }
        if (i < text_.size()) positions_.push_back({row, column});
        // Rows scrolled off the top are still counted, to keep the later positions right, but not
        // drawn.
        if (row >= 1) {
            screen_.moveCursor(row, column);
            screen_.putGlyph(i < text_.size() ? static_cast<unsigned char>(text_[i]) : ' ');
        }
        ++column;
    }
    if (text_.size() >= cells) positions_.push_back({row, column});
    shown_ = text_.size();
    const auto at = positions_[pos_];
    if (at.row >= 1) screen_.moveCursor(at.row, at.column);
}

// Overwriting inside the entry does not lengthen it and so works even at the limit. A refused
// character leaves text and cursor alone and shows only in the beep count, which tabulate() relies
// on.
void LineEditor::type(unsigned char code) {
    if (insert_ || pos_ == text_.size()) {
        if (text_.size() >= longest) {
            screen_.beep();
            return;
        }
        text_.insert(pos_, 1, static_cast<char>(code));
    } else {
        text_[pos_] = static_cast<char>(code);
    }
    ++pos_;
}

// What the editing keys do.
enum class LineEditor::Action {
    enter,
    interrupt,
    deleteBefore,
    deleteAt,
    clear,
    eraseToEnd,
    toStart,
    toEnd,
    left,
    right,
    wordLeft,
    wordRight,
    tab,
    switchMode,
};

namespace {

using Action = LineEditor::Action;

struct Binding {
    std::string_view key;
    Action action;
};
// The control keys and their extended twins do the same.
constexpr Binding bindings[] = {
    {keys::enter, Action::enter},         {keys::ctrlC, Action::interrupt},
    {keys::ctrlBreak, Action::interrupt}, {keys::backspace, Action::deleteBefore},
    {keys::del, Action::deleteAt},        {keys::esc, Action::clear},
    {keys::ctrlU, Action::clear},         {keys::ctrlE, Action::eraseToEnd},
    {keys::ctrlEnd, Action::eraseToEnd},  {keys::ctrlK, Action::toStart},
    {keys::home, Action::toStart},        {keys::ctrlN, Action::toEnd},
    {keys::end, Action::toEnd},           {keys::left, Action::left},
    {keys::right, Action::right},         {keys::ctrlB, Action::wordLeft},
    {keys::ctrlLeft, Action::wordLeft},   {keys::ctrlF, Action::wordRight},
    {keys::ctrlRight, Action::wordRight}, {keys::tab, Action::tab},
    {keys::ctrlR, Action::switchMode},    {keys::insert, Action::switchMode},
};

// The whole value is compared, length included, so Home (0 and 71) is not mistaken for the letter
// G (71).
std::optional<Action> actionOf(std::string_view value) {
    for (const auto& b : bindings)
        if (b.key == value) return b.action;
    return std::nullopt;
}

} // namespace

// Edits change only text_, pos_ and insert_, keeping pos_ at most text_.size(); the show() at the
// end brings the screen into line. Enter and interrupt leave before it and use the positions of
// the last redraw.
LineEditor::Outcome LineEditor::key(std::string_view value) {
    const auto action = actionOf(value);
    if (!action) {
        typeOrRefuse(value);
    } else if (*action == Action::enter) {
        return enter();
    } else if (*action == Action::interrupt) {
        return interrupt();
    } else {
        edit(*action);
    }
    show();
    return Outcome::editing;
}

void LineEditor::typeOrRefuse(std::string_view value) {
    // Control characters without an editing role are passed over.
    const bool extended = value.size() == 2 && value[0] == '\0';
    if (value.size() == 1 && static_cast<unsigned char>(value[0]) >= 32) type(static_cast<unsigned char>(value[0]));
    if (extended && refusedExtended(static_cast<unsigned char>(value[1]))) screen_.beep();
}

LineEditor::Outcome LineEditor::enter() {
    const auto at = positions_[pos_];
    // The row is below 1 when that part of the entry has scrolled off; the cursor then goes to the
    // top row.
    screen_.moveCursor(std::max(at.row, 1), at.column);
    screen_.lineEnd();
    return Outcome::entered;
}

LineEditor::Outcome LineEditor::interrupt() {
    const auto at = positions_[text_.size()];
    screen_.moveCursor(std::max(at.row, 1), at.column);
    screen_.write("*Unterbrochen*");
    return Outcome::interrupted;
}

void LineEditor::edit(Action action) {
    switch (action) {
    case Action::deleteBefore:
        // At the start of the entry nothing stands before the cursor, so the first character goes
        // instead: "abc" becomes "bc".
        if (pos_ > 0)
            text_.erase(--pos_, 1);
        else if (!text_.empty())
            text_.erase(0, 1);
        break;
    case Action::deleteAt:
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        break;
    case Action::clear:
        text_.clear();
        pos_ = 0;
        break;
    case Action::eraseToEnd: text_.erase(pos_); break;
    case Action::toStart: pos_ = 0; break;
    case Action::toEnd: pos_ = text_.size(); break;
    case Action::left:
        if (pos_ > 0) --pos_;
        break;
    case Action::right:
        // Cursor right at the end of the entry adds a blank.
        if (pos_ == text_.size())
            type(' ');
        else
            ++pos_;
        break;
    // Passes the gap first, then the word, to stop at a word's first character: in "ab, cd" from 6
    // to 4, then to 0.
    case Action::wordLeft:
        while (pos_ > 0 && !isWordCharacter(static_cast<unsigned char>(text_[pos_ - 1]))) --pos_;
        while (pos_ > 0 && isWordCharacter(static_cast<unsigned char>(text_[pos_ - 1]))) --pos_;
        break;
    // The reverse order, word and then gap, also lands on the start of a word: in "ab, cd" from 0
    // to 4, then to the end at 6.
    case Action::wordRight:
        while (pos_ < text_.size() && isWordCharacter(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        while (pos_ < text_.size() && !isWordCharacter(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        break;
    case Action::tab: tabulate(); break;
    case Action::switchMode: insert_ = !insert_; break;
    case Action::enter:
    case Action::interrupt: break; // they end the entry (key)
    }
}

// At position 5 this types 3 blanks, at position 8 a full 8. They go through type(), so in
// overwrite mode they replace the characters under them.
void LineEditor::tabulate() {
    // Blanks up to the next multiple of 8 positions, as far as the line allows.
    std::size_t n = 8 - pos_ % 8;
    while (n-- > 0) {
        // A beep means the line is full; stopping there gives one beep instead of one for each
        // blank left.
        const auto before = screen_.beeps();
        type(' ');
        if (screen_.beeps() != before) break;
    }
}

// Quotes keep commas and outer blanks in the item, and a missing closing quote takes everything to
// the end. An empty entry gives an empty item, while nullopt means that something follows the
// item.
std::optional<std::string> readItem(std::string_view entry) {
    std::size_t i = 0;
    while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t' || entry[i] == '\n')) ++i;
    std::string item;
    std::string_view rest;
    if (i < entry.size() && entry[i] == '"') {
        const auto close = entry.find('"', i + 1);
        item = entry.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
        rest = close == std::string_view::npos ? std::string_view{} : entry.substr(close + 1);
    } else {
        const auto comma = entry.find(',', i);
        item = entry.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        // The comma stays in the rest, so the check below refuses even "a," with nothing behind
        // it.
        rest = comma == std::string_view::npos ? std::string_view{} : entry.substr(comma);
    }
    for (char c : rest)
        if (c != ' ' && c != '\t') return std::nullopt;
    return item;
}

} // namespace platform
