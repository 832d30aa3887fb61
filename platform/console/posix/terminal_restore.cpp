// The terminal's restore on POSIX: process-wide state that only async-signal-safe calls touch,
// and the handlers of the signals that end, stop, continue or resize the launcher.
#include "platform/console/posix/terminal_restore.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "platform/console/terminal_end.h"
#include "platform/console/terminfo.h"

namespace platform {
namespace {

// What a signal handler needs to give the terminal back.
struct Kept {
    int fd = -1;
    termios found{};
    termios raw{};
    int wakeWrite = -1;
};
Kept g_kept;
volatile sig_atomic_t g_held = 0;   // the launcher holds the terminal: not given back at an end
volatile sig_atomic_t g_active = 0; // raw mode is in force (held, and not given up while stopped)
volatile sig_atomic_t g_redraw = 0; // resized or continued: draw everything again
volatile sig_atomic_t g_kitty = 0;  // the keyboard flags are pushed
volatile sig_atomic_t g_endRow = 0;
volatile sig_atomic_t g_endColumn = 1;
std::terminate_handler g_previousTerminate = nullptr;

// The alternate screen's strings, kept where a handler can read them.
struct AlternateScreen {
    char enter[longestAlternateString] = {};
    std::size_t enterLength = 0;
    char leave[longestAlternateString] = {};
    std::size_t leaveLength = 0;
};
AlternateScreen g_alternate;

// Every signal whose default action ends the process, with a core file or without, but for
// SIGKILL, which nothing catches, and the two of writeSignals; the real-time ones come on top.
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Ignored, so that the write that meets them fails with an error of its own (EPIPE, EFBIG) and
// the launcher goes on as after any failed write: a closed pipe, a file-size limit.
constexpr int writeSignals[] = {SIGPIPE, SIGXFSZ};

// The action each signal had before the handlers came, by signal number.
struct Previous {
    bool kept = false;
    struct sigaction action {};
};
std::array<Previous, NSIG> g_previous{};

// The end bytes of what is kept now.
std::size_t keptEndBytes(char (&out)[endBytesRoom]) {
    const TerminalEnd end{g_endRow, g_endColumn, g_kitty != 0,
                          std::string_view(g_alternate.leave, g_alternate.leaveLength)};
    return endBytes(end, out);
}

void enterAlternateScreen(int fd) { writeQuietly(fd, g_alternate.enter, g_alternate.enterLength); }

// Whether the launcher's process group is the terminal's foreground one: only then is the
// terminal its own to take, not the shell's that has it after a stop or a `bg`.
bool inForeground() {
    const pid_t group = ::tcgetpgrp(g_kept.fd);
    return group != -1 && group == ::getpgrp();
}

// After a stop: the terminal taken again as the launcher holds it, when it still holds it and
// is in the foreground; a terminal given back at an end, or the shell's, is left alone.
void retakeAfterStop() {
    if (!g_held || !inForeground()) return;
    // Stopped by a signal that could not be caught, the shell may have changed the modes.
    ::tcsetattr(g_kept.fd, TCSANOW, &g_kept.raw);
    if (!g_active) {
        enterAlternateScreen(g_kept.fd);
        if (g_kitty) writeQuietly(g_kept.fd, kittyPush.data(), kittyPush.size());
        g_active = 1;
    }
}

void restoreFromSignal() {
    if (!g_active) return;
    g_active = 0;
    char bytes[endBytesRoom];
    writeQuietly(g_kept.fd, bytes, keptEndBytes(bytes));
    ::tcsetattr(g_kept.fd, TCSANOW, &g_kept.found);
}

void wake() {
    g_redraw = 1;
    if (g_kept.wakeWrite >= 0) {
        const char c = 'w';
        [[maybe_unused]] const auto n = ::write(g_kept.wakeWrite, &c, 1);
    }
}

void onEndingSignal(int sig) {
    // Give the terminal back, then die of the signal as if nothing had caught it.
    restoreFromSignal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onSuspend(int) {
    const int savedErrno = errno;
    restoreFromSignal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Here again after SIGCONT: take the terminal back.
    struct sigaction action {};
    action.sa_handler = onSuspend;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    // Continued in the background (`bg`), it waits for the SIGCONT that brings it to the front.
    retakeAfterStop();
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    retakeAfterStop();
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

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    auto& previous = g_previous[static_cast<std::size_t>(sig)];
    ::sigaction(sig, &action, &previous.action);
    previous.kept = true;
}

// The signals whose handlers give the terminal back or take it again, held while the launcher does
// either itself: one that came in between could leave the terminal raw for the shell. Held, it
// comes right after, to a terminal that is whole.
class TerminalSignalsHeld {
public:
    TerminalSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&held, sig);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~TerminalSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    TerminalSignalsHeld(const TerminalSignalsHeld&) = delete;
    TerminalSignalsHeld& operator=(const TerminalSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

} // namespace

void writeQuietly(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a hung-up terminal takes nothing more
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void keepModes(int fd, const termios& found, const termios& raw, int wakeWrite) {
    g_kept.fd = fd;
    g_kept.found = found;
    g_kept.raw = raw;
    g_kept.wakeWrite = wakeWrite;
    g_kitty = 0;
    g_endRow = 0;
    g_endColumn = 1;
}

void stopWaking() { g_kept.wakeWrite = -1; }

bool keepAlternateScreen(std::string_view enter, std::string_view leave) {
    g_alternate = {};
    if (enter.empty() || leave.empty() || enter.size() > sizeof g_alternate.enter ||
        leave.size() > sizeof g_alternate.leave)
        return false;
    enter.copy(g_alternate.enter, enter.size());
    g_alternate.enterLength = enter.size();
    leave.copy(g_alternate.leave, leave.size());
    g_alternate.leaveLength = leave.size();
    return true;
}

void enterRawMode(bool flush, int out, const std::function<std::string()>& first) {
    const TerminalSignalsHeld held;
    ::tcsetattr(g_kept.fd, flush ? TCSAFLUSH : TCSANOW, &g_kept.raw);
    std::string bytes(g_alternate.enter, g_alternate.enterLength);
    if (g_kitty) bytes += kittyPush;
    if (first) bytes += first();
    writeQuietly(out, bytes.data(), bytes.size());
    g_held = 1;
    g_active = 1;
}

void noteKittyPushed() { g_kitty = 1; }

void noteEndPosition(int row, int column) {
    g_endRow = row;
    g_endColumn = column;
}

void giveBack(int out) {
    const TerminalSignalsHeld held;
    char bytes[endBytesRoom];
    const std::size_t length = keptEndBytes(bytes);
    g_held = 0;
    g_active = 0;
    writeQuietly(out, bytes, length);
    ::tcsetattr(g_kept.fd, TCSANOW, &g_kept.found);
}

bool takeRedraw() {
    if (!g_redraw) return false;
    g_redraw = 0;
    return true;
}

bool redrawAsked() { return g_redraw != 0; }

bool rawModeInForce() { return g_active != 0; }

void installHandlers() {
    for (int sig : endingSignals) install(sig, onEndingSignal, SA_RESETHAND);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, onEndingSignal, SA_RESETHAND);
    for (int sig : writeSignals) install(sig, SIG_IGN, 0);
    install(SIGTSTP, onSuspend, 0);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    g_previousTerminate = std::set_terminate(onTerminate);
}

void removeHandlers() {
    for (int sig = 1; sig < NSIG; ++sig) {
        auto& previous = g_previous[static_cast<std::size_t>(sig)];
        if (!previous.kept) continue;
        ::sigaction(sig, &previous.action, nullptr);
        previous.kept = false;
    }
    std::set_terminate(g_previousTerminate);
}

void giveBackWriteSignals() {
    for (int sig : writeSignals) {
        const auto& previous = g_previous[static_cast<std::size_t>(sig)];
        if (previous.kept) ::sigaction(sig, &previous.action, nullptr);
    }
}

void ignoreWriteSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : writeSignals)
        if (g_previous[static_cast<std::size_t>(sig)].kept) ::sigaction(sig, &ignore, nullptr);
}

void ignoreKeySignalsForGood() {
    // Ignored before the terminal gives signals again, and kept so when the handlers are taken
    // down: a Ctrl+C between here and the exit would otherwise be a death by signal, a
    // Ctrl+Backslash a core file.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) {
        ::sigaction(sig, &ignore, nullptr);
        g_previous[static_cast<std::size_t>(sig)].action = ignore;
    }
}

} // namespace platform
