// What gives the terminal back on every way out, signals and crashes included: the modes found
// and the raw modes, the bytes that end the picture, and the signal handlers. The handlers run
// at any moment, so everything they touch is process-wide and async-signal-safe; the terminal
// back end (tty_terminal.*) sets it up and drives it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The kitty keyboard flags pushed: disambiguate (1), alternate keys (4), all keys as escape
// codes (8, so that Shift, Ctrl or Alt alone are seen) and their text (16).
inline constexpr std::string_view kittyPush = "\x1b[>29u";
inline constexpr std::string_view kittyPop = "\x1b[<u";

// The room endBytes needs: the cursor's place, the keyboard flags popped, the reset, and the
// alternate screen left (at most 32 bytes).
inline constexpr std::size_t endBytesRoom = 80;

// Writes all of it unless the terminal takes nothing more (hung up); async-signal-safe.
void writeQuietly(int fd, const char* data, std::size_t length);

// Keeps the terminal `fd`, the modes it was found in and the raw modes, and where a signal that
// asks for a redraw (resize, continue) writes a byte to wake the wait (-1: nowhere).
void keepModes(int fd, const termios& found, const termios& raw, int wakeWrite);
// No more wake-ups: the wait's pipe is closed.
void stopWaking();

// The terminal's alternate screen: `enter` is sent whenever raw mode begins, `leave` at every
// end, a signal's included (both empty: the terminal has none, the picture is drawn on the
// screen as found). Strings longer than 32 bytes are not taken.
void keepAlternateScreen(std::string_view enter, std::string_view leave);

// Puts the terminal into raw mode (dropping what was typed when `flush`) on the alternate screen,
// the keyboard flags pushed again on `out` when they were; from here on every end restores it.
// `first`, when given, runs once the modes are set, with the signals still held, and what it
// returns goes out in the same write as the alternate screen's enter.
void enterRawMode(bool flush, int out, const std::function<std::string()>& first = {});
// The keyboard flags are pushed: every end pops them.
void noteKittyPushed();
// Where the cursor goes at an end: row 1-25 and its column, 26 for the start of the line below
// row 25, 0 for where it is.
void noteEndPosition(int row, int column = 1);
// The bytes that give the terminal back at an end: the cursor to the end position, the keyboard
// flags popped, colours reset, the cursor shown, the alternate screen left. Async-signal-safe.
std::size_t endBytes(char (&out)[endBytesRoom]);
// Gives the terminal back at once: the end bytes written to `out`, the modes found restored;
// raw mode is no longer in force.
void giveBack(int out);

// Since the last call: whether the window was resized or the launcher continued after a stop,
// so that everything must be drawn again. Clears it.
bool takeRedraw();
bool redrawAsked();

// The handlers: each signal that would end the launcher (every one whose default action ends
// the process, the real-time ones included) gives the terminal back first and then ends it as
// that signal would; SIGPIPE and SIGXFSZ are ignored, so that the write that meets them fails
// with an error; Ctrl+Z (SIGTSTP) gives the terminal back while stopped and takes it again;
// SIGCONT and SIGWINCH ask for a redraw; std::terminate gives it back too. Each signal's action
// found is kept and put back by removeHandlers.
void installHandlers();
void removeHandlers();
// Before the hand-off: SIGPIPE and SIGXFSZ get back the actions they were found with, so that
// the program run in the launcher's place has them as the launcher had; ignoreWriteSignals
// ignores them again when the launcher goes on.
void giveBackWriteSignals();
void ignoreWriteSignals();
// For the launcher's end: SIGINT, SIGQUIT and SIGTSTP ignored from now on, and kept ignored
// when the handlers are removed, so that no key can turn the end into a death by signal.
void ignoreKeySignalsForGood();

} // namespace platform
