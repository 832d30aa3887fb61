// A program run in a new 80x25 pseudo-terminal and read back through a real terminal emulator
// (libvterm): what a player's terminal would show, cell by cell, for end-to-end tests.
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
// The program is started with execve (no shell), as the session leader with the pty as its
// controlling terminal, in the pty's default cooked mode (ICANON, ECHO, ISIG, ICRNL, OPOST).
// Its environment is clean: PATH, HOME, USER, TMPDIR and the sanitizer options are passed on,
// TERM is xterm-256color, LANG and LC_ALL are C.UTF-8, COLORTERM only when asked for, then the
// additions of Program::environment. Queries the program sends (cursor position, device
// attributes) are answered by the emulator, as a real terminal would.
//
// Colours: palette entries 0..15 are xterm's defaults (users re-theme these, so compare
// fgIndex/bgIndex for them), 16..255 xterm's 256-colour cube and greys, default colours
// light grey (E5E5E5) on black, flagged by fgDefault/bgDefault.
//
// Harness faults (no pty, fork or exec failed, keys cannot be written) throw std::system_error
// or std::runtime_error, which fails the test with the message.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;
inline constexpr std::chrono::milliseconds defaultTimeout{10000};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& rgb); // "#AA5500"

// A screen position, 1-based as in CSI row;col H.
struct Position {
    int row = 1;
    int col = 1;
    friend bool operator==(const Position&, const Position&) = default;
};
std::ostream& operator<<(std::ostream& out, const Position& position);

// One character cell as the terminal shows it.
struct Cell {
    std::string text = " ";       // the character (with any combining marks) as UTF-8; a blank
                                  // cell is " ", the right half of a double-width character ""
    char32_t ch = U' ';           // the first code point (U' ' blank, 0 right half)
    int width = 1;                // 1, 2 for a double-width character, 0 for its right half
    Rgb fg;                       // colours as RGB, the default colours resolved; as sent,
    Rgb bg;                       // so `reverse` does not swap them
    std::optional<int> fgIndex;   // palette index, when the colour was sent as one (SGR 30-37,
    std::optional<int> bgIndex;   // 90-97, 38;5;n and the background forms)
    bool fgDefault = true;        // no colour sent (or SGR 39 / 49)
    bool bgDefault = true;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};
std::ostream& operator<<(std::ostream& out, const Cell& cell);

// How a program ended.
struct ExitStatus {
    int code = -1;  // the exit code when it exited, else -1
    int signal = 0; // the signal that ended it, else 0
    static ExitStatus exited(int code) { return {code, 0}; }
    static ExitStatus killedBy(int signal) { return {-1, signal}; }
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// What to run. argv[0] is `path`; `args` follow.
struct Program {
    std::filesystem::path path{};
    std::vector<std::string> args{};
    // Added after the defaults, in order; a value of nullopt removes the variable.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
    std::optional<std::string> colorTerm{}; // COLORTERM, unset when nullopt
    std::optional<std::string> term{};    // TERM; nullopt: the terminal's own name
    std::filesystem::path workingDirectory{}; // empty: the test's current directory
    std::filesystem::path standardError{};    // a file (created empty) for stderr; empty: the pty
};

// The environment a Program gets ("NAME=value" strings): see the file comment.
// `defaultTerm` is used when program.term is nullopt.
std::vector<std::string> programEnvironment(const Program& program, std::string_view defaultTerm);

// The libvterm emulator of an 80x25 terminal, without I/O: bytes in, cells and cursor out.
// Movable; rows 1..25 and columns 1..80 (others throw std::out_of_range).
class VtermScreen {
public:
    VtermScreen();
    ~VtermScreen();
    VtermScreen(VtermScreen&&) noexcept;
    VtermScreen& operator=(VtermScreen&&) noexcept;
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Interprets bytes the program wrote.
    void write(std::string_view bytes);
    // Encodes a key or a character as an xterm-like terminal sends it (in the modes the program
    // set, e.g. application cursor keys); the bytes join the answers.
    void encodeKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void encodeChar(char32_t ch, VTermModifier modifiers = VTERM_MOD_NONE);
    // The bytes the terminal sent back since the last call (query answers, encoded keys).
    std::string takeAnswers();

    Cell cell(int row, int col) const;
    // The row's characters, trailing blanks removed.
    std::string rowText(int row) const;
    // `count` cells from (row, col) on, blanks kept.
    std::string text(int row, int col, int count) const;
    // All rows as rowText, joined by '\n'.
    std::string screenText() const;
    // Whether `needle` appears within a row (or across rows when it holds '\n').
    bool contains(std::string_view needle) const;
    // The screen with row numbers and the cursor, for failure messages.
    std::string dump() const;

    Position cursor() const;
    bool cursorVisible() const;
    int bellCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The screen condition waited for by waitForScreen.
using ScreenPredicate = std::function<bool(const VtermScreen&)>;

// A program running in a pseudo-terminal whose output feeds a VtermScreen.
// The destructor kills the program's process group (SIGKILL) if it still runs, and reaps it.
class TerminalSession {
public:
    // Starts the program at once. Throws std::system_error when the pty or fork fails and
    // std::runtime_error when the working directory or execve fails (with errno's text).
    explicit TerminalSession(const Program& program);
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
    testing::AssertionResult waitForText(std::string_view text,
                                         std::chrono::milliseconds timeout = defaultTimeout);
    // As waitForText, until `predicate` holds; `what` names the condition in the message.
    testing::AssertionResult waitForScreen(const ScreenPredicate& predicate,
                                           std::chrono::milliseconds timeout = defaultTimeout,
                                           std::string_view what = "the screen condition");
    // Reads whatever output arrives within `timeout` (none: only what is there now).
    void pump(std::chrono::milliseconds timeout = std::chrono::milliseconds{0});

    // Writes bytes to the program's terminal as typed. Throws std::system_error when the
    // terminal is closed or nothing is taken within defaultTimeout.
    void sendKeys(std::string_view bytes);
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
    bool hasExited() const { return status_.has_value(); }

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
    bool readAvailable();
    void process();
    void writeAll(std::string_view bytes);
    void reapIfEnded();
    testing::AssertionResult waitUntil(const ScreenPredicate& predicate,
                                       std::chrono::milliseconds timeout, std::string_view what);
    int pollTimeout(std::chrono::steady_clock::time_point deadline) const;

    VtermScreen screen_;
    int master_ = -1;
    int pidfd_ = -1;
    pid_t pid_ = -1;
    std::string slaveName_;
    termios termiosAtStart_{};
    bool hungUp_ = false; // every writer closed the terminal and all output was read
    std::optional<ExitStatus> status_;
    std::string received_;
    std::string unprocessed_;
    bool holding_ = false;
    std::string held_;
};

} // namespace testing_support
