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
#include <cstring>
#include <exception>
#include <string_view>

#include "platform/host/cp437.h"
#include "platform/host/translation.h"
#include "platform/console/key_decoder.h"
#include "platform/console/screen.h"
#include "platform/console/screen_renderer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// How long the terminal gets to answer the start-up queries before it is taken as one that
// does not know them.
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
    char restore[32]{};
    std::size_t restoreLength = 0;
    char reenter[16]{};
    std::size_t reenterLength = 0;
    int wakeWrite = -1;
};
SignalRestore g_restore;
volatile sig_atomic_t g_active = 0;  // raw mode is in force
volatile sig_atomic_t g_redraw = 0;  // resized or continued: draw everything again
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

void restoreFromSignal() {
    if (!g_active) return;
    g_active = 0;
    writeQuietly(g_restore.fd, g_restore.restore, g_restore.restoreLength);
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
        writeQuietly(g_restore.fd, g_restore.reenter, g_restore.reenterLength);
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

struct TtyTerminal::State {
    State(Clock& c, ColourDepth depth, bool eraseFillsBackground) : clock(c), renderer(depth, eraseFillsBackground) {}
    Clock& clock;
    int in = -1;
    int out = -1;
    int ownFd = -1;
    bool streamsAreTerminal = false;
    ScreenRenderer renderer;
    int colours = -1;
    std::string colorterm;
    bool kitty = false;
    bool released = false;
    std::optional<CursorPosition> start;
    std::string pending;
    int wake[2] = {-1, -1};
    // The deadline of a wait: poll's own timeout may run late by a thousandth of its length
    // (5 ms in the five-second sleep); a timer has the kernel's timer slack only.
    int timer = -1;
    std::array<struct sigaction, signalCount> previous{};

    void writeAll(std::string_view bytes) const { writeQuietly(out, bytes.data(), bytes.size()); }

    void takeSignals() {
        if (!g_redraw) return;
        g_redraw = 0;
        char buffer[64];
        while (::read(wake[0], buffer, sizeof buffer) > 0) {
        }
        if (!released) writeAll(renderer.redraw());
    }

    void enterRaw() {
        ::tcsetattr(in, TCSAFLUSH, &g_restore.raw);
        if (kitty) writeAll(kittyPush);
        g_active = 1;
    }

    void handshake();
    void installHandlers();
    void removeHandlers();
};

void TtyTerminal::State::handshake() {
    // Ask for the keyboard protocol and the cursor position; every terminal answers the device
    // attributes query last, so its answer ends the wait.
    writeAll("\x1b[?u\x1b[6n\x1b[c");
    const auto deadline = clock.now() + answerWait;
    KeyDecoder decoder;
    bool answered = false;
    while (!answered) {
        const auto left = deadline - clock.now();
        if (left <= Monotonic{0}) break;
        pollfd fd{in, POLLIN, 0};
        const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        const int r = ::poll(&fd, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0) break;
        decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), clock.now());
        for (auto& event : decoder.take(clock.now())) {
            switch (event.kind) {
            case KeyEvent::Kind::kittyFlags: kitty = true; break;
            case KeyEvent::Kind::cursorPosition:
                if (!start) start = CursorPosition{event.first, event.second};
                break;
            case KeyEvent::Kind::deviceAttributes: answered = true; break;
            case KeyEvent::Kind::key: pending += event.raw; break; // typed meanwhile: kept
            }
        }
    }
    pending += decoder.held();
}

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

    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    const TerminfoFacts terminfo = terminfoFacts(term ? term : "");
    const int colours = terminfo.colours;
    state_ = std::make_unique<State>(clock, colourDepth(term ? term : "", colorterm ? colorterm : "", colours),
                                     terminfo.backColourErase);
    auto& s = *state_;
    s.in = in;
    s.out = out;
    s.ownFd = own;
    s.streamsAreTerminal = streams;
    s.colours = colours;
    s.colorterm = colorterm ? colorterm : "";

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
    s.installHandlers();
    ::tcsetattr(in, TCSANOW, &raw);
    g_active = 1;
    s.handshake();
    if (s.kitty) s.writeAll(kittyPush);

    std::string restore;
    if (s.kitty) restore += kittyPop;
    restore += resetSequence;
    std::memcpy(g_restore.restore, restore.data(), restore.size());
    g_restore.restoreLength = restore.size();
    if (s.kitty) {
        std::memcpy(g_restore.reenter, kittyPush.data(), kittyPush.size());
        g_restore.reenterLength = kittyPush.size();
    }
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

void TtyTerminal::present(const Screen& screen) {
    auto& s = *state_;
    if (s.released) return;
    if (g_redraw) {
        s.takeSignals();
    }
    s.writeAll(s.renderer.render(screen));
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

bool TtyTerminal::canShow256Colours() { return canShowMode13(state_->colours, state_->colorterm); }

bool TtyTerminal::standardStreamsAreTerminal() { return state_->streamsAreTerminal; }

void TtyTerminal::writeStandardOutput(std::string_view text) {
    const auto utf8 = cp437ToUtf8(text);
    writeQuietly(STDOUT_FILENO, utf8.data(), utf8.size());
}

void TtyTerminal::release() {
    auto& s = *state_;
    if (s.released) return;
    s.released = true;
    // The cursor where the model has it, so that the shell's prompt follows the last line.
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
