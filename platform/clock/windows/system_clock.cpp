// The Windows host's clocks: the performance counter for waits, the local time for the time of
// day, and sleeps on a high-resolution waitable timer.
#include "platform/clock/clock.h"

#include <windows.h>

namespace platform {

namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803 and later), which older headers lack;
// a system without it refuses the timer and the wait falls back to the ordinary kind.
constexpr DWORD highResolutionTimer = 0x2;

LONGLONG counterFrequency() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    return frequency;
}

} // namespace

Monotonic SystemClock::now() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const LONGLONG frequency = counterFrequency();
    const LONGLONG seconds = counter.QuadPart / frequency;
    const LONGLONG rest = counter.QuadPart % frequency;
    return Monotonic{seconds * 1'000'000'000LL + rest * 1'000'000'000LL / frequency};
}

LocalTime SystemClock::localTime() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return LocalTime{local.wHour, local.wMinute, local.wSecond > 59 ? 59 : local.wSecond, local.wMilliseconds / 10};
}

void SystemClock::sleepUntil(Monotonic deadline) {
    // A timer of its own for each sleep: the high-resolution kind keeps to the millisecond where
    // Sleep would round up to the clock's interrupt (15.6 ms).
    const HANDLE timer = ::CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimer, TIMER_ALL_ACCESS);
    while (true) {
        const auto left = deadline - now();
        if (left <= Monotonic{0}) break;
        if (timer != nullptr) {
            LARGE_INTEGER due{};
            due.QuadPart = -static_cast<LONGLONG>((left.count() + 99) / 100); // relative, in 100 ns steps
            if (::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
                ::WaitForSingleObject(timer, INFINITE);
                continue;
            }
        }
        ::Sleep(static_cast<DWORD>((left.count() + 999'999) / 1'000'000));
    }
    if (timer != nullptr) ::CloseHandle(timer);
}

} // namespace platform
