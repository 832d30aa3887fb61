// Holding back the ends a console sends (closing its window, logging off, shutting down) while a
// file is cut and written anew: the console's handler of those events waits until no holder is
// left. Ctrl+C and Ctrl+Break are keys of the console's own and end nothing here.
#include "platform/host/held_signals.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<int> holders{0};
HANDLE released = nullptr; // set while no holder is left

BOOL WINAPI waitWhileHeld(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return FALSE;
    // The system ends the process when the handler returns; a file being written first gets its
    // last bytes (the system allows a few seconds for it).
    if (released != nullptr) ::WaitForSingleObject(released, 5000);
    return FALSE;
}

} // namespace

struct HeldSignals::Previous {};

HeldSignals::HeldSignals() : previous_(std::make_unique<Previous>()) {
    static const bool installed = [] {
        released = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
        return ::SetConsoleCtrlHandler(waitWhileHeld, TRUE) != 0;
    }();
    static_cast<void>(installed);
    if (holders.fetch_add(1) == 0 && released != nullptr) ::ResetEvent(released);
}

HeldSignals::~HeldSignals() {
    if (holders.fetch_sub(1) == 1 && released != nullptr) ::SetEvent(released);
}

} // namespace platform
