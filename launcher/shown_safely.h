// Text from outside (a file name, TERM, a line of a file) made safe to show on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// `text` as a message may show it: control bytes (C0, DEL, C1) and bytes of no UTF-8 character
// written as \x1B, so that none acts on the terminal.
std::string shownSafely(std::string_view text);

} // namespace launcher
