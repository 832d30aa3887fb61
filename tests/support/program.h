// What the sessions of the test support run (a program, its arguments, environment and folder)
// and how it ended; the same for a pseudo-terminal (vterm_session.h) and tmux (tmux_session.h).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// How long a session waits for a screen, an exit or the terminal to take keys, unless told.
inline constexpr std::chrono::milliseconds defaultTimeout{10000};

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
    std::optional<std::string> colorTerm{};   // COLORTERM, unset when nullopt
    std::optional<std::string> term{};        // TERM; nullopt: the terminal's own name
    std::filesystem::path workingDirectory{}; // empty: the test's current directory
    std::filesystem::path standardError{};    // a file (created empty) for stderr; empty: the pty
    // "NAME=value": the program's whole environment, in place of the clean one, term, colorTerm
    // and environment (the benchmarks give each program the same few variables).
    std::optional<std::vector<std::string>> wholeEnvironment{};
};

// The environment a Program gets ("NAME=value" strings): PATH, HOME, USER, TMPDIR and the
// sanitizer options passed on, TERM (`defaultTerm` when program.term is nullopt), LANG and
// LC_ALL C.UTF-8, COLORTERM only when asked for, then the additions of Program::environment;
// or Program::wholeEnvironment alone.
std::vector<std::string> programEnvironment(const Program& program, std::string_view defaultTerm);

} // namespace testing_support
