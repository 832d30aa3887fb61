// The benchmarks' timed reads of a program in a pseudo-terminal: see pty_run.h.
#include "bench/pty_run.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace bench {
namespace {

testing_support::TerminalAnswers answersOf(const Launch& launch) {
    // Silent wins over kitty: a launch with both set gets no answers at all.
    if (launch.silent) return testing_support::TerminalAnswers::none;
    return launch.kitty ? testing_support::TerminalAnswers::kitty : testing_support::TerminalAnswers::xterm;
}

} // namespace

PtyRun::PtyRun(const Launch& launch)
    : session_({.path = launch.path,
                .args = launch.args,
                .workingDirectory = launch.workingDirectory,
                .wholeEnvironment = launch.environment},
               answersOf(launch)) {}

std::optional<TimePoint> PtyRun::waitFor(const std::function<bool(const testing_support::VtermScreen&)>& done,
                                         Duration timeout) {
    const TimePoint deadline = SteadyClock::now() + timeout;
    // The screen may already satisfy the condition from earlier reads; the result is then the time
    // of this check, not of the read that drew it.
    if (done(session_.screen())) return SteadyClock::now();
    while (const auto at = session_.readOnce(deadline)) {
        if (done(session_.screen())) return at;
    }
    return std::nullopt;
}

std::optional<TimePoint> PtyRun::waitForBytes(std::string_view bytes, Duration timeout) {
    // Output received before the call can't match. Each search restarts here rather than at the
    // newest read, so a sequence split across two reads is still found.
    const std::size_t from = session_.received().size();
    const TimePoint deadline = SteadyClock::now() + timeout;
    while (const auto at = session_.readOnce(deadline)) {
        if (session_.received().find(bytes, from) != std::string::npos) return at;
    }
    return std::nullopt;
}

std::uint64_t PtyRun::idle(Duration length) {
    const std::uint64_t before = session_.bytesReceived();
    // One read may return well before the deadline, hence the loop; a hang-up ends it early.
    const TimePoint deadline = SteadyClock::now() + length;
    while (SteadyClock::now() < deadline && !session_.hungUp()) session_.readOnce(deadline);
    return session_.bytesReceived() - before;
}

TimePoint PtyRun::sendKeys(std::string_view bytes) {
    // Taken before the write, so an interval measured from it includes the write itself.
    const TimePoint at = SteadyClock::now();
    session_.sendKeys(bytes);
    return at;
}

Duration PtyRun::cpuTime() const {
    clockid_t clock;
    timespec used{};
    // A failure gives zero, which looks the same as a process that has used no CPU time.
    if (::clock_getcpuclockid(pid(), &clock) != 0 || ::clock_gettime(clock, &used) != 0) return Duration::zero();
    return std::chrono::duration_cast<Duration>(std::chrono::seconds(used.tv_sec) +
                                                std::chrono::nanoseconds(used.tv_nsec));
}

long PtyRun::peakMemoryKib() const {
    std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The 6 skips "VmHWM:"; strtol passes over the blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

Duration median(std::vector<Duration> values) {
    if (values.empty()) return Duration::zero();
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // With 1, 2, 4, 9 mid is 2, giving (2 + 4) / 2 = 3; the division drops any fraction of a tick.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench
