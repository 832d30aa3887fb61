// A program run in a private tmux server: see tmux_session.h.
#include "support/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// How often the pane is looked at while waiting.
constexpr int pollIntervalMs = 10;

// Runs the program ($2...) in the foreground of the pane and writes its exit status to $1.
// tmux 3.3 loses the status of a pane's program now and then, so it is kept here. The traps
// keep the shell alive for the write when the terminal's signals end the program; caught
// signals are reset to their defaults in the program.
constexpr const char* statusScript = "s=$1; shift; trap : HUP INT QUIT TERM; \"$@\"; echo $? > \"$s\"";

// When the spawn itself fails, err holds the system's message for it; when a pipe cannot be made,
// both strings stay empty.
struct CommandResult {
    int status = -1; // waitpid status; -1 when it could not be started
    std::string out;
    std::string err;
};

// Runs `path` with `args` (argv[0] included) and `environment`, collecting both outputs.
// Gives up on a command still running after defaultTimeout.
CommandResult runCommand(const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    CommandResult result;
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipes' own descriptors out of the command, which gets only the
    // copies made by dup2 as 1 and 2. Together with the parent closing its write ends after the
    // spawn, this lets a read here reach end of file once the command's side is closed.
    if (pipe2(out, O_CLOEXEC) < 0) return result;
    if (pipe2(err, O_CLOEXEC) < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // posix_spawn wants arrays of writable char pointers ended by a null. The pointers lead into
    // these local copies, so the copies must stay unchanged until the spawn has returned.
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = environment;
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        result.err = std::strerror(spawned);
        return result;
    }

    const auto deadline = Clock::now() + defaultTimeout;
    // Both outputs are drained together, since a command blocked on a full stderr pipe would never
    // finish the stdout being read. A descriptor of -1 marks a finished stream, and poll skips
    // negative ones.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && Clock::now() < deadline) {
        // Rounding up turns a remaining 0.4 ms into a 1 ms wait; rounding down would give 0 and a
        // busy loop until the deadline. The max covers a deadline that passed since the loop's
        // test.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(fds, 2, static_cast<int>(std::max<long long>(left.count(), 0))) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    // A stream still open means that the loop gave up, so the command is killed before the wait
    // below, which would otherwise block on it. With both open the signal goes out twice, which is
    // harmless: the process keeps its number until waitpid collects it.
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
            kill(pid, SIGKILL); // it outlived the deadline
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.status = status;
    return result;
}

bool succeeded(const CommandResult& r) { return r.status >= 0 && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0; }

// Takes the first match in PATH order, as a shell would, but skips empty entries instead of
// reading them as the current directory.
std::optional<std::string> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Takes off line ends only; other trailing blanks stay. A pane id has to lose its newline before
// it can serve as a -t target.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Reads to the end of the stream without asking for a size, because files under /proc report a
// size of 0. A file that cannot be opened gives an empty string, which pid() takes as "no such
// process now".
std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// With no descriptors poll is a plain sleep. A signal may cut it short, which only makes the
// caller look again sooner.
void pauseBetweenLooks() { poll(nullptr, 0, pollIntervalMs); }

// The newline between rows means that a searched text matches across two rows only if it holds
// that newline itself.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

} // namespace

bool TmuxSession::available() { return findOnPath("tmux").has_value(); }

// The destructor does not run when a constructor throws, so the failures after the directory is
// made remove it themselves.
TmuxSession::TmuxSession(const Program& program) {
    auto tmuxPath = findOnPath("tmux");
    if (!tmuxPath) throw std::runtime_error("tmux is not installed");
    tmuxPath_ = *tmuxPath;
    environment_ = programEnvironment(program, "tmux-256color");
    std::string term = "tmux-256color";
    // Reads TERM back from the finished environment, since additions or wholeEnvironment may have
    // changed it. Without any TERM entry the default name stays.
    for (const auto& var : environment_) {
        if (var.starts_with("TERM=")) term = var.substr(5);
    }
    // The name is written between double quotes in the configuration, so a quote, backslash or
    // dollar sign in it would change what tmux parses. The cast is needed because isalnum is
    // undefined for negative char values.
    if (term.empty() || !std::all_of(term.begin(), term.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '+';
        })) {
        throw std::runtime_error("TmuxSession: unusable TERM name \"" + term + "\"");
    }

    // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
    // afterwards holds the real path. The directory is open to its owner only.
    std::string pattern = (std::filesystem::temp_directory_path() / "varnok-tmux-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    directory_ = pattern;
    socket_ = directory_ / "socket";
    const auto config = directory_ / "tmux.conf";
    {
        // The inner scope closes the stream, and so flushes it, before tmux is started and reads
        // the file.
        std::ofstream conf(config);
        conf << "set -g status off\n"
                "set -g remain-on-exit on\n"
                "set -g remain-on-exit-format \"\"\n"
                "set -g default-terminal \""
             << term
             << "\"\n"
                "set -g default-size 80x25\n";
        if (!conf) {
            std::error_code ignored;
            std::filesystem::remove_all(directory_, ignored);
            throw std::runtime_error("cannot write " + config.string());
        }
    }

    // A detached session needs no terminal of its own, hence the explicit size. -P with -F prints
    // the new pane's id, such as %0, which becomes the target of the later commands.
    std::vector<std::string> args{
        tmuxPath_,     "-u", "-S",        socket_.string(),           "-f", config.string(),
        "new-session", "-d", "-x",        std::to_string(screenCols), "-y", std::to_string(screenRows),
        "-P",          "-F", "#{pane_id}"};
    // This has to come before the "--" added below, after which tmux reads every word as part of
    // the pane's command.
    if (!program.workingDirectory.empty()) {
        args.insert(args.end(), {"-c", program.workingDirectory.string()});
    }
    // tmux runs a command of two or more words with execvp (one word would go to a shell).
    // The program's words reach it as the positional parameters of this script, never parsed.
    status_ = directory_ / "status";
    // The word "sh" fills $0, so the status path is $1 and the program $2. After the script's
    // shift, "$@" is the program followed by its arguments.
    args.insert(args.end(), {"--", "/bin/sh", "-c", statusScript, "sh", status_.string(), program.path.string()});
    args.insert(args.end(), program.args.begin(), program.args.end());
    // This call also starts the server, which takes over the environment given here and hands it
    // on to the pane's shell and the program.
    const CommandResult started = runCommand(tmuxPath_, args, environment_);
    if (!succeeded(started)) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        throw std::runtime_error("tmux new-session failed: " + started.err);
    }
    pane_ = trimmed(started.out);
}

TmuxSession::~TmuxSession() {
    // Goes through runCommand because tmux() throws on failure, which a destructor must not do;
    // the server may already be gone. It comes before the removal since the command reaches the
    // server through the socket in that directory.
    runCommand(tmuxPath_, {tmuxPath_, "-S", socket_.string(), "kill-server"}, environment_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
    // The socket option stands before the subcommand, so no command can reach a tmux server that
    // the user is running.
    std::vector<std::string> argv{tmuxPath_, "-S", socket_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = runCommand(tmuxPath_, argv, environment_);
    if (!succeeded(r)) {
        throw std::runtime_error("tmux " + (args.empty() ? std::string() : args[0]) + " failed: " + r.err);
    }
    return r.out;
}

std::string TmuxSession::display(const std::string& format) const {
    return trimmed(tmux({"display-message", "-p", "-t", pane_, format}));
}

std::vector<std::string> TmuxSession::capture(bool withEscapes) const {
    std::vector<std::string> args{"capture-pane", "-p", "-t", pane_};
    // -N keeps trailing spaces, which matter here because they can carry a background colour.
    if (withEscapes) args.insert(args.end(), {"-e", "-N"});
    std::istringstream text(tmux(args));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Pads with empty lines or cuts to the screen's height, so callers may index any row without
    // checking the count.
    lines.resize(screenRows);
    return lines;
}

std::string TmuxSession::rowText(int row) const {
    if (row < 1 || row > screenRows) throw std::out_of_range("no row " + std::to_string(row));
    return capture()[static_cast<size_t>(row - 1)];
}

VtermScreen TmuxSession::screen() const {
    VtermScreen screen;
    const auto lines = capture(true);
    // Each row is placed by a cursor position sequence instead of a newline, so a row that fills
    // all columns cannot wrap or scroll the screen.
    for (int row = 1; row <= screenRows; ++row) {
        screen.write("\x1b[" + std::to_string(row) + ";1H");
        screen.write(lines[static_cast<size_t>(row - 1)]);
    }
    // tmux counts the cursor from 0 and the escape sequence from 1: x 0 and y 24 become row 25,
    // column 1. The attributes are reset first so that those of the last row do not linger.
    int x = 0;
    int y = 0;
    int shown = 1;
    std::istringstream(display("#{cursor_x} #{cursor_y} #{cursor_flag}")) >> x >> y >> shown;
    screen.write("\x1b[0m\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H");
    if (!shown) screen.write("\x1b[?25l");
    return screen;
}

testing::AssertionResult TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
    // The pane is looked at before the clock, so even a timeout of 0 gets one look, and a failure
    // prints the very lines that were searched.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto lines = capture();
        const std::string joined = joinLines(lines);
        if (joined.find(text) != std::string::npos) return testing::AssertionSuccess();
        if (Clock::now() >= deadline) {
            std::ostringstream out;
            out << "text \"" << text << "\": not in the tmux pane after " << timeout.count() << " ms:";
            for (size_t i = 0; i < lines.size(); ++i) out << '\n' << (i + 1) << '|' << lines[i];
            return testing::AssertionFailure() << out.str();
        }
        pauseBetweenLooks();
    }
}

testing::AssertionResult TmuxSession::waitForScreen(const ScreenPredicate& predicate, std::chrono::milliseconds timeout,
                                                    std::string_view what) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // One snapshot serves both the predicate and the dump, so a failure shows exactly the
        // screen that was refused.
        const VtermScreen now = screen();
        if (predicate(now)) return testing::AssertionSuccess();
        if (Clock::now() >= deadline) {
            return testing::AssertionFailure() << what << ": not in the tmux pane after " << timeout.count() << " ms\n"
                                               << now.dump();
        }
        pauseBetweenLooks();
    }
}

void TmuxSession::sendKeys(std::string_view bytes) {
    // Every byte becomes an argument of its own, so long input is split to keep each command line
    // short: 600 bytes go out as 256, 256 and 88, in order, each command finishing before the
    // next.
    constexpr size_t chunk = 256;
    for (size_t start = 0; start < bytes.size(); start += chunk) {
        std::vector<std::string> args{"send-keys", "-t", pane_, "-H"};
        for (const char c : bytes.substr(start, chunk)) {
            char hex[3];
            // Without the cast a byte such as 0xc3 could be sign-extended and print as ffffffc3,
            // cut to "ff" by the buffer of two digits and a terminator.
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            args.emplace_back(hex);
        }
        tmux(args);
    }
}

void TmuxSession::sendKeyNames(const std::vector<std::string>& names) {
    std::vector<std::string> args{"send-keys", "-t", pane_};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

std::optional<ExitStatus> TmuxSession::exitStatus() const {
    std::ifstream file(status_);
    std::string line;
    // The newline is the end mark of the write. If getline stops at end of file instead, a "13"
    // could still become "130", so it counts as not ended.
    if (!std::getline(file, line) || file.eof()) return std::nullopt; // not yet (fully) written
    // For example, 139 becomes signal 11, while 128 itself is still an exit code.
    const int code = std::stoi(line);
    // The shell's $? gives 128 + n for a program ended by signal n.
    if (code > 128) return ExitStatus::killedBy(code - 128);
    return ExitStatus::exited(code);
}

std::optional<ExitStatus> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The status is read before the deadline is checked, so a program that ended during the
        // last pause is still reported.
        if (auto status = exitStatus()) return status;
        if (Clock::now() >= deadline) return std::nullopt;
        pauseBetweenLooks();
    }
}

pid_t TmuxSession::pid() const {
    // The number is kept only once the program was seen running, and spares later calls the search
    // through /proc.
    if (programPid_ > 0) return programPid_;
    // The program is the only child of the pane's shell. Until that child has run execve it
    // is a copy of the shell (same command line) and a signal could still meet its handlers.
    const std::string shell = display("#{pane_pid}");
    const std::string shellCommand = readWhole("/proc/" + shell + "/cmdline");
    const auto deadline = Clock::now() + defaultTimeout;
    for (;;) {
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t child = 0;
        if (children >> child && child > 0) {
            const std::string command = readWhole("/proc/" + std::to_string(child) + "/cmdline");
            // An empty command line means that the child has gone or is already a zombie. One
            // equal to the shell's means that it has not run execve yet, so both cases look again.
            if (!command.empty() && command != shellCommand) return programPid_ = child;
        }
        // A program that ends quickly may never be seen as a child; its status file then stops the
        // search at once instead of after the full timeout.
        if (Clock::now() >= deadline || exitStatus()) {
            throw std::runtime_error("the program in the tmux pane is not running");
        }
        pauseBetweenLooks();
    }
}

void TmuxSession::sendSignal(int signal) {
    // pid() comes first because it waits for the program's execve; before that, a signal could be
    // swallowed by the traps inherited from the shell.
    const pid_t program = pid();
    if (exitStatus()) return; // ended: its number may be another's by now
    if (kill(program, signal) < 0) {
        throw std::system_error(errno, std::generic_category(), "kill");
    }
}

} // namespace testing_support
