// The one question the launcher asks terminfo: how many colours the terminal has. Kept apart
// because <term.h> defines macros (columns, lines) that clash with ordinary names.
#include "platform/tty_terminal.h"

#include <curses.h>
#include <term.h>

namespace platform {

int terminfoColours(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return -1;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours >= 0 ? colours : -1;
}

} // namespace platform
