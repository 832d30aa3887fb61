// What the launcher says instead of the picture when it has no terminal or one too small: the
// texts and the bytes that show them. Pure: nothing here reads or writes a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The message for a launcher started without a terminal.
std::string noTerminal();

// The message for a terminal of this size, or nullopt when it is large enough (0 x 0: a size
// the terminal does not report, taken as large enough).
std::optional<std::string> sizeProblem(int rows, int columns);

// The bytes that show `message` instead of the picture in a window of rows x columns: the cursor
// hidden, the window blanked by `blank` (the page's colours left in force: blankWindow) and the
// message centred, on one line where it fits, else broken between words.
std::string sizeNotice(int rows, int columns, std::string_view message, std::string_view blank);

} // namespace platform
