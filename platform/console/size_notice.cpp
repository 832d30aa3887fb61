// The size notice: the messages of a missing or small terminal and the notice centred in the
// window.
#include "platform/console/size_notice.h"

#include <algorithm>
#include <vector>

#include "platform/console/screen.h"
#include "platform/host/translation.h"

namespace platform {
namespace {

// Turns a missing or small terminal into a message and centres a message as escape bytes.
// sizeNotice has its text broken here: words fill a line while they and their blank fit the width,
// and a word wider than that gets a line to itself, still uncut.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const auto blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            // A moved-from string holds an unspecified value, so it is emptied before the next
            // word is added.
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

} // namespace

std::string noTerminal() {
    return translate("Varnok needs a terminal and there is none: start it in a terminal window.");
}

std::optional<std::string> sizeProblem(int rows, int columns) {
    // Only both sizes at zero count as unreported; 0 rows by 80 columns still gives the message.
    if ((rows == 0 && columns == 0) || (rows >= Screen::rows && columns >= Screen::columns)) return std::nullopt;
    return formatMessage(translate("Varnok needs a terminal of at least 80 columns and 25 rows; this one has "
                                   "%d columns and %d rows. Make the window larger or the font smaller."),
                         columns, rows);
}

std::string sizeNotice(int rows, int columns, std::string_view message, std::string_view blank) {
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    const auto lines = wrapWords(message, width);
    std::string out = "\x1b[?25l" + std::string(blank);
    // Two lines in 10 rows start at row 5; with more lines than rows the result is held at 1.
    const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(std::min(lines[i].size(), width));
        const int column = std::max(1, (columns - length) / 2 + 1);
        out += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(column) + "H";
        // Cuts the overlong word that wrapping left whole.
        out += lines[i].substr(0, width);
    }
    return out;
}

} // namespace platform
