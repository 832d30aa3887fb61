// A program run for the benchmarks in the test support's pseudo-terminal session
// (tests/support/vterm_session.h): its output read one read() at a time, each read timed, with
// what the kernel knows of the process (CPU time, peak memory). No sleeps: every wait is a poll()
// with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_session.h"

namespace bench {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;
using Duration = SteadyClock::duration;

struct Launch {
    std::string path;
    std::vector<std::string> args;        // after argv[0] = path
    std::vector<std::string> environment; // "NAME=value", the whole environment
    std::string workingDirectory;
    // Play a terminal that speaks the kitty keyboard protocol: answer its query with flags 0.
    bool kitty = false;
    // Play a terminal that answers none of the program's questions.
    bool silent = false;
};

class PtyRun {
public:
    // Starts the program in an 80x25 pseudo-terminal of its own, as TerminalSession does, with
    // just the environment of the launch. Throws std::system_error or std::runtime_error.
    // The destructor kills the program's process group and reaps it.
    explicit PtyRun(const Launch& launch);
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Just before the program was started.
    TimePoint startedAt() const { return session_.startedAt(); }
    pid_t pid() const { return session_.pid(); }

    // Reads until `done` holds for the screen; the time of the read that made it hold, or
    // nullopt when the timeout passes or the terminal hangs up first.
    std::optional<TimePoint> waitFor(const std::function<bool(const testing_support::VtermScreen&)>& done,
                                     Duration timeout = std::chrono::seconds(10));
    // Reads until the program's output since the call's start holds `bytes`; as waitFor.
    std::optional<TimePoint> waitForBytes(std::string_view bytes, Duration timeout = std::chrono::seconds(10));
    // Reads whatever comes for `length`; the number of bytes that came.
    std::uint64_t idle(Duration length);
    // Writes the bytes as typed; the time just before the write.
    TimePoint sendKeys(std::string_view bytes);

    const testing_support::VtermScreen& screen() const { return session_.screen(); }
    std::uint64_t bytesReceived() const { return session_.bytesReceived(); }
    bool hungUp() const { return session_.hungUp(); }

    // CPU time (user and system) the program has used so far.
    Duration cpuTime() const;
    // The program's peak resident memory (VmHWM) in KiB; -1 when unknown.
    long peakMemoryKib() const;

private:
    testing_support::TerminalSession session_;
};

// The median of a set of durations (0 for none).
Duration median(std::vector<Duration> values);

} // namespace bench
