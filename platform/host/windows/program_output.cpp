// A host program run for its output on Windows: a child whose standard output is a pipe, read
// until it ends or the deadline has passed (then it is ended).
#include "platform/host/program_output.h"

#include "platform/host/windows/child_process.h"

#include <windows.h>

#include <algorithm>

namespace platform::host {

ProgramOutput runForOutput(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds deadline) {
    ProgramOutput result;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return result;
    const HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto started = startChild(program, argv, {nothing, writeEnd, nothing});
    ::CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
    if (started.failed()) {
        ::CloseHandle(readEnd);
        return result;
    }
    const HANDLE child = started.value();
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(deadline.count());
    char buffer[512];
    bool ended = false;
    while (::GetTickCount64() < end) {
        DWORD waiting = 0;
        if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr)) break; // the child closed its end
        if (waiting > 0) {
            DWORD got = 0;
            if (!::ReadFile(readEnd, buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr) || got == 0) break;
            const std::size_t room = programOutputLimit - result.output.size();
            result.output.append(buffer, std::min<std::size_t>(room, got));
            continue;
        }
        if (ended) break;
        // A short wait on the child: its end is seen at once, its output on the next look.
        ended = ::WaitForSingleObject(child, 2) == WAIT_OBJECT_0;
    }
    ::CloseHandle(readEnd);
    if (::WaitForSingleObject(child, static_cast<DWORD>(end > ::GetTickCount64() ? end - ::GetTickCount64() : 0)) ==
        WAIT_OBJECT_0) {
        DWORD status = 0;
        if (::GetExitCodeProcess(child, &status)) result.exitStatus = static_cast<int>(status);
    } else {
        ::TerminateProcess(child, 1);
        ::WaitForSingleObject(child, INFINITE);
    }
    ::CloseHandle(child);
    return result;
}

} // namespace platform::host
