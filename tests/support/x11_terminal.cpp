// Xvfb, xterm and kitty started by id and ended by id; xdotool for the keys, kitty's remote
// control and xwd for what the screen shows.
#include "support/x11_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The result points into `strings`, which must outlive it and stay unchanged while it is used. The
// closing null is the end mark that posix_spawnp expects of both lists.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `argv` (looked up on PATH) in a new process group; -1 when it cannot start.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment, int out, int keepFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0) {
        // Output and errors share one descriptor. The copies made by dup2 stay open across exec,
        // while a close-on-exec original closes by itself.
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, out, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The program finds the kept descriptor under the fixed number 3, whatever its number is here;
    // XServer passes that 3 to Xvfb.
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's own pid. Process and runToEnd rely on this
    // when they signal `-pid` to reach the program and its children.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Blocked and ignored signals are inherited across exec, so both are reset; otherwise a
    // SIGTERM blocked in the test would stay blocked in the child.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The group, mask and defaults set above take effect only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    auto args = pointers(argv);
    auto env = pointers(environment);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, with 0 for success, and does not report
    // through a -1 result.
    const int error = ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// Reads four bytes, so the caller must ensure that `at + 4` lies within `bytes`. The cast to
// unsigned char stops bytes of 0x80 and above from being sign-extended. Example: 00 00 05 00 gives
// 1280.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Counts the zero bits below the mask's lowest set bit: 0x00ff0000 gives 16. A zero mask gives 0;
// without the test for it the loop would not end.
int shiftOf(std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The pixels of an XWD image (ZPixmap, 32 bits per pixel); nullopt for anything else.
std::optional<Screenshot> parseXwd(const std::string& bytes) {
    // The fixed part of the header is 25 fields of four bytes, so after this check every field
    // read below is in range.
    if (bytes.size() < 100) return std::nullopt;
    const auto field = [&](int i) { return bigEndian(bytes, static_cast<std::size_t>(i) * 4); };
    // Header fields are read as big-endian whatever order the pixels use. The header size comes
    // from the file because the window's name follows the fixed part.
    const std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const std::uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const std::uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
    if (format != 2 || bitsPerPixel != 32) return std::nullopt;
    // The colour table, 12 bytes an entry, lies between header and pixels. A header of 104 bytes
    // with 256 colours puts the first pixel at 104 + 3072 = 3176.
    const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
    // A cut-off image is refused here, because the loops below index `bytes` without a check of
    // their own.
    if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
    Screenshot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are `bytesPerLine` apart, which may be more than width * 4 when lines are
            // padded.
            const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                // Byte order 0 has the least significant byte first, so the four are taken
                // backwards: 33 22 11 00 becomes 0x00112233. With a red mask of 0xff0000 the red
                // value is then 0x11.
                const auto b = static_cast<unsigned char>(bytes[at + (byteOrder == 0 ? 3 - i : i)]);
                v = (v << 8) | b;
            }
            const std::uint32_t r = (v & red) >> shiftOf(red), g = (v & green) >> shiftOf(green),
                                b = (v & blue) >> shiftOf(blue);
            // Packs to 0xRRGGBB, which supposes channel masks of eight bits each; cellHas and
            // cellAll compare against this form.
            shot.pixels.push_back((r << 16) | (g << 8) | b);
        }
    }
    return shot;
}

// Empty lines are passed over, and text without any other line gives an empty string. The
// RealTerminal constructor takes that to mean that no window was found yet.
std::string lastLine(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

} // namespace

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The condition is tested before the clock, so it runs at least once even with a zero
        // timeout, and a success found late still counts. A slow `done` can overrun the timeout,
        // as it is not interrupted.
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& log, int keepFd) {
    int out = -1;
    // With no log, or one that cannot be opened, `out` stays -1 and spawn sends the output to
    // /dev/null.
    if (!log.empty()) out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = spawn(argv, environment, out, keepFd);
    // The child has its own copy by now, so this one is closed whether or not the start succeeded.
    if (out >= 0) ::close(out);
}

bool Process::running() {
    // Once reaped, the pid may be given to another process, so waitpid must not be asked about it
    // again.
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    // Asking also reaps: WNOHANG returns the pid once the program has ended and 0 while it still
    // runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

Process::~Process() {
    // The guard matters for the negated pid below: -1 would turn into a signal to process 1, and 0
    // would address the test's own group.
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    // The group gets three seconds to end by itself after SIGTERM. Only the started program is
    // watched here; its children are dealt with by the last kill.
    if (!pollUntil([&] { return !running(); }, 3s)) {
        ::kill(-pid_, SIGKILL);
        // After SIGKILL a blocking wait is short, and it leaves no zombie behind.
        if (!reaped_) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ::kill(-pid_, SIGKILL); // what it started and left behind in its group
}

ProgramOutput runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       std::chrono::milliseconds timeout) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    // The child holds its own copy of the write end as its output. Ours must be closed right
    // after, or the read below would never see the end of the output.
    const pid_t pid = spawn(argv, environment, pipeFds[1], -1);
    ::close(pipeFds[1]);
    ProgramOutput result;
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        // The time left is worked out anew on each round, so output that keeps trickling in cannot
        // stretch the timeout. A poll that is interrupted or runs out just comes back here.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        // Zero means that every holder of the write end has closed it, which includes any children
        // the program left running.
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // The group is killed before the wait, which could otherwise block for as long as the program
    // runs.
    if (timedOut) ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A timeout and a death by signal both give -1, which no exit code can equal, as those are 0
    // to 255.
    result.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

XServer::XServer() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why_ = "no pipe for Xvfb's display number";
        return;
    }
    // Xvfb picks a free display itself and writes its number to descriptor 3, the pipe's write
    // end, so servers running side by side do not collide. With -noreset it keeps its state when
    // the last client leaves, as between two xdotool calls.
    process_ = std::make_unique<Process>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                                  "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                                         std::vector<std::string>{"PATH=/usr/local/bin:/usr/bin:/bin"},
                                         std::filesystem::path{}, fds[1]);
    ::close(fds[1]);
    if (!process_->started()) {
        ::close(fds[0]);
        why_ = "Xvfb cannot be started (tools/deps.sh installs the package xvfb)";
        process_.reset();
        return;
    }
    std::string number;
    const auto deadline = Clock::now() + 20s;
    // The number may arrive in pieces, so only the newline marks it complete. The 200 ms poll
    // brings the loop back to its deadline, and a read of 0 means that Xvfb closed the pipe, for
    // instance by ending.
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd fd{fds[0], POLLIN, 0};
        if (::poll(&fd, 1, 200) <= 0) continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why_ = "Xvfb started but named no display within 20 s";
        // Ends the Xvfb that did start, so that a failed constructor leaves no server running.
        process_.reset();
        return;
    }
    // "99\n" becomes ":99".
    display_ = ":" + number.substr(0, number.find('\n'));
}

std::vector<std::string> XServer::environment() const {
    // The list is built from scratch, so nothing else of the test's environment gets through, such
    // as a desktop's own settings. Software rendering serves programs that need OpenGL, as kitty
    // does, on a display without a graphics card.
    std::vector<std::string> env = {"DISPLAY=" + display_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LIBGL_ALWAYS_SOFTWARE=1"};
    env.push_back(std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/local/bin:/usr/bin:/bin"));
    // The sanitizer options are passed on so that an instrumented program in the terminal follows
    // the same settings as the test. Unset variables are left out, not passed as empty.
    for (const char* name : {"HOME", "USER", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

bool Screenshot::cellHas(int row, int column, std::uint32_t rgb) const {
    // Rows and columns count from 1, and what is left over after 80x25 whole cells is taken as an
    // even margin. A 644x404 window has 8x16 cells and margins of 2, so row 2, column 3 covers y
    // 18 to 33 and x 18 to 25. The figures hold only while the terminal shows 80x25.
    const int w = width / 80, h = height / 25, left = (width - 80 * w) / 2, top = (height - 25 * h) / 2;
    for (int y = top + (row - 1) * h; y < top + row * h; ++y)
        for (int x = left + (column - 1) * w; x < left + column * w; ++x)
            if (at(x, y) == rgb) return true;
    return false;
}

bool Screenshot::cellAll(int row, int column, std::uint32_t rgb) const {
    // The same cell geometry as in cellHas. In a window too small for one pixel a cell the loops
    // are empty, so this returns true where cellHas returns false.
    const int w = width / 80, h = height / 25, left = (width - 80 * w) / 2, top = (height - 25 * h) / 2;
    for (int y = top + (row - 1) * h; y < top + row * h; ++y)
        for (int x = left + (column - 1) * w; x < left + column * w; ++x)
            if (at(x, y) != rgb) return false;
    return true;
}

RealTerminal::RealTerminal(const XServer& x, Kind kind, const std::string& script,
                           const std::filesystem::path& directory, const std::vector<std::string>& environment,
                           Size size)
    : environment_(x.environment()), kind_(kind) {
    // mkdtemp writes the final name over the X's in place, so the string must be modifiable and
    // `name` is the real folder from here on.
    std::string name = (std::filesystem::temp_directory_path() / "varnok-x11-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
        why_ = "no scratch directory";
        return;
    }
    socket_ = std::filesystem::path(name) / "kitty.socket";
    log_ = std::filesystem::path(name) / "terminal.log";
    // The terminal's own temporary files (xterm makes one) go into this scratch folder too.
    std::filesystem::create_directory(std::filesystem::path(name) / "tmp");
    // The inherited TMPDIR is dropped so that the list holds the scratch one in its place. This
    // list is for the terminal only; xdotool, xwd and kitty's remote commands run with
    // `environment_`.
    std::vector<std::string> env;
    for (const auto& entry : environment_)
        if (!entry.starts_with("TMPDIR=")) env.push_back(entry);
    env.push_back("TMPDIR=" + (std::filesystem::path(name) / "tmp").string());
    env.insert(env.end(), environment.begin(), environment.end());
    // The script goes in a file: some terminals join the words of their command and split them
    // again, which would spoil its quoting.
    const std::string command = std::string(name) + "/run.sh";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the terminal reads it. The && keeps the script from running in a wrong
    // folder.
    std::ofstream(command) << "cd '" << directory.string() << "' && " << script << "\n";
    // The search for the window below finds it by this name, so each terminal has to be given it.
    const std::string className = "VarnokE2e";
    std::vector<std::string> argv;
    // Without a size the terminal opens at its own default. Only xterm and urxvt use this; the
    // other two are always asked for 80x25.
    const std::string geometry = size == Size::fits ? "80x25+0+0" : "+0+0";
    if (kind == Kind::xterm) {
        argv = {"xterm", "-class", className, "-geometry", geometry, "-e", "/bin/sh", command};
    } else if (kind == Kind::urxvt) {
        // No scroll bar and no border, since either would shift the cells from where cellHas and
        // cellAll look for them.
        argv = {"urxvt", "-name",     className, "-tn", "xterm",   "+sb",  "-b",
                "0",     "-geometry", geometry,  "-e",  "/bin/sh", command};
    } else if (kind == Kind::vte) {
        const std::string config = std::string(name) + "/sakura.conf";
        argv = {"sakura", "--config-file", config, "--class", className, "-c", "80", "-r", "25",
                "-e",     "/bin/sh",       command};
    } else {
        // The player's own kitty settings are kept out, and the socket opened here is what
        // screenText and resizeCells talk to. Zero padding keeps the cell grid where the pixel
        // tests expect it.
        env.push_back("KITTY_CONFIG_DIRECTORY=" + std::string(name));
        argv = {"kitty",
                "--class",
                className,
                "--config",
                "NONE",
                "-o",
                "allow_remote_control=yes",
                "--listen-on",
                "unix:" + socket_.string(),
                "-o",
                "initial_window_width=80c",
                "-o",
                "initial_window_height=25c",
                "-o",
                "remember_window_size=no",
                "-o",
                "enable_audio_bell=no",
                "-o",
                "shell_integration=disabled",
                "-o",
                "confirm_os_window_close=0",
                "-o",
                "window_padding_width=0",
                "/bin/sh",
                command};
    }
    process_ = std::make_unique<Process>(argv, env, log_);
    const std::string program = kind == Kind::xterm   ? "xterm"
                                : kind == Kind::vte   ? "sakura"
                                : kind == Kind::urxvt ? "urxvt"
                                                      : "kitty";
    if (!process_->started()) {
        why_ = program + " cannot be started (tools/deps.sh installs it)";
        return;
    }
    std::string window;
    // Waits for a visible window, but gives up at once when the terminal has ended, so a crash at
    // the start does not cost the full minute.
    pollUntil(
        [&] {
            // urxvt names its instance, not its class.
            window = lastLine(runToEnd({"xdotool", "search", "--onlyvisible",
                                        kind == Kind::urxvt ? "--classname" : "--class", className},
                                       environment_)
                                  .output);
            return !window.empty() || !process_->running();
        },
        60s);
    if (window.empty()) {
        why_ = program + " opened no window on the virtual display (see " + log_.string() + ")";
        return;
    }
    // The window can be there before the socket answers, so a harmless `ls` is repeated until it
    // succeeds.
    if (kind == Kind::kitty &&
        !pollUntil(
            [&] {
                return runToEnd({"kitty", "@", "--to", "unix:" + socket_.string(), "ls"}, environment_).status == 0;
            },
            30s)) {
        why_ = "kitty does not answer its remote control";
        return;
    }
    // Set only once all the steps have succeeded; after a failure it stays empty and `why_` holds
    // the reason.
    window_ = window;
    // Keys go where the pointer is: there is no window manager to give the focus.
    runToEnd({"xdotool", "mousemove", "--window", window_, "10", "10"}, environment_);
}

RealTerminal::~RealTerminal() {
    // The terminal must end first, as it may still write its log and temporary files into the
    // folder removed below. The error code keeps a failed removal from throwing out of the
    // destructor.
    process_.reset();
    std::error_code ignored;
    if (!socket_.empty()) std::filesystem::remove_all(socket_.parent_path(), ignored);
}

// Names are in xdotool's form, such as Return or ctrl+c. With no window given they go to whichever
// has the input, which is why the constructor puts the pointer inside the terminal.
void RealTerminal::keys(const std::vector<std::string>& names, int delayMs) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(delayMs)};
    argv.insert(argv.end(), names.begin(), names.end());
    runToEnd(argv, environment_);
}

void RealTerminal::resizeWindowCells(int columns, int rows) {
    // The size in the window's resize steps, which these terminals set to one cell.
    runToEnd({"xdotool", "windowsize", "--usehints", window_, std::to_string(columns), std::to_string(rows)},
             environment_);
}

void RealTerminal::type(const std::string& text) { runToEnd({"xdotool", "type", "--delay", "30", text}, environment_); }

std::string RealTerminal::screenText() {
    // Only kitty can be asked for its text. For the other kinds the result is empty, so
    // waitForText would run to its timeout; use waitForPixels there.
    if (kind_ != Kind::kitty) return {};
    return runToEnd({"kitty", "@", "--to", "unix:" + socket_.string(), "get-text"}, environment_).output;
}

testing::AssertionResult RealTerminal::waitForScreenText(const std::function<bool(const std::string&)>& done,
                                                         std::string_view what, std::chrono::milliseconds timeout) {
    // Kept outside the lambda so that the failure message shows the last screen that was tested.
    std::string text;
    if (pollUntil(
            [&] {
                text = screenText();
                return done(text);
            },
            timeout))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << what << ": not there after " << timeout.count() << " ms; the screen:\n"
                                       << text;
}

testing::AssertionResult RealTerminal::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
    return waitForScreenText([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                             "\"" + text + "\"", timeout);
}

// Works for kitty alone, the one kind that listens on the socket. The result is not checked, so a
// test has to wait for the effect of the new size.
void RealTerminal::resizeCells(int columns, int rows) {
    runToEnd({"kitty", "@", "--to", "unix:" + socket_.string(), "resize-os-window", "--unit", "cells", "--width",
              std::to_string(columns), "--height", std::to_string(rows)},
             environment_);
}

std::optional<Screenshot> RealTerminal::screenshot() {
    const auto shot = runToEnd({"xwd", "-silent", "-id", window_}, environment_);
    // A failed or timed-out xwd gives nullopt, and so does an image layout that parseXwd does not
    // read.
    if (shot.status != 0) return std::nullopt;
    return parseXwd(shot.output);
}

testing::AssertionResult RealTerminal::waitForPixels(const std::function<bool(const Screenshot&)>& done,
                                                     std::string_view what, std::chrono::milliseconds timeout) {
    // Tells two failures apart in the message: the picture never matched, or no picture was ever
    // taken.
    bool any = false;
    if (pollUntil(
            [&] {
                const auto shot = screenshot();
                any = any || shot.has_value();
                return shot && done(*shot);
            },
            timeout))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << what << ": not on the screenshots after " << timeout.count() << " ms"
                                       << (any ? "" : " (no screenshot could be taken)");
}

} // namespace testing_support
