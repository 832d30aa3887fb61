// A program in a pseudo-terminal, read back through libvterm: see vterm_session.h.
#include "support/vterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Call it directly after the failing call, while errno still holds the reason. The exception keeps
// the value, so closing descriptors during unwinding cannot change it.
[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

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
    // Gives up ownership: the destructor then sees -1 and closes nothing.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// posix_spawn's file actions and attributes, released on every way out of the constructor.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    void open(int fd, const char* path, int flags, mode_t mode) {
        check(posix_spawn_file_actions_addopen(&actions, fd, path, flags, mode));
    }
    void dup2(int from, int to) { check(posix_spawn_file_actions_adddup2(&actions, from, to)); }
    void chdir(const char* path) { check(posix_spawn_file_actions_addchdir_np(&actions, path)); }
    void closeFrom(int fd) { check(posix_spawn_file_actions_addclosefrom_np(&actions, fd)); }
    // The posix_spawn functions return the error number instead of setting errno, so throwErrno()
    // would not serve here.
    static void check(int error) {
        if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn_file_actions");
    }
};

// A session of its own, every signal at its default and none blocked.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() {
        posix_spawnattr_init(&attributes);
        // Ignored and blocked signals are inherited through exec. Resetting both keeps the test
        // runner's own settings from changing how the program reacts to a signal.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // The attributes take effect only through these flags. POSIX_SPAWN_SETSID also makes the
        // program leader of a process group whose number is its pid, which the destructor relies
        // on to kill the group.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Named bits of a termios flag word, for the message of termiosUnchanged.
struct FlagName {
    tcflag_t bit;
    const char* name;
};

void describeFlags(std::ostream& out, const char* field, tcflag_t was, tcflag_t now,
                   std::initializer_list<FlagName> names) {
    if (was == now) return;
    // Clearing ECHO (0x8) turns 0x8a3b into 0x8a33 and prints " -ECHO". Changed bits without a
    // name show only in the hex values. For a mask of several bits such as CSIZE, the sign tells
    // only whether any of them is set now.
    out << "\n  " << field << ": was 0x" << std::hex << was << ", now 0x" << now << std::dec;
    for (const auto& n : names) {
        if ((was & n.bit) != (now & n.bit)) out << ((now & n.bit) ? " +" : " -") << n.name;
    }
}

ExitStatus decodeStatus(int status) {
    // The waitpid calls here do not ask for stopped or continued children, so a status means
    // either death by a signal or a normal exit.
    if (WIFSIGNALED(status)) return ExitStatus::killedBy(WTERMSIG(status));
    return ExitStatus::exited(WEXITSTATUS(status));
}

} // namespace

TerminalSession::TerminalSession(const Program& program, TerminalAnswers answers) : answers_(answers) {
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal, and
    // O_CLOEXEC keeps the master out of other programs it starts.
    ScopedFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0) throwErrno("posix_openpt");
    if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) throwErrno("grantpt/unlockpt");
    char name[128];
    if (ptsname_r(master.get(), name, sizeof name) != 0) throwErrno("ptsname_r");
    slaveName_ = name;

    // The size is set before the program starts, so its first query already sees 25 rows and 80
    // columns, matching the emulator.
    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenCols;
    if (ioctl(master.get(), TIOCSWINSZ, &size) < 0) throwErrno("TIOCSWINSZ");
    // readChunk() takes EAGAIN to mean that the terminal is empty for now, and writeAll() that it
    // is full; on a blocking descriptor both would hang instead.
    const int flags = fcntl(master.get(), F_GETFL);
    if (flags < 0 || fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) < 0) throwErrno("O_NONBLOCK");

    // Held until the program runs, so the terminal never has no user (the master would read EIO).
    ScopedFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) throwErrno("open " + slaveName_);
    // Taken before the program can change anything; termiosUnchanged() compares against it.
    if (tcgetattr(slave.get(), &termiosAtStart_) < 0) throwErrno("tcgetattr");

    std::vector<std::string> args{program.path.string()};
    args.insert(args.end(), program.args.begin(), program.args.end());
    std::vector<std::string> env = programEnvironment(program, "xterm-256color");
    std::vector<char*> argv;
    // argv and envp only point into the strings of `args` and `env`, so neither vector may change
    // between here and posix_spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string directory = program.workingDirectory.string();
    const std::string errorFile = program.standardError.string();

    // In the new process, in this order: a session of its own; the terminal opened without
    // O_NOCTTY, so it becomes the controlling one; the standard streams; the folder; nothing
    // else of the test process left open.
    SpawnActions actions;
    actions.open(0, name, O_RDWR, 0);
    actions.dup2(0, 1);
    actions.dup2(0, 2);
    // This has to follow the dup2 to 2, which would otherwise put the terminal back over the file.
    // It also precedes the chdir, so a relative file name counts from the test process's folder.
    if (!errorFile.empty()) actions.open(2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!directory.empty()) actions.chdir(directory.c_str());
    actions.closeFrom(3);
    SpawnAttributes attributes;

    // Read before the spawn, so times measured from it include starting the process.
    startedAt_ = Clock::now();
    // posix_spawn does not search PATH. The program is executed after the file actions, so a
    // relative path with a slash is looked up from the new working directory.
    const int error = posix_spawn(&pid_, argv[0], &actions.actions, &attributes.attributes, argv.data(), envp.data());
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error("starting " + args[0] + (directory.empty() ? "" : " in " + directory) +
                                 " failed: " + std::strerror(error));
    }

    // (The system call directly: this glibc's <sys/pidfd.h> lacks C linkage for C++.)
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)); // -1 without: polled then
    // Ownership passes to the session only at the end: if the constructor throws, the session's
    // destructor does not run, and ScopedFd has to close the master.
    master_ = master.release();
}

// A program not yet reaped is killed, its process group first, then waited for so that no zombie
// stays behind. Once `status_` is set the pid may belong to another process, so nothing is
// signalled.
TerminalSession::~TerminalSession() {
    if (pid_ > 0 && !status_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    if (master_ >= 0) ::close(master_);
}

// One read of what the terminal holds now.
TerminalSession::ReadResult TerminalSession::readChunk() {
    // The hang-up is final: once seen, the master is not read again.
    if (hungUp_) return ReadResult::hungUp;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            // `received_` keeps the output as it came, while `unprocessed_` holds only what
            // process() has not yet fed to the emulator.
            received_.append(buffer, static_cast<size_t>(n));
            unprocessed_.append(buffer, static_cast<size_t>(n));
            return ReadResult::bytes;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return ReadResult::none;
        // EIO: every writer closed the terminal and the kernel has handed over all output.
        hungUp_ = true;
        return ReadResult::hungUp;
    }
}

// Reads what the terminal holds now; false when nothing new was there.
bool TerminalSession::readAvailable() {
    // The bytes are only stored, not processed. process() can call writeAll(), which calls this
    // function, so processing here would make them recurse.
    bool any = false;
    while (readChunk() == ReadResult::bytes) any = true;
    return any;
}

// Waits for one chunk, processes it and returns the time it was read. It returns nothing at the
// deadline or once the output has ended.
std::optional<Clock::time_point> TerminalSession::readOnce(Clock::time_point deadline) {
    while (!hungUp_) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return std::nullopt;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // Seconds and the rest are split for ppoll, which takes nanoseconds where poll takes whole
        // milliseconds: 1.5 s left becomes {1, 500000000}.
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        pollfd fd{master_, POLLIN, 0};
        if (::ppoll(&fd, 1, &timeout, nullptr) <= 0) continue; // EINTR, or the deadline: looked at above
        const ReadResult result = readChunk();
        // The time is taken before process(), so the emulator's own work does not count.
        const auto at = Clock::now();
        if (result != ReadResult::bytes) continue;
        process();
        return at;
    }
    return std::nullopt;
}

// Feeds the output read so far to the emulator and sends the terminal's answers back.
void TerminalSession::process() {
    std::string answers;
    // libvterm does not know the keyboard protocol's query; a kitty terminal answers it first.
    if (answers_ == TerminalAnswers::kitty && unprocessed_.find("\x1b[?u") != std::string::npos) answers = "\x1b[?0u";
    screen_.write(unprocessed_);
    // Cleared before any answer is sent: writeAll() may read more output into this buffer while it
    // waits, and clearing later would lose it.
    unprocessed_.clear();
    // The answers are taken even when none are to be sent; otherwise they would pile up and go out
    // with the next key from pressKey().
    answers += screen_.takeAnswers();
    if (answers_ == TerminalAnswers::none) return;
    // While answers are held they gather in order and the program gets none of them;
    // takeHeldAnswers() ends this.
    if (holding_) {
        held_ += answers;
        return;
    }
    // Answers to a program that has closed its terminal go nowhere, as on a real terminal.
    if (!answers.empty() && !hungUp_) writeAll(answers);
}

std::string TerminalSession::takeHeldAnswers() {
    // Processing comes before the flag is cleared, so answers to output already read join the held
    // ones instead of going to the program. Later answers are sent directly.
    process();
    holding_ = false;
    return std::exchange(held_, std::string());
}

void TerminalSession::writeAll(std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        // The terminal may take only part of the bytes; the rest goes round again.
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) throwErrno("writing to the program's terminal");
        // The deadline counts only when the terminal is full, so even a timeout of 0 makes one
        // attempt, and input that is being accepted is not cut off.
        if (Clock::now() >= deadline) {
            throw std::system_error(ETIMEDOUT, std::generic_category(), "the program takes no more input");
        }
        // Keep reading while waiting, so a program blocked on its output can go on.
        readAvailable();
        pollfd fd{master_, POLLOUT, 0};
        poll(&fd, 1, pollTimeout(deadline));
    }
}

int TerminalSession::pollTimeout(Clock::time_point deadline) const {
    // Rounded up, since 0.4 ms cut to 0 would make the callers spin until the deadline. A deadline
    // already passed gives 0, not a negative number, which poll would take as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Reads and answers for the whole timeout, returning early only at a hang-up, not when output
// arrives. With a timeout of 0 it still does one round.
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

testing::AssertionResult TerminalSession::waitUntil(const ScreenPredicate& predicate, std::chrono::milliseconds timeout,
                                                    std::string_view what) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        readAvailable();
        process();
        // The predicate comes before the hang-up and the deadline, so a screen completed by the
        // last output still succeeds. It is tried at least once, even with a timeout of 0.
        if (predicate(screen_)) return testing::AssertionSuccess();
        if (hungUp_) {
            return testing::AssertionFailure() << what << ": not there when the program's output ended\n"
                                               << screen_.dump();
        }
        if (Clock::now() >= deadline) {
            return testing::AssertionFailure() << what << ": not there after " << timeout.count() << " ms\n"
                                               << screen_.dump();
        }
        pollfd fd{master_, POLLIN, 0};
        poll(&fd, 1, pollTimeout(deadline));
    }
}

testing::AssertionResult TerminalSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
    const std::string needle(text);
    // The whole screen is searched after each round of output, so text that arrives in pieces is
    // found once complete, while text erased before a round ends is missed.
    return waitUntil([&needle](const VtermScreen& s) { return s.contains(needle); }, timeout,
                     "text \"" + needle + "\"");
}

testing::AssertionResult TerminalSession::waitForScreen(const ScreenPredicate& predicate,
                                                        std::chrono::milliseconds timeout, std::string_view what) {
    return waitUntil(predicate, timeout, what);
}

void TerminalSession::sendKeys(std::string_view bytes, std::chrono::milliseconds timeout) {
    // This knows only the hang-up seen by an earlier read; a write that fails for another reason
    // throws from writeAll().
    if (hungUp_) {
        throw std::system_error(EIO, std::generic_category(), "the program's terminal is closed");
    }
    writeAll(bytes, timeout);
}

void TerminalSession::pressKey(VTermKey key, VTermModifier modifiers) {
    process(); // the emulator's modes must be those of everything read so far
    screen_.encodeKey(key, modifiers);
    // process() has just emptied the emulator's answers, so these bytes are the key's alone. They
    // go straight to the program even while answers are being held.
    sendKeys(screen_.takeAnswers());
}

void TerminalSession::typeChar(char32_t ch, VTermModifier modifiers) {
    process();
    screen_.encodeChar(ch, modifiers);
    sendKeys(screen_.takeAnswers());
}

void TerminalSession::reapIfEnded() {
    // A child can be reaped only once, so after a status is stored waitpid must not be called
    // again. With WNOHANG it returns 0 while the program still runs, and `status_` stays empty.
    if (status_) return;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) status_ = decodeStatus(status);
}

// Output is read throughout the wait, because a program blocked on a full terminal would never
// reach its exit. Without an exit by the deadline the result is empty and the program keeps
// running.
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
        // poll skips negative descriptors. A hung-up master is left out this way, as it would
        // report POLLHUP at once each time and turn the wait into a busy loop. The pidfd becomes
        // readable when the program ends.
        pollfd fds[2] = {{hungUp_ ? -1 : master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
        int wait = pollTimeout(deadline);
        if (pidfd_ < 0) wait = std::min(wait, 10); // no pidfd: look again every 10 ms
        poll(fds, 2, wait);
    }
}

void TerminalSession::sendSignal(int signal) {
    // Reaping first makes the kill exact: an unreaped child keeps its pid, so the number cannot
    // have passed to another process. For a program that has ended this does nothing. Only the
    // program is signalled, not its group.
    reapIfEnded();
    if (!status_ && kill(pid_, signal) < 0) throwErrno("kill");
}

// The kernel sends SIGWINCH to the terminal's foreground group when the size changes. Only the
// terminal is resized; the emulator keeps its 25 rows and 80 columns.
void TerminalSession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master_, TIOCSWINSZ, &size) < 0) throwErrno("TIOCSWINSZ");
}

termios TerminalSession::termiosNow() const {
    // The constructor's slave descriptor is closed by now, so the terminal is opened again by
    // name, with O_NOCTTY so that the test process does not acquire it.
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
                  {{IGNBRK, "IGNBRK"},
                   {BRKINT, "BRKINT"},
                   {IGNPAR, "IGNPAR"},
                   {PARMRK, "PARMRK"},
                   {INPCK, "INPCK"},
                   {ISTRIP, "ISTRIP"},
                   {INLCR, "INLCR"},
                   {IGNCR, "IGNCR"},
                   {ICRNL, "ICRNL"},
                   {IXON, "IXON"},
                   {IXANY, "IXANY"},
                   {IXOFF, "IXOFF"},
                   {IMAXBEL, "IMAXBEL"},
                   {IUTF8, "IUTF8"}});
    describeFlags(out, "c_oflag", was.c_oflag, now.c_oflag,
                  {{OPOST, "OPOST"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONOCR, "ONOCR"}, {ONLRET, "ONLRET"}});
    describeFlags(out, "c_cflag", was.c_cflag, now.c_cflag,
                  {{CSIZE, "CSIZE"},
                   {CSTOPB, "CSTOPB"},
                   {CREAD, "CREAD"},
                   {PARENB, "PARENB"},
                   {PARODD, "PARODD"},
                   {HUPCL, "HUPCL"},
                   {CLOCAL, "CLOCAL"}});
    describeFlags(out, "c_lflag", was.c_lflag, now.c_lflag,
                  {{ISIG, "ISIG"},
                   {ICANON, "ICANON"},
                   {ECHO, "ECHO"},
                   {ECHOE, "ECHOE"},
                   {ECHOK, "ECHOK"},
                   {ECHONL, "ECHONL"},
                   {NOFLSH, "NOFLSH"},
                   {TOSTOP, "TOSTOP"},
                   {ECHOCTL, "ECHOCTL"},
                   {ECHOKE, "ECHOKE"},
                   {IEXTEN, "IEXTEN"}});
    // These are compared one by one because each is a value, not a set of flags: VMIN going from 1
    // to 0 prints "c_cc[VMIN]: was 1, now 0".
    static constexpr std::pair<int, const char*> controlChars[] = {
        {VINTR, "VINTR"},       {VQUIT, "VQUIT"},     {VERASE, "VERASE"}, {VKILL, "VKILL"},
        {VEOF, "VEOF"},         {VTIME, "VTIME"},     {VMIN, "VMIN"},     {VSTART, "VSTART"},
        {VSTOP, "VSTOP"},       {VSUSP, "VSUSP"},     {VEOL, "VEOL"},     {VREPRINT, "VREPRINT"},
        {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"}, {VEOL2, "VEOL2"}};
    for (const auto& [index, name] : controlChars) {
        if (was.c_cc[index] != now.c_cc[index]) {
            // The braces convert to int, as a control character would otherwise be printed as a
            // raw character.
            out << "\n  c_cc[" << name << "]: was " << int{was.c_cc[index]} << ", now " << int{now.c_cc[index]};
        }
    }
    if (cfgetispeed(&was) != cfgetispeed(&now) || cfgetospeed(&was) != cfgetospeed(&now)) {
        out << "\n  the line speed changed";
    }
    // Each difference found above wrote some text, so an empty message means that the compared
    // settings match.
    if (out.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the terminal settings differ from those at the start:" << out.str();
}

} // namespace testing_support
