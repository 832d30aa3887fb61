// The start's facts and the wait for a key before the window closes, on Windows: a launcher
// started by a double click is the only process of its console, which closes with it.
#include "platform/console/closing_wait.h"

#include <windows.h>

namespace platform {

StartFacts hostStartFacts() {
    // A double click gives the launcher a console of its own, which closes with it: it is then
    // the only process of that console, as a session's leader on POSIX. Started from cmd or
    // PowerShell, the shell shares the console and stays.
    StartFacts facts;
    DWORD processes[2] = {};
    const DWORD count = ::GetConsoleProcessList(processes, 2);
    if (count == 0) return facts;
    facts.errorTerminal = "CONOUT$";
    facts.leadsSession = count == 1;
    facts.parentOnTheTerminal = count > 1;
    return facts;
}

void waitForAKeyBeforeTheWindowCloses(std::string_view prompt) {
    const HANDLE in = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return;
    DWORD found = 0;
    ::GetConsoleMode(in, &found);
    // One key, unechoed; Ctrl+C is only that key.
    ::SetConsoleMode(in, found & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    ::WriteFile(error, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!::ReadConsoleInputW(in, &record, 1, &got) || got == 0) break;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    }
    ::WriteFile(error, "\r\n", 2, &written, nullptr);
    ::FlushConsoleInputBuffer(in);
    ::SetConsoleMode(in, found);
    ::CloseHandle(in);
}

} // namespace platform
