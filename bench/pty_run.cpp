// The benchmarks' pty driver: see pty_run.h.
#include "bench/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace bench {
namespace {

[[noreturn]] void fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

PtyRun::PtyRun(const Launch& launch) : kitty_(launch.kitty), silent_(launch.silent) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail(errno, "posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail(errno, "grantpt");
    const char* slave = ::ptsname(master_);
    if (!slave) fail(errno, "ptsname");
    winsize size{};
    size.ws_row = testing_support::screenRows;
    size.ws_col = testing_support::screenCols;
    ::ioctl(master_, TIOCSWINSZ, &size);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened after setsid, without O_NOCTTY: the pty becomes the controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    if (!launch.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv{launch.path};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> envp = launch.environment;
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);
    startedAt_ = SteadyClock::now();
    const int error = ::posix_spawn(&pid_, launch.path.c_str(), &actions, &attributes, argvPointers.data(),
                                    envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) fail(error, "posix_spawn");
}

PtyRun::~PtyRun() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) ::close(master_);
}

bool PtyRun::readOnce(TimePoint deadline) {
    if (hungUp_) return false;
    const auto left = deadline - SteadyClock::now();
    if (left <= Duration::zero()) return false;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd fd{master_, POLLIN, 0};
    const int r = ::ppoll(&fd, 1, &timeout, nullptr);
    if (r < 0 && errno == EINTR) return true;
    if (r <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    lastRead_ = SteadyClock::now();
    if (n <= 0) {
        if (n < 0 && errno == EINTR) return true;
        hungUp_ = true; // EIO: every writer has closed the terminal
        return false;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    received_ += bytes.size();
    recent_ += bytes;
    screen_.write(bytes);
    std::string answers;
    // libvterm does not know the keyboard protocol query; a kitty terminal answers it first.
    if (kitty_ && bytes.find("\x1b[?u") != std::string_view::npos) answers += "\x1b[?0u";
    answers += screen_.takeAnswers();
    if (!answers.empty() && !silent_) sendKeys(answers);
    return true;
}

std::optional<TimePoint> PtyRun::waitFor(const std::function<bool(const testing_support::VtermScreen&)>& done,
                                         Duration timeout) {
    const TimePoint deadline = SteadyClock::now() + timeout;
    if (done(screen_)) return SteadyClock::now();
    while (readOnce(deadline)) {
        if (done(screen_)) return lastRead_;
    }
    return std::nullopt;
}

std::optional<TimePoint> PtyRun::waitForBytes(std::string_view bytes, Duration timeout) {
    recent_.clear();
    const TimePoint deadline = SteadyClock::now() + timeout;
    while (readOnce(deadline)) {
        if (recent_.find(bytes) != std::string::npos) return lastRead_;
    }
    return std::nullopt;
}

std::uint64_t PtyRun::idle(Duration length) {
    const std::uint64_t before = received_;
    const TimePoint deadline = SteadyClock::now() + length;
    while (SteadyClock::now() < deadline) {
        if (!readOnce(deadline) && hungUp_) break;
    }
    return received_ - before;
}

TimePoint PtyRun::sendKeys(std::string_view bytes) {
    const TimePoint at = SteadyClock::now();
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(errno, "write to the pty");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return at;
}

Duration PtyRun::cpuTime() const {
    clockid_t clock;
    timespec used{};
    if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &used) != 0) return Duration::zero();
    return std::chrono::duration_cast<Duration>(std::chrono::seconds(used.tv_sec) +
                                                std::chrono::nanoseconds(used.tv_nsec));
}

long PtyRun::peakMemoryKib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

Duration median(std::vector<Duration> values) {
    if (values.empty()) return Duration::zero();
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench
