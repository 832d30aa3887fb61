// What gives the terminal back on every way out, signals and crashes included: the modes found
// and the raw modes, the end, and the signal handlers. The handlers run at any moment, so all
// they touch is process-wide and async-signal-safe; the tty back end sets it up and drives it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes all of it unless the terminal takes nothing more (hung up); async-signal-safe.
void writeQuietly(int fd, const char* data, std::size_t length);

// Keeps the terminal `fd`, its modes found and raw, and where a signal that asks for a redraw
// (resize, continue) writes a byte to wake the wait (-1: nowhere). Starts a new end: no flags
// pushed, the cursor left where it is.
void keepModes(int fd, const termios& found, const termios& raw, int wakeWrite);
// No more wake-ups: the wait's pipe is closed.
void stopWaking();

// The terminal's alternate screen: `enter` is sent whenever raw mode begins, `leave` at every
// end, a signal's included (both empty: none, the picture is drawn on the screen as found).
// Strings longer than longestAlternateString are not taken. Whether the alternate screen is used.
bool keepAlternateScreen(std::string_view enter, std::string_view leave);

// Raw mode on the alternate screen (what was typed dropped when `flush`), the keyboard flags
// pushed again on `out` when they were; from here on every end restores the terminal. `first`
// runs once the modes are set, with the signals still held; what it returns goes out in the same
// write as the alternate screen's enter.
void enterRawMode(bool flush, int out, const std::function<std::string()>& first = {});
// The keyboard flags are pushed: every end pops them.
void noteKittyPushed();
// Where the cursor goes at an end (TerminalEnd's row and column).
void noteEndPosition(int row, int column = 1);
// Gives the terminal back at once: the end bytes written to `out`, the modes found restored;
// raw mode is no longer in force.
void giveBack(int out);

// Since the last call: whether the window was resized or the launcher continued after a stop,
// so that everything must be drawn again. Clears it.
bool takeRedraw();
bool redrawAsked();
// Whether raw mode is in force: false once the terminal is given back, and while a launcher
// continued in the background waits to be brought to the front.
bool rawModeInForce();

// The handlers: a signal whose default action ends the process (real-time ones included) gives
// the terminal back and then ends it as that signal would. SIGPIPE and SIGXFSZ are ignored, so
// the write that meets them fails with an error. Ctrl+Z (SIGTSTP) gives the terminal back while
// stopped; SIGCONT takes it again, but only while the launcher holds it (never after an end) and
// only in the terminal's foreground (never the shell's after `bg`); SIGCONT and SIGWINCH ask for
// a redraw; std::terminate gives it back too.
// removeHandlers puts back each signal's action found.
void installHandlers();
void removeHandlers();
// Before the hand-off: SIGPIPE and SIGXFSZ get back their actions found, for the program run in
// the launcher's place; ignoreWriteSignals ignores them again when the launcher goes on.
void giveBackWriteSignals();
void ignoreWriteSignals();
// For the launcher's end: SIGINT, SIGQUIT and SIGTSTP ignored from now on, also once the
// handlers are removed, so that no key can turn the end into a death by signal.
void ignoreKeySignalsForGood();

} // namespace platform
