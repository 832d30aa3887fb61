// A program run in a new 80x25 pseudo-terminal and read back through a real terminal emulator
// (libvterm, vterm_screen.h): what a player's terminal would show, cell by cell, for end-to-end
// tests; the benchmarks time its reads (bench/pty_run.h).
//
// Usage:
//     testing_support::TerminalSession session({.path = VARNOK_BINARY, .workingDirectory = dir});
//     ASSERT_TRUE(session.waitForText("Varnok"));          // polls; shows the screen on failure
//     EXPECT_EQ(session.cell(12, 20).text, "V");           // rows 1..25, columns 1..80
//     EXPECT_EQ(session.cell(12, 20).fg, (Rgb{255, 255, 255}));
//     EXPECT_EQ(session.cell(12, 20).fgIndex, 15);         // palette index, when one was sent
//     session.sendKeys("\r");                              // raw bytes, as typed
//     session.pressKey(VTERM_KEY_UP);                      // encoded as the terminal would
//     EXPECT_EQ(session.waitForExit(), ExitStatus::exited(0));
//     EXPECT_TRUE(session.termiosUnchanged());             // the terminal is left as it was found
//
// The program is started with posix_spawn (no shell), as the session leader with the pty as its
// controlling terminal, in the pty's default cooked mode (ICANON, ECHO, ISIG, ICRNL, OPOST),
// with every signal at its default and none blocked, and no file of the test process open but
// its standard streams. Its environment is programEnvironment's (program.h) with TERM
// xterm-256color. Queries the program sends (cursor position, device attributes) are answered
// by the emulator, as a real terminal would, unless the session plays another terminal
// (TerminalAnswers).
//
// Harness faults (no pty, the program cannot start, keys cannot be written) throw
// std::system_error or std::runtime_error, which fails the test with the message.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/program.h"
#include "support/vterm_screen.h"

namespace testing_support {

// What the terminal answers to the program's questions.
enum class TerminalAnswers {
    xterm, // the emulator's answers (cursor position, device attributes), as xterm gives them
    kitty, // those, and first the kitty keyboard protocol's flags (0) when asked for them
    none,  // nothing: a terminal that answers no question
};

// The screen condition waited for by waitForScreen.
using ScreenPredicate = std::function<bool(const VtermScreen&)>;

// A program running in a pseudo-terminal whose output feeds a VtermScreen.
// The destructor kills the program's process group (SIGKILL) if it still runs, and reaps it.
class TerminalSession {
public:
    // Starts the program at once, in a terminal that answers as `answers` says. Throws
    // std::system_error when the pty cannot be made and std::runtime_error when the program
    // cannot start there (no such program or working directory; with errno's text).
    explicit TerminalSession(const Program& program, TerminalAnswers answers = TerminalAnswers::xterm);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    const VtermScreen& screen() const { return screen_; }
    Cell cell(int row, int col) const { return screen_.cell(row, col); }
    std::string rowText(int row) const { return screen_.rowText(row); }
    std::string text(int row, int col, int count) const { return screen_.text(row, col, count); }
    std::string screenText() const { return screen_.screenText(); }
    Position cursor() const { return screen_.cursor(); }
    bool cursorVisible() const { return screen_.cursorVisible(); }

    // Reads the program's output until `text` is on screen. Fails (with the screen) when the
    // timeout passes or the program has ended and all its output is read.
    testing::AssertionResult waitForText(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
    // As waitForText, until `predicate` holds; `what` names the condition in the message.
    testing::AssertionResult waitForScreen(const ScreenPredicate& predicate,
                                           std::chrono::milliseconds timeout = defaultTimeout,
                                           std::string_view what = "the screen condition");
    // Reads whatever output arrives within `timeout` (none: only what is there now).
    void pump(std::chrono::milliseconds timeout = std::chrono::milliseconds{0});
    // One read, for timing: waits until output comes, reads what one read() gives, shows it and
    // answers; the time just after the read. nullopt when `deadline` passes first or the
    // terminal has hung up.
    std::optional<std::chrono::steady_clock::time_point> readOnce(std::chrono::steady_clock::time_point deadline);

    // Writes bytes to the program's terminal as typed. Throws std::system_error when the
    // terminal is closed or the program has not taken them all within `timeout`.
    void sendKeys(std::string_view bytes, std::chrono::milliseconds timeout = defaultTimeout);
    // Sends a key or character encoded by the emulator (honours the modes the program set).
    void pressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void typeChar(char32_t ch, VTermModifier modifiers = VTERM_MOD_NONE);

    // A slow terminal: while held, the emulator's answers to the program's queries are kept
    // instead of sent; takeHeldAnswers gives them to the test (which sends them when it likes)
    // and sends the later ones at once again.
    void holdAnswers() { holding_ = true; }
    std::string takeHeldAnswers();

    // Reads output until the program has ended and reaps it; nullopt when the timeout passes.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
    // Sends `signal` to the program (not to its process group).
    void sendSignal(int signal);
    // Gives the pseudo-terminal a new size, which sends SIGWINCH to its foreground programs; the
    // emulator stays 80x25 and shows what the program draws for the new size in its top left.
    void resize(int rows, int columns);
    pid_t pid() const { return pid_; }
    // Just before the program was started.
    std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }
    bool hasExited() const { return status_.has_value(); }
    // Every writer has closed the terminal and all output is read.
    bool hungUp() const { return hungUp_; }

    // Every byte the program wrote so far, and their count.
    const std::string& received() const { return received_; }
    std::uint64_t bytesReceived() const { return received_.size(); }

    // The terminal settings (of the pty's slave side) before the program started, and now
    // (also after it ended). Throws std::system_error when they cannot be read.
    termios termiosAtStart() const { return termiosAtStart_; }
    termios termiosNow() const;
    // Whether the settings now equal those at the start; the message names what differs.
    testing::AssertionResult termiosUnchanged() const;

private:
    enum class ReadResult { bytes, none, hungUp };
    ReadResult readChunk();
    bool readAvailable();
    void process();
    void writeAll(std::string_view bytes, std::chrono::milliseconds timeout = defaultTimeout);
    void reapIfEnded();
    testing::AssertionResult waitUntil(const ScreenPredicate& predicate, std::chrono::milliseconds timeout,
                                       std::string_view what);
    int pollTimeout(std::chrono::steady_clock::time_point deadline) const;

    VtermScreen screen_;
    TerminalAnswers answers_;
    int master_ = -1;
    int pidfd_ = -1;
    pid_t pid_ = -1;
    std::string slaveName_;
    termios termiosAtStart_{};
    std::chrono::steady_clock::time_point startedAt_{};
    bool hungUp_ = false; // every writer closed the terminal and all output was read
    std::optional<ExitStatus> status_;
    std::string received_;
    std::string unprocessed_;
    bool holding_ = false;
    std::string held_;
};

} // namespace testing_support
