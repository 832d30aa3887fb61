// The POSIX host's clocks: CLOCK_MONOTONIC for waits, the local wall-clock time for the time of day.
#include "platform/clock/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {

timespec toTimespec(Monotonic t) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t.count() / 1'000'000'000LL);
    ts.tv_nsec = static_cast<long>(t.count() % 1'000'000'000LL);
    return ts;
}

} // namespace

Monotonic SystemClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Monotonic{static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec};
}

LocalTime SystemClock::localTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second shows as second 60; the PC's clock has none, so it stays at 59.
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return LocalTime{local.tm_hour, local.tm_min, seconds, static_cast<int>(ts.tv_nsec / 10'000'000L)};
}

void SystemClock::sleepUntil(Monotonic deadline) {
    if (deadline.count() <= 0) return;
    const timespec ts = toTimespec(deadline);
    // An absolute deadline, so a signal that interrupts the sleep does not stretch it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

} // namespace platform
