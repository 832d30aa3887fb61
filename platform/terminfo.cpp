// The two questions the launcher asks terminfo: how many colours the terminal has, and whether
// it erases in the background colour in force. Kept apart
// because <term.h> defines macros (columns, lines) that clash with ordinary names.
#include "platform/tty_terminal.h"

#include <curses.h>
#include <term.h>

namespace platform {

TerminfoFacts terminfoFacts(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) return {};
    const int colours = tigetnum(const_cast<char*>("colors"));
    const bool bce = tigetflag(const_cast<char*>("bce")) > 0;
    del_curterm(cur_term);
    return {colours >= 0 ? colours : -1, bce};
}

} // namespace platform
