// Real terminal emulators on a virtual X server, for end-to-end tests: Xvfb started on a free
// display, xterm, kitty or a VTE terminal (sakura) opened on it running a shell script, real X key events sent with
// xdotool, and what the terminal shows read back: kitty's own screen text (remote control), or
// the pixels of a screenshot (xwd) at the text cells.
//
// Usage:
//     testing_support::XServer x;
//     if (!x.running()) GTEST_SKIP() << x.why();
//     testing_support::RealTerminal term(x, RealTerminal::Kind::kitty, "exec varnok", dir);
//     if (!term.started()) GTEST_SKIP() << term.why();
//     ASSERT_TRUE(term.waitForText("Varnok"));
//     term.keys({"Escape", "2"}, 10);   // 10 ms between the two
//
// Every process started here is ended by its own id (its process group) when the object goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// A program started in a process group of its own; stdout and stderr go to `log` (or nowhere).
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::filesystem::path& log = {}, int keepFd = -1);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Whether it could be started at all (the program exists).
    bool started() const { return pid_ > 0; }
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// The exit code of a program run to its end (-1 when it could not run or took longer than
// `timeout`), and what it wrote to standard output.
struct ProgramOutput {
    int status = -1;
    std::string output;
};
ProgramOutput runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Xvfb on a display it picks itself, 1280x1024 in 24-bit colour.
class XServer {
public:
    XServer();
    bool running() const { return process_ && !display_.empty(); }
    // Why it is not running, for GTEST_SKIP.
    const std::string& why() const { return why_; }
    // ":N"
    const std::string& display() const { return display_; }
    // The environment of a program shown on this server: PATH, HOME, DISPLAY, a UTF-8 locale,
    // Mesa's software renderer; nothing of the test's own terminal (no TERM, no COLORTERM).
    std::vector<std::string> environment() const;

private:
    std::unique_ptr<Process> process_;
    std::string display_;
    std::string why_;
};

// An RGB screenshot of a window: its width, height and pixels, row by row.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Whether any pixel of the text cell (row 1-25, column 1-80 of an 80x25 window) is `rgb`.
    bool cellHas(int row, int column, std::uint32_t rgb) const;
    // Whether every pixel of the cell is `rgb`.
    bool cellAll(int row, int column, std::uint32_t rgb) const;
};

class RealTerminal {
public:
    // kitty, xterm, sakura for the terminals built on VTE (GNOME's, Xfce's), and urxvt
    // (rxvt-unicode) with TERM=xterm, as on a machine whose terminfo lacks its own entry.
    enum class Kind { xterm, kitty, vte, urxvt };
    // The window's size at the start: 80x25 cells, or the terminal's own default (80x24 for
    // xterm and urxvt).
    enum class Size { fits, terminalsDefault };

    // Opens the terminal, running the shell script `script` in `directory`, with the server's
    // environment and `environment` added ("NAME=value"). The terminal sets TERM (and kitty
    // COLORTERM) as it does for its users. Waits for its window.
    RealTerminal(const XServer& x, Kind kind, const std::string& script, const std::filesystem::path& directory,
                 const std::vector<std::string>& environment = {}, Size size = Size::fits);
    ~RealTerminal();
    RealTerminal(const RealTerminal&) = delete;
    RealTerminal& operator=(const RealTerminal&) = delete;

    // Whether the terminal and its window came up; why not, for GTEST_SKIP.
    bool started() const { return !window_.empty(); }
    const std::string& why() const { return why_; }

    // Real key events (XTEST) into the window: X key names ("Escape", "Down", "Shift_L", "2"),
    // `delayMs` apart.
    void keys(const std::vector<std::string>& names, int delayMs = 30);
    // Typed text.
    void type(const std::string& text);

    // kitty only: the screen's text as the terminal holds it, rows joined by '\n'.
    std::string screenText();
    // Polls screenText until `text` appears within a row.
    testing::AssertionResult waitForText(const std::string& text,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(20));
    testing::AssertionResult waitForScreenText(const std::function<bool(const std::string&)>& done,
                                               std::string_view what,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // kitty only: the window resized to `columns` x `rows` cells.
    void resizeCells(int columns, int rows);
    // xterm and urxvt: the window made `columns` x `rows` cells large, as a player drags it.
    void resizeWindowCells(int columns, int rows);

    // A screenshot of the window (xterm and kitty alike).
    std::optional<Screenshot> screenshot();
    // Polls screenshots until `done` holds for one.
    testing::AssertionResult waitForPixels(const std::function<bool(const Screenshot&)>& done, std::string_view what,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    std::vector<std::string> environment_;
    Kind kind_;
    std::filesystem::path socket_;
    std::filesystem::path log_;
    std::unique_ptr<Process> process_;
    std::string window_;
    std::string why_;
};

// Polls `done` every 20 ms until it holds or `timeout` passes.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace testing_support
