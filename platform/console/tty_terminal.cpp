// The real terminal: termios raw mode, one write per update, the kitty keyboard protocol when
// the terminal has it, and a restore that runs at every end, signals and crashes included.
#include "platform/console/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/translation.h"
#include "platform/console/key_decoder.h"
#include "platform/console/screen.h"
#include "platform/console/screen_renderer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// How long after the start-up questions their answers are still looked for at an end; a terminal
// that has said nothing by then answers nothing.
constexpr Monotonic answerWait = 300ms;
// The kitty keyboard flags pushed: disambiguate (1), alternate keys (4), all keys as escape
// codes (8, so that Shift, Ctrl or Alt alone are seen) and their text (16).
constexpr std::string_view kittyPush = "\x1b[>29u";
constexpr std::string_view kittyPop = "\x1b[<u";
constexpr std::string_view resetSequence = "\x1b[0m\x1b[?25h";

// What a signal handler needs to give the terminal back. Only async-signal-safe calls touch it.
struct SignalRestore {
    int fd = -1;
    termios saved{};
    termios raw{};
    int wakeWrite = -1;
};
SignalRestore g_restore;
volatile sig_atomic_t g_active = 0;  // raw mode is in force
volatile sig_atomic_t g_redraw = 0;  // resized or continued: draw everything again
volatile sig_atomic_t g_kitty = 0;   // the keyboard flags are pushed
// The row the cursor goes to at an end: 1-25, 26 for the line below row 25, 0 for where it is.
volatile sig_atomic_t g_endRow = 0;
std::terminate_handler g_previousTerminate = nullptr;

constexpr int fatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int otherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t signalCount = std::size(fatalSignals) + std::size(otherSignals);

void writeQuietly(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a hung-up terminal takes nothing more
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

// The bytes that give the terminal back at an end: the cursor to the start of the line below
// the picture, the keyboard flags popped, colours reset, the cursor shown. Async-signal-safe.
std::size_t endBytes(char (&out)[48]) {
    std::size_t n = 0;
    auto add = [&](std::string_view bytes) {
        for (char c : bytes) out[n++] = c;
    };
    const int row = g_endRow;
    if (row >= 1 && row <= Screen::rows) {
        add("\x1b[");
        if (row >= 10) out[n++] = static_cast<char>('0' + row / 10);
        out[n++] = static_cast<char>('0' + row % 10);
        add(";1H");
    } else if (row > Screen::rows) {
        // Below the last row: a line feed there scrolls a terminal of 25 rows and moves down in
        // a taller one.
        add("\x1b[25;1H\n");
    }
    if (g_kitty) add(kittyPop);
    add(resetSequence);
    return n;
}

void restoreFromSignal() {
    if (!g_active) return;
    g_active = 0;
    char bytes[48];
    writeQuietly(g_restore.fd, bytes, endBytes(bytes));
    ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
}

void wake() {
    g_redraw = 1;
    if (g_restore.wakeWrite >= 0) {
        const char c = 'w';
        [[maybe_unused]] const auto n = ::write(g_restore.wakeWrite, &c, 1);
    }
}

void onFatalSignal(int sig) {
    // Give the terminal back, then die of the signal as if nothing had caught it.
    restoreFromSignal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onSuspend(int) {
    const int savedErrno = errno;
    const bool wasActive = g_active;
    restoreFromSignal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Here again after SIGCONT: take the terminal back.
    struct sigaction action{};
    action.sa_handler = onSuspend;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    if (wasActive) {
        ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.raw);
        if (g_kitty) writeQuietly(g_restore.fd, kittyPush.data(), kittyPush.size());
        g_active = 1;
    }
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    // Stopped by a signal that could not be caught: the shell may have changed the modes.
    if (g_active) ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.raw);
    wake();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    wake();
    errno = savedErrno;
}

void onTerminate() {
    restoreFromSignal();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

} // namespace

std::string noTerminal() {
    return translate("Varnok needs a terminal and there is none: start it in a terminal window.");
}

std::optional<std::string> sizeProblem(int rows, int columns) {
    if ((rows == 0 && columns == 0) || (rows >= Screen::rows && columns >= Screen::columns)) return std::nullopt;
    return formatMessage(translate("Varnok needs a terminal of at least 80 columns and 25 rows; this one has "
                                   "%d columns and %d rows. Make the window larger or the font smaller."),
                         columns, rows);
}

namespace {

// The row below the picture: below the lowest row the launcher has written, and not above the
// row the cursor stood on at start (what the display had lies above it); 0 when neither is known.
int rowBelowPicture(const Screen& screen, std::optional<CursorPosition> start) {
    int lowest = 0;
    for (int row = Screen::rows; row >= 1 && lowest == 0; --row)
        for (int column = 1; column <= Screen::columns; ++column)
            if (!screen.takenOver(row, column)) {
                lowest = row;
                break;
            }
    if (lowest == 0) return start ? start->row : 0;
    return std::max(lowest + 1, start ? start->row : 0);
}

std::vector<std::string> wrapWords(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const auto blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

} // namespace

std::string sizeNotice(int rows, int columns, std::string_view message) {
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    const auto lines = wrapWords(message, width);
    std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
    const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(std::min(lines[i].size(), width));
        const int column = std::max(1, (columns - length) / 2 + 1);
        out += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(column) + "H";
        out += lines[i].substr(0, width);
    }
    return out;
}

namespace {

// Whether the bytes end with a device attributes answer, CSI ? digits and semicolons c.
bool endsWithDeviceAttributes(std::string_view bytes) {
    if (bytes.empty() || bytes.back() != 'c') return false;
    const auto start = bytes.rfind("\x1b[?");
    if (start == std::string_view::npos) return false;
    const auto body = bytes.substr(start + 3, bytes.size() - start - 4);
    return body.find_first_not_of("0123456789;") == std::string_view::npos;
}

std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

struct TtyTerminal::State {
    State(Clock& c, std::string t, std::string ct, TerminfoFacts terminfo)
        : clock(c), term(std::move(t)), colorterm(std::move(ct)), colours(terminfo.colours),
          renderer(colourDepth(description()), terminfo.backColourErase) {}
    Clock& clock;
    std::string term;
    std::string colorterm;
    int colours = -1;
    ColourAnswers answers;
    int in = -1;
    int out = -1;
    int ownFd = -1;
    bool streamsAreTerminal = false;
    ScreenRenderer renderer;
    bool kitty = false;
    bool released = false;
    bool presented = false;
    // The start-up questions are out and the device attributes, answered last, have not come.
    bool roundOpen = true;
    Monotonic questionsSent{0};
    // The window is smaller than 80x25: the size notice stands in for the picture.
    bool tooSmall = false;
    std::optional<CursorPosition> start;
    std::string pending;
    int wake[2] = {-1, -1};
    // The deadline of a wait: poll's own timeout may run late by a thousandth of its length
    // (5 ms in the five-second sleep); a timer has the kernel's timer slack only.
    int timer = -1;
    std::array<struct sigaction, signalCount> previous{};

    TerminalDescription description() const { return {term, colorterm, colours}; }

    void writeAll(std::string_view bytes) const { writeQuietly(out, bytes.data(), bytes.size()); }

    // What an end leaves the cursor at follows the picture last sent.
    void noteEndRow() { g_endRow = rowBelowPicture(renderer.last(), start); }

    void show(std::string_view bytes) {
        writeAll(bytes);
        noteEndRow();
    }

    void takeSignals() {
        if (!g_redraw) return;
        g_redraw = 0;
        char buffer[64];
        while (::read(wake[0], buffer, sizeof buffer) > 0) {
        }
        if (released) return;
        winsize size{};
        const auto problem =
            ::ioctl(out, TIOCGWINSZ, &size) == 0 ? sizeProblem(size.ws_row, size.ws_col) : std::nullopt;
        if (problem) {
            // Too small for the picture: one notice, centred; the model goes on unseen.
            tooSmall = true;
            renderer.forget();
            writeAll(sizeNotice(size.ws_row, size.ws_col, *problem));
            return;
        }
        if (tooSmall) {
            tooSmall = false;
            writeAll("\x1b[0m\x1b[2J");
        }
        show(renderer.redraw());
    }

    // Before the terminal is given up: answers the launcher never read would reach the shell or
    // the game as typed text. Read byte by byte up to the device attributes that end them, so
    // that what is typed after stays for whoever reads next.
    void takeLeftAnswers() {
        std::string got;
        while (roundOpen) {
            char byte = 0;
            const ssize_t n = ::read(in, &byte, 1);
            if (n == 1) {
                got += byte;
                roundOpen = !endsWithDeviceAttributes(got);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            const auto left = questionsSent + answerWait - clock.now();
            if (left <= Monotonic{0}) return;
            pollfd fd{in, POLLIN, 0};
            const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            if (::poll(&fd, 1, ms) <= 0) return;
        }
    }

    void upgradeColours() {
        const ColourDepth depth = colourDepth(description(), answers);
        if (depth == renderer.depth()) return;
        renderer.setDepth(depth);
        if (presented && !released && !tooSmall) show(renderer.redraw());
    }

    void enterRaw() {
        ::tcsetattr(in, TCSAFLUSH, &g_restore.raw);
        if (kitty) writeAll(kittyPush);
        g_active = 1;
    }

    void installHandlers();
    void removeHandlers();
};

void TtyTerminal::State::installHandlers() {
    std::size_t i = 0;
    auto install = [&](int sig, void (*handler)(int), int flags) {
        struct sigaction action{};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, &previous[i++]);
    };
    for (int sig : fatalSignals) install(sig, onFatalSignal, SA_RESETHAND);
    install(SIGTSTP, onSuspend, 0);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    g_previousTerminate = std::set_terminate(onTerminate);
}

void TtyTerminal::State::removeHandlers() {
    std::size_t i = 0;
    for (int sig : fatalSignals) ::sigaction(sig, &previous[i++], nullptr);
    for (int sig : otherSignals) ::sigaction(sig, &previous[i++], nullptr);
    std::set_terminate(g_previousTerminate);
}

TtyTerminal::TtyTerminal(Clock& clock) {
    int in = -1, out = -1, own = -1;
    const bool streams = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    if (streams) {
        in = STDIN_FILENO;
        out = STDOUT_FILENO;
    } else {
        own = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (own < 0) throw TerminalUnusable{noTerminal()};
        in = out = own;
    }
    // Before anything is read or written: the screen must fit.
    winsize size{};
    if (::ioctl(out, TIOCGWINSZ, &size) == 0) {
        if (auto problem = sizeProblem(size.ws_row, size.ws_col)) {
            if (own >= 0) ::close(own);
            throw TerminalUnusable{*problem};
        }
    }

    const std::string term = envOr("TERM");
    state_ = std::make_unique<State>(clock, term, envOr("COLORTERM"), terminfoFacts(term));
    auto& s = *state_;
    s.in = in;
    s.out = out;
    s.ownFd = own;
    s.streamsAreTerminal = streams;

    if (::tcgetattr(in, &g_restore.saved) != 0) {
        if (own >= 0) ::close(own);
        throw TerminalUnusable{noTerminal()};
    }
    // Raw as cfmakeraw makes it, signals off too (Ctrl+C reaches the line editor as a key),
    // reads that never wait.
    termios raw = g_restore.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_restore.raw = raw;
    g_restore.fd = in;

    if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) s.wake[0] = s.wake[1] = -1;
    s.timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    g_restore.wakeWrite = s.wake[1];
    g_kitty = 0;
    g_endRow = 0;
    s.installHandlers();
    ::tcsetattr(in, TCSANOW, &raw);
    g_active = 1;
    // One round of questions: the keyboard protocol, the cursor position, the colours when the
    // description leaves them open, and the device attributes, which every terminal answers, last.
    // Nothing waits for the answers: the console hands them over as they come (answered), and a
    // better colour depth redraws what is shown.
    std::string questions = "\x1b[?u\x1b[6n";
    if (asksColours(s.description())) questions += colourQuestions();
    questions += "\x1b[c";
    s.questionsSent = clock.now();
    s.writeAll(questions);
}

TtyTerminal::~TtyTerminal() {
    release();
    state_->removeHandlers();
    g_restore.wakeWrite = -1;
    for (int fd : state_->wake)
        if (fd >= 0) ::close(fd);
    if (state_->timer >= 0) ::close(state_->timer);
    if (state_->ownFd >= 0) ::close(state_->ownFd);
}

std::optional<CursorPosition> TtyTerminal::startCursor() { return state_->start; }

void TtyTerminal::answered(const KeyEvent& answer) {
    auto& s = *state_;
    switch (answer.kind) {
    case KeyEvent::Kind::kittyFlags:
        if (s.kitty) break;
        s.kitty = true;
        g_kitty = 1; // before the push: a pop without a push is harmless, the reverse is not
        if (!s.released) s.writeAll(kittyPush);
        break;
    case KeyEvent::Kind::cursorPosition:
        if (!s.start) {
            s.start = CursorPosition{answer.first, answer.second};
            s.noteEndRow();
        }
        break;
    case KeyEvent::Kind::terminalName:
        s.answers.name = answer.text;
        s.upgradeColours();
        break;
    case KeyEvent::Kind::capability:
        if (answer.first != 1) break; // a capability the terminal does not have
        if (answer.text == "colors") s.answers.capabilityColours = std::strtol(answer.value.c_str(), nullptr, 10);
        if (answer.text == "RGB") s.answers.capabilityRgb = true;
        s.upgradeColours();
        break;
    case KeyEvent::Kind::paletteColour:
        if (answer.first == 255) s.answers.palette255 = true;
        s.upgradeColours();
        break;
    case KeyEvent::Kind::deviceAttributes: s.roundOpen = false; break;
    case KeyEvent::Kind::key: break;
    }
}

void TtyTerminal::present(const Screen& screen) {
    auto& s = *state_;
    if (s.released) return;
    if (g_redraw) {
        s.takeSignals();
    }
    s.presented = true;
    if (s.tooSmall) {
        // Kept as the picture to show when the window is large enough again.
        s.renderer.render(screen);
        s.renderer.forget();
        return;
    }
    s.show(s.renderer.render(screen));
}

std::string TtyTerminal::readInput() {
    auto& s = *state_;
    s.takeSignals();
    std::string bytes;
    bytes.swap(s.pending);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(s.in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool TtyTerminal::waitForInput(std::optional<Monotonic> deadline) {
    auto& s = *state_;
    for (;;) {
        if (!s.pending.empty()) return true;
        s.takeSignals();
        timespec timeout{};
        bool timed = false;
        if (deadline) {
            const auto left = *deadline - s.clock.now();
            if (left <= Monotonic{0}) return false;
            timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            const itimerspec once{{0, 0}, timeout};
            timed = s.timer >= 0 && ::timerfd_settime(s.timer, 0, &once, nullptr) == 0;
        }
        pollfd fds[3] = {{s.in, POLLIN, 0}, {s.wake[0], POLLIN, 0}, {timed ? s.timer : -1, POLLIN, 0}};
        // Blocks in the kernel until a byte, a signal or the deadline.
        const int r = ::ppoll(fds, 3, deadline && !timed ? &timeout : nullptr, nullptr);
        if (timed) {
            const itimerspec off{};
            ::timerfd_settime(s.timer, 0, &off, nullptr);
        }
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A hung-up terminal reports input for ever and reads as nothing: keep what it still
            // had, and when nothing is left end as a hang-up ends the launcher.
            char buffer[4096];
            const ssize_t n = ::read(s.in, buffer, sizeof buffer);
            if (n > 0) {
                s.pending.append(buffer, static_cast<std::size_t>(n));
                return true;
            }
            ::raise(SIGHUP);
            return false;
        }
        if (fds[0].revents & POLLIN) return true;
    }
}

void TtyTerminal::bell() {
    if (!state_->released) state_->writeAll("\a");
}

bool TtyTerminal::canShow256Colours() { return canShowMode13(state_->renderer.depth()); }

bool TtyTerminal::standardStreamsAreTerminal() { return state_->streamsAreTerminal; }

void TtyTerminal::writeStandardOutput(std::string_view text) {
    const auto utf8 = cp437ToUtf8(text);
    writeQuietly(STDOUT_FILENO, utf8.data(), utf8.size());
}

void TtyTerminal::release() {
    auto& s = *state_;
    if (s.released) return;
    s.released = true;
    s.takeLeftAnswers();
    s.noteEndRow();
    // The same bytes as when a signal ends the launcher.
    char bytes[48];
    const std::size_t length = endBytes(bytes);
    g_active = 0;
    s.writeAll(std::string_view(bytes, length));
    ::tcsetattr(s.in, TCSANOW, &g_restore.saved);
}

void TtyTerminal::releaseForHandOff() {
    auto& s = *state_;
    if (s.released) return;
    s.released = true;
    s.takeLeftAnswers();
    // The cursor where the model has it: the game program goes on from there.
    const auto& last = s.renderer.last();
    std::string bytes = "\x1b[" + std::to_string(last.cursorRow()) + ";" +
                        std::to_string(std::min(last.cursorColumn(), Screen::columns)) + "H";
    if (s.kitty) bytes += kittyPop;
    bytes += resetSequence;
    g_active = 0;
    s.writeAll(bytes);
    ::tcsetattr(s.in, TCSANOW, &g_restore.saved);
}

void TtyTerminal::suspend() {
    // The handler of SIGTSTP gives the terminal back, stops, and takes it again on SIGCONT.
    // In a process group without job control the kernel drops the stop and nothing changes.
    ::raise(SIGTSTP);
}

void TtyTerminal::releaseForGood() {
    auto& s = *state_;
    // Ignored before the terminal gives signals again, and kept so when the handlers are taken
    // down: a Ctrl+C between here and the exit would otherwise be a death by signal, a
    // Ctrl+Backslash a core file.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    std::size_t i = 0;
    for (int sig : fatalSignals) {
        if (sig == SIGINT || sig == SIGQUIT) {
            ::sigaction(sig, &ignore, nullptr);
            s.previous[i] = ignore;
        }
        ++i;
    }
    for (int sig : otherSignals) {
        if (sig == SIGTSTP) {
            ::sigaction(sig, &ignore, nullptr);
            s.previous[i] = ignore;
        }
        ++i;
    }
    release();
    // Keys typed for the launcher's last prompt are the launcher's, not the shell's.
    ::tcflush(s.in, TCIFLUSH);
}

void TtyTerminal::reclaim() {
    auto& s = *state_;
    if (!s.released) return;
    s.released = false;
    s.enterRaw();
    s.renderer.forget();
}

} // namespace platform
