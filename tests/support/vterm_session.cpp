// A program in a pseudo-terminal, read back through libvterm: see vterm_session.h.
#include "support/vterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// xterm's default colours for palette entries 0..15.
constexpr std::array<Rgb, 16> xtermPalette{{
    {0x00, 0x00, 0x00}, {0xCD, 0x00, 0x00}, {0x00, 0xCD, 0x00}, {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE}, {0xCD, 0x00, 0xCD}, {0x00, 0xCD, 0xCD}, {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

// The 256-colour palette: xterm's 16, the 6x6x6 cube, the 24 greys.
// (libvterm's own cube uses other levels.)
Rgb paletteColour(int index) {
    if (index < 16) return xtermPalette[static_cast<size_t>(index)];
    if (index < 232) {
        static constexpr std::uint8_t levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
        const int i = index - 16;
        return Rgb{levels[i / 36], levels[(i / 6) % 6], levels[i % 6]};
    }
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
}

VTermColor vtermRgb(Rgb c) {
    VTermColor color;
    vterm_color_rgb(&color, c.r, c.g, c.b);
    return color;
}

void checkPosition(int row, int col) {
    if (row < 1 || row > screenRows || col < 1 || col > screenCols) {
        throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                                std::to_string(col));
    }
}

// Named bits of a termios flag word, for the message of termiosUnchanged.
struct FlagName {
    tcflag_t bit;
    const char* name;
};

void describeFlags(std::ostream& out, const char* field, tcflag_t was, tcflag_t now,
                   std::initializer_list<FlagName> names) {
    if (was == now) return;
    out << "\n  " << field << ": was 0x" << std::hex << was << ", now 0x" << now << std::dec;
    for (const auto& n : names) {
        if ((was & n.bit) != (now & n.bit)) out << ((now & n.bit) ? " +" : " -") << n.name;
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return out << text;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
    return out << "(row " << position.row << ", col " << position.col << ")";
}

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    out << "'" << cell.text << "' fg " << cell.fg;
    if (cell.fgIndex) out << " [" << *cell.fgIndex << "]";
    if (cell.fgDefault) out << " (default)";
    out << " bg " << cell.bg;
    if (cell.bgIndex) out << " [" << *cell.bgIndex << "]";
    if (cell.bgDefault) out << " (default)";
    if (cell.bold) out << " bold";
    if (cell.underline) out << " underline";
    if (cell.blink) out << " blink";
    if (cell.reverse) out << " reverse";
    return out;
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    if (status.signal != 0) return out << "killed by signal " << status.signal;
    return out << "exited with " << status.code;
}

std::vector<std::string> programEnvironment(const Program& program, std::string_view defaultTerm) {
    std::vector<std::pair<std::string, std::string>> vars;
    auto set = [&vars](const std::string& name, const std::optional<std::string>& value) {
        std::erase_if(vars, [&name](const auto& v) { return v.first == name; });
        if (value) vars.emplace_back(name, *value);
    };
    for (const char* name : {"PATH", "HOME", "USER", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                             "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) set(name, value);
    }
    if (!std::getenv("PATH")) set("PATH", "/usr/local/bin:/usr/bin:/bin");
    set("TERM", program.term.value_or(std::string(defaultTerm)));
    set("LANG", "C.UTF-8");
    set("LC_ALL", "C.UTF-8");
    if (program.colorTerm) set("COLORTERM", program.colorTerm);
    for (const auto& [name, value] : program.environment) set(name, value);

    std::vector<std::string> result;
    result.reserve(vars.size());
    for (const auto& [name, value] : vars) result.push_back(name + "=" + value);
    return result;
}

// ---------------------------------------------------------------------------------------------
// VtermScreen

struct VtermScreen::State {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool cursorVisible = true;
    int bells = 0;
    std::string answers;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (vt) vterm_free(vt);
    }

    static int onSetTermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            static_cast<State*>(user)->cursorVisible = value->boolean != 0;
        }
        return 1;
    }
    static int onBell(void* user) {
        ++static_cast<State*>(user)->bells;
        return 1;
    }
    static void onOutput(const char* bytes, size_t length, void* user) {
        static_cast<State*>(user)->answers.append(bytes, length);
    }
};

VtermScreen::VtermScreen() : state_(std::make_unique<State>()) {
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = &State::onSetTermProp;
        c.bell = &State::onBell;
        return c;
    }();
    state_->vt = vterm_new(screenRows, screenCols);
    if (!state_->vt) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(state_->vt, 1);
    vterm_output_set_callback(state_->vt, &State::onOutput, state_.get());
    state_->screen = vterm_obtain_screen(state_->vt);
    vterm_screen_set_callbacks(state_->screen, &callbacks, state_.get());
    vterm_screen_enable_altscreen(state_->screen, 1);

    VTermState* vstate = vterm_obtain_state(state_->vt);
    for (int i = 0; i < 16; ++i) { // (libvterm takes only these; cell() maps the rest)
        const VTermColor color = vtermRgb(paletteColour(i));
        vterm_state_set_palette_color(vstate, i, &color);
    }
    const VTermColor defaultFg = vtermRgb(xtermPalette[7]);
    const VTermColor defaultBg = vtermRgb(xtermPalette[0]);
    vterm_state_set_default_colors(vstate, &defaultFg, &defaultBg);
    vterm_screen_reset(state_->screen, 1);
}

VtermScreen::~VtermScreen() = default;
VtermScreen::VtermScreen(VtermScreen&&) noexcept = default;
VtermScreen& VtermScreen::operator=(VtermScreen&&) noexcept = default;

void VtermScreen::write(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(state_->vt, bytes.data(), bytes.size());
}

void VtermScreen::encodeKey(VTermKey key, VTermModifier modifiers) {
    vterm_keyboard_key(state_->vt, key, modifiers);
}

void VtermScreen::encodeChar(char32_t ch, VTermModifier modifiers) {
    vterm_keyboard_unichar(state_->vt, static_cast<uint32_t>(ch), modifiers);
}

std::string VtermScreen::takeAnswers() {
    return std::exchange(state_->answers, std::string());
}

Cell VtermScreen::cell(int row, int col) const {
    checkPosition(row, col);
    VTermScreenCell raw{};
    vterm_screen_get_cell(state_->screen, VTermPos{row - 1, col - 1}, &raw);

    Cell cell;
    if (raw.chars[0] == 0xFFFFFFFFu) {
        // The right half of a double-width character.
        cell.text.clear();
        cell.ch = 0;
        cell.width = 0;
    } else if (raw.chars[0] != 0) {
        cell.text.clear();
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
            appendUtf8(cell.text, static_cast<char32_t>(raw.chars[i]));
        }
        cell.ch = static_cast<char32_t>(raw.chars[0]);
        cell.width = raw.width;
    }

// GCC 12 sees the palette's 3-byte result written into the one-byte index field of the
// colour union and warns of an overflow that cannot happen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    auto resolve = [this](VTermColor color, Rgb& rgb, std::optional<int>& index, bool& isDefault,
                          bool foreground) {
        isDefault =
            foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color);
        if (!isDefault && VTERM_COLOR_IS_INDEXED(&color)) {
            const int entry = color.indexed.idx;
            index = entry;
            rgb = paletteColour(entry);
            return;
        }
        vterm_screen_convert_color_to_rgb(state_->screen, &color);
        rgb = Rgb{color.rgb.red, color.rgb.green, color.rgb.blue};
    };
    resolve(raw.fg, cell.fg, cell.fgIndex, cell.fgDefault, true);
    resolve(raw.bg, cell.bg, cell.bgIndex, cell.bgDefault, false);
#pragma GCC diagnostic pop
    cell.bold = raw.attrs.bold != 0;
    cell.underline = raw.attrs.underline != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    return cell;
}

std::string VtermScreen::rowText(int row) const {
    std::string line = text(row, 1, screenCols);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string VtermScreen::text(int row, int col, int count) const {
    checkPosition(row, col);
    checkPosition(row, col + std::max(count, 1) - 1);
    std::string result;
    for (int c = col; c < col + count; ++c) result += cell(row, c).text;
    return result;
}

std::string VtermScreen::screenText() const {
    std::string result;
    for (int row = 1; row <= screenRows; ++row) {
        if (row > 1) result += '\n';
        result += rowText(row);
    }
    return result;
}

bool VtermScreen::contains(std::string_view needle) const {
    return screenText().find(needle) != std::string::npos;
}

std::string VtermScreen::dump() const {
    std::ostringstream out;
    out << "screen (cursor at " << cursor() << (cursorVisible() ? ", shown" : ", hidden") << "):";
    for (int row = 1; row <= screenRows; ++row) {
        out << '\n' << std::setw(2) << row << '|' << rowText(row);
    }
    return out.str();
}

Position VtermScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &pos);
    return Position{pos.row + 1, pos.col + 1};
}

bool VtermScreen::cursorVisible() const { return state_->cursorVisible; }

int VtermScreen::bellCount() const { return state_->bells; }

// ---------------------------------------------------------------------------------------------
// TerminalSession

namespace {

// Closes a file descriptor on every way out of the constructor.
class ScopedFd {
public:
    explicit ScopedFd(int fd = -1) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// What the child reports through the close-on-exec pipe when it cannot start the program.
enum ChildStage : int { stageSession, stageTerminal, stageStdio, stageDirectory, stageExec };

const char* stageText(int stage) {
    switch (stage) {
    case stageSession: return "setsid";
    case stageTerminal: return "opening the terminal";
    case stageStdio: return "setting up stdin/stdout/stderr";
    case stageDirectory: return "changing to the working directory";
    default: return "execve";
    }
}

// Runs in the forked child: only async-signal-safe calls from here to execve.
[[noreturn]] void runChild(const char* slaveName, const char* directory, const char* errorFile,
                           char* const argv[], char* const envp[], int report) {
    auto fail = [&report](int stage) {
        const int message[2] = {stage, errno};
        ssize_t ignored = ::write(report, message, sizeof message);
        (void)ignored;
        _exit(127);
    };
    if (setsid() < 0) fail(stageSession);
    const int tty = ::open(slaveName, O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) < 0) fail(stageTerminal);
    if (report <= 2) {
        const int moved = fcntl(report, F_DUPFD_CLOEXEC, 3);
        if (moved < 0) fail(stageStdio);
        report = moved;
    }
    if (dup2(tty, 0) < 0 || dup2(tty, 1) < 0 || dup2(tty, 2) < 0) fail(stageStdio);
    if (tty > 2) ::close(tty);
    if (errorFile[0] != '\0') {
        const int error = ::open(errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (error < 0 || dup2(error, 2) < 0) fail(stageStdio);
        if (error > 2) ::close(error);
    }
    // Nothing of the test process leaks into the program but the report pipe, which closes on exec.
    if (report != 3) {
        if (dup3(report, 3, O_CLOEXEC) < 0) fail(stageStdio);
        report = 3;
    }
    close_range(4, ~0U, 0);

    struct sigaction defaults{};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (directory[0] != '\0' && chdir(directory) < 0) fail(stageDirectory);
    execve(argv[0], argv, envp);
    fail(stageExec);
    _exit(127);
}

ExitStatus decodeStatus(int status) {
    if (WIFSIGNALED(status)) return ExitStatus::killedBy(WTERMSIG(status));
    return ExitStatus::exited(WEXITSTATUS(status));
}

} // namespace

TerminalSession::TerminalSession(const Program& program) {
    ScopedFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0) throwErrno("posix_openpt");
    if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) throwErrno("grantpt/unlockpt");
    char name[128];
    if (ptsname_r(master.get(), name, sizeof name) != 0) throwErrno("ptsname_r");
    slaveName_ = name;

    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenCols;
    if (ioctl(master.get(), TIOCSWINSZ, &size) < 0) throwErrno("TIOCSWINSZ");
    const int flags = fcntl(master.get(), F_GETFL);
    if (flags < 0 || fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) < 0) throwErrno("O_NONBLOCK");

    // Held until the program runs, so the terminal never has no user (the master would read EIO).
    ScopedFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) throwErrno("open " + slaveName_);
    if (tcgetattr(slave.get(), &termiosAtStart_) < 0) throwErrno("tcgetattr");

    std::vector<std::string> args{program.path.string()};
    args.insert(args.end(), program.args.begin(), program.args.end());
    std::vector<std::string> env = programEnvironment(program, "xterm-256color");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string directory = program.workingDirectory.string();
    const std::string errorFile = program.standardError.string();

    int reportPipe[2];
    if (pipe2(reportPipe, O_CLOEXEC) < 0) throwErrno("pipe2");
    ScopedFd reportRead(reportPipe[0]);
    ScopedFd reportWrite(reportPipe[1]);

    pid_ = fork();
    if (pid_ < 0) throwErrno("fork");
    if (pid_ == 0) runChild(name, directory.c_str(), errorFile.c_str(), argv.data(), envp.data(), reportWrite.get());

    reportWrite.reset();
    int message[2] = {0, 0};
    ssize_t got;
    do {
        got = ::read(reportRead.get(), message, sizeof message);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof message)) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = decodeStatus(status);
        throw std::runtime_error(std::string(stageText(message[0])) + " for " + args[0] +
                                 " failed: " + std::strerror(message[1]));
    }

    // (The system call directly: this glibc's <sys/pidfd.h> lacks C linkage for C++.)
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)); // -1 without: polled then
    master_ = master.release();
}

TerminalSession::~TerminalSession() {
    if (pid_ > 0 && !status_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    if (master_ >= 0) ::close(master_);
}

// Reads what the terminal holds now; false when nothing new was there.
bool TerminalSession::readAvailable() {
    bool any = false;
    char buffer[8192];
    while (!hungUp_) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received_.append(buffer, static_cast<size_t>(n));
            unprocessed_.append(buffer, static_cast<size_t>(n));
            any = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            break;
        } else {
            // EIO: every writer closed the terminal and the kernel has handed over all output.
            hungUp_ = true;
        }
    }
    return any;
}

// Feeds the output read so far to the emulator and sends its answers back.
void TerminalSession::process() {
    screen_.write(unprocessed_);
    unprocessed_.clear();
    const std::string answers = screen_.takeAnswers();
    if (holding_) {
        held_ += answers;
        return;
    }
    // Answers to a program that has closed its terminal go nowhere, as on a real terminal.
    if (!answers.empty() && !hungUp_) writeAll(answers);
}

std::string TerminalSession::takeHeldAnswers() {
    process();
    holding_ = false;
    return std::exchange(held_, std::string());
}

void TerminalSession::writeAll(std::string_view bytes) {
    const auto deadline = Clock::now() + defaultTimeout;
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) throwErrno("writing to the program's terminal");
        if (Clock::now() >= deadline) {
            throw std::system_error(ETIMEDOUT, std::generic_category(),
                                    "the program takes no more input");
        }
        // Keep reading while waiting, so a program blocked on its output can go on.
        readAvailable();
        pollfd fd{master_, POLLOUT, 0};
        poll(&fd, 1, pollTimeout(deadline));
    }
}

int TerminalSession::pollTimeout(Clock::time_point deadline) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

void TerminalSession::pump(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        readAvailable();
        process();
        if (hungUp_ || Clock::now() >= deadline) return;
        pollfd fd{master_, POLLIN, 0};
        poll(&fd, 1, pollTimeout(deadline));
    }
}

testing::AssertionResult TerminalSession::waitUntil(const ScreenPredicate& predicate,
                                                    std::chrono::milliseconds timeout,
                                                    std::string_view what) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        readAvailable();
        process();
        if (predicate(screen_)) return testing::AssertionSuccess();
        if (hungUp_) {
            return testing::AssertionFailure()
                   << what << ": not there when the program's output ended\n" << screen_.dump();
        }
        if (Clock::now() >= deadline) {
            return testing::AssertionFailure() << what << ": not there after " << timeout.count()
                                               << " ms\n" << screen_.dump();
        }
        pollfd fd{master_, POLLIN, 0};
        poll(&fd, 1, pollTimeout(deadline));
    }
}

testing::AssertionResult TerminalSession::waitForText(std::string_view text,
                                                      std::chrono::milliseconds timeout) {
    const std::string needle(text);
    return waitUntil([&needle](const VtermScreen& s) { return s.contains(needle); }, timeout,
                     "text \"" + needle + "\"");
}

testing::AssertionResult TerminalSession::waitForScreen(const ScreenPredicate& predicate,
                                                        std::chrono::milliseconds timeout,
                                                        std::string_view what) {
    return waitUntil(predicate, timeout, what);
}

void TerminalSession::sendKeys(std::string_view bytes) {
    if (hungUp_) {
        throw std::system_error(EIO, std::generic_category(), "the program's terminal is closed");
    }
    writeAll(bytes);
}

void TerminalSession::pressKey(VTermKey key, VTermModifier modifiers) {
    process(); // the emulator's modes must be those of everything read so far
    screen_.encodeKey(key, modifiers);
    sendKeys(screen_.takeAnswers());
}

void TerminalSession::typeChar(char32_t ch, VTermModifier modifiers) {
    process();
    screen_.encodeChar(ch, modifiers);
    sendKeys(screen_.takeAnswers());
}

void TerminalSession::reapIfEnded() {
    if (status_) return;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) status_ = decodeStatus(status);
}

std::optional<ExitStatus> TerminalSession::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        readAvailable();
        process();
        reapIfEnded();
        if (status_) {
            // Its terminal closed before it could be reaped: what it wrote is readable now.
            readAvailable();
            process();
            return status_;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        pollfd fds[2] = {{hungUp_ ? -1 : master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
        int wait = pollTimeout(deadline);
        if (pidfd_ < 0) wait = std::min(wait, 10); // no pidfd: look again every 10 ms
        poll(fds, 2, wait);
    }
}

void TerminalSession::sendSignal(int signal) {
    reapIfEnded();
    if (!status_ && kill(pid_, signal) < 0) throwErrno("kill");
}

void TerminalSession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master_, TIOCSWINSZ, &size) < 0) throwErrno("TIOCSWINSZ");
}

termios TerminalSession::termiosNow() const {
    ScopedFd slave(::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (slave.get() < 0) throwErrno("open " + slaveName_);
    termios now{};
    if (tcgetattr(slave.get(), &now) < 0) throwErrno("tcgetattr " + slaveName_);
    return now;
}

testing::AssertionResult TerminalSession::termiosUnchanged() const {
    const termios was = termiosAtStart_;
    const termios now = termiosNow();
    std::ostringstream out;
    describeFlags(out, "c_iflag", was.c_iflag, now.c_iflag,
                  {{IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"}, {IGNPAR, "IGNPAR"}, {PARMRK, "PARMRK"},
                   {INPCK, "INPCK"}, {ISTRIP, "ISTRIP"}, {INLCR, "INLCR"}, {IGNCR, "IGNCR"},
                   {ICRNL, "ICRNL"}, {IXON, "IXON"}, {IXANY, "IXANY"}, {IXOFF, "IXOFF"},
                   {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"}});
    describeFlags(out, "c_oflag", was.c_oflag, now.c_oflag,
                  {{OPOST, "OPOST"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONOCR, "ONOCR"},
                   {ONLRET, "ONLRET"}});
    describeFlags(out, "c_cflag", was.c_cflag, now.c_cflag,
                  {{CSIZE, "CSIZE"}, {CSTOPB, "CSTOPB"}, {CREAD, "CREAD"}, {PARENB, "PARENB"},
                   {PARODD, "PARODD"}, {HUPCL, "HUPCL"}, {CLOCAL, "CLOCAL"}});
    describeFlags(out, "c_lflag", was.c_lflag, now.c_lflag,
                  {{ISIG, "ISIG"}, {ICANON, "ICANON"}, {ECHO, "ECHO"}, {ECHOE, "ECHOE"},
                   {ECHOK, "ECHOK"}, {ECHONL, "ECHONL"}, {NOFLSH, "NOFLSH"}, {TOSTOP, "TOSTOP"},
                   {ECHOCTL, "ECHOCTL"}, {ECHOKE, "ECHOKE"}, {IEXTEN, "IEXTEN"}});
    static constexpr std::pair<int, const char*> controlChars[] = {
        {VINTR, "VINTR"},   {VQUIT, "VQUIT"},       {VERASE, "VERASE"},     {VKILL, "VKILL"},
        {VEOF, "VEOF"},     {VTIME, "VTIME"},       {VMIN, "VMIN"},         {VSTART, "VSTART"},
        {VSTOP, "VSTOP"},   {VSUSP, "VSUSP"},       {VEOL, "VEOL"},         {VREPRINT, "VREPRINT"},
        {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"},   {VEOL2, "VEOL2"}};
    for (const auto& [index, name] : controlChars) {
        if (was.c_cc[index] != now.c_cc[index]) {
            out << "\n  c_cc[" << name << "]: was " << int{was.c_cc[index]} << ", now "
                << int{now.c_cc[index]};
        }
    }
    if (cfgetispeed(&was) != cfgetispeed(&now) || cfgetospeed(&was) != cfgetospeed(&now)) {
        out << "\n  the line speed changed";
    }
    if (out.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the terminal settings differ from those at the start:"
                                       << out.str();
}

} // namespace testing_support
