// The real terminal on POSIX: termios raw mode, the start-up questions and their answers, waits in
// ppoll, one write per update, the size notice. It gives the terminal back one way, the same as a
// signal's (terminal_restore.*).
#include "platform/console/posix/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/console/posix/terminal_restore.h"
#include "platform/console/screen.h"
#include "platform/console/screen_renderer.h"
#include "platform/console/size_notice.h"
#include "platform/console/start_questions.h"
#include "platform/console/terminal_end.h"
#include "platform/console/terminfo.h"
#include "platform/host/cp437.h"
#include "platform/host/translation.h"

namespace platform {
namespace {

// The modes found made raw as cfmakeraw makes them, signals off too (Ctrl+C reaches the line
// editor as a key), with reads that never wait.
termios rawModes(const termios& found) {
    termios raw = found;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// The window's size, and what keeps the picture from it; nullopt when it fits or is unknown.
struct WindowSize {
    winsize size{};
    std::optional<std::string> problem;
};

WindowSize windowSize(int fd) {
    WindowSize window;
    if (::ioctl(fd, TIOCGWINSZ, &window.size) == 0)
        window.problem = sizeProblem(window.size.ws_row, window.size.ws_col);
    return window;
}

} // namespace

struct TtyTerminal::State {
    State(Clock& c, TerminalEnvironment e, const TerminfoFacts& terminfo, const TakenTerminal& taken, bool ownPage)
        : clock(c), environment(std::move(e)), colours(terminfo.colours), in(taken.in), out(taken.out),
          ownFd(taken.own), streamsAreTerminal(taken.streams), ownsPage(ownPage),
          eraseFillsBackground(terminfo.backColourErase),
          renderer(colourDepth(description()), terminfo.backColourErase, ownPage) {}
    Clock& clock;
    TerminalEnvironment environment;
    int colours = -1;
    ColourAnswers answers;
    int in = -1;
    int out = -1;
    int ownFd = -1;
    bool streamsAreTerminal = false;
    // The picture stands on the alternate screen, a page of its own.
    bool ownsPage = false;
    bool eraseFillsBackground = false;
    ScreenRenderer renderer;
    bool kitty = false;
    bool released = false;
    bool presented = false;
    // The start-up questions are out and the device attributes, answered last, have not come.
    bool roundOpen = true;
    Monotonic questionsSent{0};
    // The window is smaller than 80x25: the size notice stands in for the picture.
    bool tooSmall = false;
    // The bytes last read came while it stood.
    bool readWhileTooSmall = false;
    std::optional<CursorPosition> start;
    std::string pending;
    // Bytes typed before raw mode came, still to be read: the line discipline made their Enter a
    // line feed (ICRNL), which is given back as the Enter it was.
    std::size_t typedAhead = 0;
    bool typedAheadCrToLf = false;
    int wake[2] = {-1, -1};
    // The deadline of a wait: poll's own timeout may run late by a thousandth of its length
    // (5 ms in the five-second sleep); a timer has the kernel's timer slack only.
    int timer = -1;

    TerminalDescription description() const { return {environment.term, environment.colorterm, colours}; }

    // The pipe that a signal asking for a redraw writes to, and the timer of a wait's deadline.
    void openWakers() {
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
        timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    }

    // What was typed before raw mode, counted once it is set and before any answer can come.
    void countTypedAhead(const termios& found) {
        if (int waiting = 0; ::ioctl(in, FIONREAD, &waiting) == 0 && waiting > 0) {
            typedAhead = static_cast<std::size_t>(waiting);
            typedAheadCrToLf = (found.c_iflag & ICRNL) != 0 && (found.c_iflag & IGNCR) == 0;
        }
    }

    // The start-up questions, and for a window too small at the start the request to grow and
    // the notice (Console::waitForRoom waits for it). The cursor is asked for before the notice
    // moves it. Nothing waits for the answers: the console hands them over as they come.
    std::string startUpBytes(const WindowSize& window) {
        std::string bytes = startQuestions(description());
        questionsSent = clock.now();
        if (window.problem) {
            tooSmall = true;
            bytes += std::string(resizeRequest) + notice(window);
        } else {
            // The page is the PC's black from the start, before the first frame is drawn.
            renderer.setWindow(window.size.ws_row, window.size.ws_col);
            bytes += renderer.blankPage();
        }
        return bytes;
    }

    // The size notice in the window, on the page's black.
    std::string notice(const WindowSize& window) const {
        const int rows = window.size.ws_row, columns = window.size.ws_col;
        return sizeNotice(rows, columns, *window.problem,
                          blankWindow(rows, columns, renderer.depth(), eraseFillsBackground));
    }

    void writeAll(std::string_view bytes) const { writeQuietly(out, bytes.data(), bytes.size()); }

    // What an end leaves the cursor at follows the picture last sent.
    void noteEndRow() { noteEndPosition(rowBelowPicture(renderer.last(), start)); }

    // The end row is noted before the picture goes out, so that a signal amid the write leaves the
    // cursor below it; the row only grows, so a signal before the write costs a blank line at most.
    void show(std::string_view bytes) {
        noteEndRow();
        writeAll(bytes);
    }

    void takeSignals() {
        if (!takeRedraw()) return;
        char buffer[64];
        while (::read(wake[0], buffer, sizeof buffer) > 0) {}
        // Continued in the background, the terminal is the shell's: the SIGCONT that brings the
        // launcher to the front asks for the redraw again.
        if (released || !rawModeInForce()) return;
        const WindowSize window = windowSize(out);
        if (window.problem) {
            // Too small for the picture: one notice, centred; the model goes on unseen.
            tooSmall = true;
            renderer.forget();
            writeAll(notice(window));
            return;
        }
        // The page of the redraw is blanked in the whole window, the notice's place too.
        renderer.setWindow(window.size.ws_row, window.size.ws_col);
        if (tooSmall) {
            tooSmall = false;
            if (!ownsPage) writeAll("\x1b[0m\x1b[2J");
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

    void release(Release how);
};

void TtyTerminal::State::release(Release how) {
    if (how == Release::forGood) ignoreKeySignalsForGood();
    if (!released) {
        released = true;
        takeLeftAnswers();
        if (how == Release::forHandOff) {
            // The cursor where the model has it: the game program goes on from there.
            const auto& last = renderer.last();
            noteEndPosition(last.cursorRow(), std::min(last.cursorColumn(), Screen::columns));
            giveBackWriteSignals();
        } else {
            noteEndRow();
        }
        // The same bytes as when a signal ends the launcher.
        giveBack(out);
    }
    // Keys typed for the launcher's last prompt are the launcher's, not the shell's.
    if (how == Release::forGood) ::tcflush(in, TCIFLUSH);
}

host::HostResult<TakenTerminal> takeTerminal() {
    TakenTerminal taken;
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        taken = {STDIN_FILENO, STDOUT_FILENO, -1, true};
    } else {
        const int own = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (own < 0) return host::HostCondition::notATerminal;
        taken = {own, own, own, false};
    }
    if (::tcgetattr(taken.in, &taken.found) != 0) {
        if (taken.own >= 0) ::close(taken.own);
        return host::HostCondition::notATerminal;
    }
    return taken;
}

TtyTerminal::TtyTerminal(Clock& clock, TerminalEnvironment environment, const TakenTerminal& taken) {
    const WindowSize window = windowSize(taken.out);
    const TerminfoFacts facts = findTerminfo(
        environment.term, {environment.terminfo.c_str(), environment.home.c_str(), environment.terminfoDirs.c_str()});
    const bool ownPage = keepAlternateScreen(facts.enterAlternate, facts.leaveAlternate);
    state_ = std::make_unique<State>(clock, std::move(environment), facts, taken, ownPage);
    auto& s = *state_;
    const termios& found = taken.found;
    s.openWakers();
    keepModes(s.in, found, rawModes(found), s.wake[1]);
    installHandlers();
    // The alternate screen's enter, the questions and a notice go out in one write.
    enterRawMode(false, s.out, [&] {
        s.countTypedAhead(found);
        return s.startUpBytes(window);
    });
}

TtyTerminal::~TtyTerminal() {
    release(Release::atEnd);
    removeHandlers();
    stopWaking();
    for (int fd : state_->wake)
        if (fd >= 0) ::close(fd);
    if (state_->timer >= 0) ::close(state_->timer);
    if (state_->ownFd >= 0) ::close(state_->ownFd);
}

std::optional<CursorPosition> TtyTerminal::startCursor() { return state_->start; }

void TtyTerminal::answered(const TerminalAnswer& answer) {
    auto& s = *state_;
    if (std::holds_alternative<KittyFlags>(answer)) {
        if (s.kitty) return;
        s.kitty = true;
        noteKittyPushed(); // before the push: a pop without a push is harmless, the reverse is not
        if (!s.released) s.writeAll(kittyPush);
    } else if (const auto* at = std::get_if<CursorReport>(&answer)) {
        if (!s.start) {
            s.start = CursorPosition{at->row, at->column};
            s.noteEndRow();
        }
    } else if (takeColourAnswer(s.answers, answer)) {
        s.upgradeColours();
    } else if (std::holds_alternative<DeviceAttributes>(answer)) {
        s.roundOpen = false;
    }
}

void TtyTerminal::present(const Screen& screen) {
    auto& s = *state_;
    if (s.released) return;
    if (redrawAsked()) s.takeSignals();
    s.presented = true;
    if (s.tooSmall || !rawModeInForce()) {
        // Kept as the picture to show when the window is large enough again, or the launcher
        // is in the foreground again.
        s.renderer.render(screen);
        s.renderer.forget();
        return;
    }
    s.show(s.renderer.render(screen));
}

std::string TtyTerminal::readInput(std::size_t most) {
    auto& s = *state_;
    // What comes now was typed while the notice stood, unless the picture was back on the screen
    // before: a resize not yet taken has not shown it.
    s.readWhileTooSmall = s.tooSmall;
    s.takeSignals();
    std::string bytes = s.pending.substr(0, most);
    s.pending.erase(0, bytes.size());
    char buffer[4096];
    while (bytes.size() < most) {
        const std::size_t wanted = std::min(sizeof buffer, most - bytes.size());
        const ssize_t n = ::read(s.in, buffer, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const auto got = static_cast<std::size_t>(n);
        const std::size_t ahead = std::min(got, s.typedAhead);
        if (s.typedAheadCrToLf) std::replace(buffer, buffer + ahead, '\n', '\r');
        s.typedAhead -= ahead;
        bytes.append(buffer, got);
        // A read that brought less than it asked for took all the terminal had: one more would
        // find nothing, and what comes after is the next wait's.
        if (got < wanted) break;
    }
    return bytes;
}

bool TtyTerminal::waitForInput(std::optional<Monotonic> deadline) {
    auto& s = *state_;
    for (;;) {
        if (!s.pending.empty()) return true;
        const bool wasTooSmall = s.tooSmall;
        s.takeSignals();
        // The picture is back: whoever waits for the window to grow looks again.
        if (wasTooSmall && !s.tooSmall) return false;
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

bool TtyTerminal::pictureHidden() { return state_->tooSmall; }

bool TtyTerminal::inputUnseen() { return state_->readWhileTooSmall; }

void TtyTerminal::bell() {
    if (!state_->released) state_->writeAll("\a");
}

bool TtyTerminal::canShow256Colours() { return canShowMode13(state_->renderer.depth()); }

bool TtyTerminal::standardStreamsAreTerminal() { return state_->streamsAreTerminal; }

void TtyTerminal::writeStandardOutput(std::string_view text) {
    const auto utf8 = cp437ToUtf8(text);
    writeQuietly(STDOUT_FILENO, utf8.data(), utf8.size());
}

void TtyTerminal::release(Release how) { state_->release(how); }

void TtyTerminal::suspend() {
    // The handler of SIGTSTP gives the terminal back, stops, and takes it again on SIGCONT.
    // In a process group without job control the kernel drops the stop and nothing changes.
    ::raise(SIGTSTP);
}

void TtyTerminal::reclaim() {
    auto& s = *state_;
    if (!s.released) return;
    s.released = false;
    ignoreWriteSignals();
    s.renderer.forget();
    // The alternate screen entered again is blanked at once, as at the start.
    enterRawMode(true, s.out, [&] { return s.tooSmall ? std::string() : s.renderer.blankPage(); });
}

} // namespace platform
