// A program run in tmux, the second real terminal of the end-to-end tests: a private server
// (its own socket in a temporary directory, no user configuration), one detached 80x25 pane,
// keys sent with send-keys, the screen read back with capture-pane.
//
// Usage:
//     if (!testing_support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
//     testing_support::TmuxSession tmux({.path = VARNOK_BINARY});
//     ASSERT_TRUE(tmux.waitForText("Varnok"));
//     EXPECT_EQ(tmux.screen().cell(12, 20).fgIndex, 15);   // capture-pane -e read by libvterm
//     tmux.sendKeyNames({"Up", "Enter"});                  // encoded by tmux for the pane's modes
//     EXPECT_EQ(tmux.waitForExit(), ExitStatus::exited(0));
//
// tmux 3.3 does not reliably keep a pane program's exit status, so the pane runs a fixed
// /bin/sh script that runs the program in its foreground and writes the status to a file:
// the program's path and arguments are the script's positional parameters, so no shell
// metacharacter in them matters. The program is that shell's child, in the foreground of the
// pane's terminal. An exit code above 128 reads as the signal (code - 128), as shells report
// it. The pane's TERM is tmux-256color unless Program::term says otherwise; the rest of the
// environment is as for TerminalSession, plus tmux's own TMUX and TMUX_PANE.
// The status line is off, so the pane is the whole 80x25 window, and the pane stays after
// the program ends (without a message) so its last screen can be read. Waiting polls
// capture-pane every few milliseconds: tmux gives no notice of new output.
//
// Harness faults (tmux missing or failing) throw std::runtime_error.
#pragma once

#include "support/vterm_session.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TmuxSession {
public:
    // Whether a tmux binary is on PATH.
    static bool available();

    // Starts a private tmux server with the program in its only pane. Throws std::runtime_error
    // when tmux is missing or refuses.
    explicit TmuxSession(const Program& program);
    // Kills the server (and with it the program) and removes the temporary directory.
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // The pane now, as 25 lines (capture-pane -p; -e adds the SGR sequences), trailing blanks
    // removed by tmux.
    std::vector<std::string> capture(bool withEscapes = false) const;
    std::string rowText(int row) const;
    // The pane now, with colours, attributes and cursor, read into a libvterm screen.
    VtermScreen screen() const;

    // Polls the pane until `text` is on it; fails with the pane's lines after the timeout.
    testing::AssertionResult waitForText(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
    testing::AssertionResult waitForScreen(const ScreenPredicate& predicate,
                                           std::chrono::milliseconds timeout = defaultTimeout,
                                           std::string_view what = "the screen condition");

    // Sends bytes to the program exactly as given (send-keys -H).
    void sendKeys(std::string_view bytes);
    // Sends tmux key names ("Up", "F1", "C-c", "Escape"), encoded by tmux for the pane's modes.
    void sendKeyNames(const std::vector<std::string>& names);

    // Polls until the program has ended; nullopt when the timeout passes.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
    // Sends `signal` to the program (nothing once it has ended). Throws std::system_error
    // when kill fails.
    void sendSignal(int signal);
    // The program's process id. Throws std::runtime_error when it is not running.
    pid_t pid() const;

    // Runs one tmux command against this server and returns its standard output. Throws
    // std::runtime_error (with tmux's message) when it fails.
    std::string tmux(const std::vector<std::string>& args) const;

private:
    std::string display(const std::string& format) const;
    std::optional<ExitStatus> exitStatus() const;

    std::filesystem::path directory_;
    std::filesystem::path socket_;
    std::string tmuxPath_;
    std::vector<std::string> environment_;
    std::string pane_;
    std::filesystem::path status_;
    mutable pid_t programPid_ = -1;
};

} // namespace testing_support
