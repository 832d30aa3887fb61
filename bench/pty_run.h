// A program run in a fresh 80x25 pseudo-terminal for the benchmarks: its output timed read by
// read and fed to a terminal emulator (libvterm), the emulator's answers sent back at once, and
// what the kernel knows of the process (CPU time, peak memory). No sleeps: every wait is a
// poll() with a deadline.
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
    std::vector<std::string> args;       // after argv[0] = path
    std::vector<std::string> environment; // "NAME=value", the whole environment
    std::string workingDirectory;
    // Play a terminal that speaks the kitty keyboard protocol: answer its query with flags 0.
    bool kitty = false;
    // Play a terminal that answers none of the program's questions.
    bool silent = false;
};

class PtyRun {
public:
    // Opens the pty, sets 80x25 and starts the program as a session leader with the pty as its
    // controlling terminal and standard streams. Throws std::system_error.
    explicit PtyRun(const Launch& launch);
    // Kills the program's process group and reaps it.
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Just before the program was started.
    TimePoint startedAt() const { return startedAt_; }
    pid_t pid() const { return pid_; }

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

    const testing_support::VtermScreen& screen() const { return screen_; }
    std::uint64_t bytesReceived() const { return received_; }
    bool hungUp() const { return hungUp_; }

    // CPU time (user and system) the program has used so far.
    Duration cpuTime() const;
    // The program's peak resident memory (VmHWM) in KiB; -1 when unknown.
    long peakMemoryKib() const;

private:
    // One read: false when the timeout passed or the terminal hung up.
    bool readOnce(TimePoint deadline);

    testing_support::VtermScreen screen_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool kitty_ = false;
    bool silent_ = false;
    bool hungUp_ = false;
    std::uint64_t received_ = 0;
    std::string recent_; // output since the last waitForBytes began
    TimePoint startedAt_{};
    TimePoint lastRead_{};
};

// The median of a set of durations (0 for none).
Duration median(std::vector<Duration> values);

} // namespace bench
