// The floor of the benchmarks: the least a program can do to show the title screen. Raw mode,
// the screen in one write, then it blocks in poll(); each key is answered by redrawing one cell
// in one write. It ends when the terminal hangs up or on q.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "bench/title_screen.h"

namespace {

void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

int main() {
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    writeAll(bench::titleScreenBytes());
    const std::string at = bench::cursorTo(bench::answerRow, bench::answerColumn);
    int shown = 1;
    for (;;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, -1) < 0) continue;
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || buffer[0] == 'q') break;
        shown = 1 - shown;
        writeAll(at + std::string(bench::answerGlyphs[shown]));
    }
    writeAll("\x1b[0m\x1b[?25h");
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
