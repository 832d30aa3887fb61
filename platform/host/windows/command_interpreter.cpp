// The interpreter on Windows: %COMSPEC% (else cmd.exe of the system folder), run with /d (no
// AutoRun commands from the registry), /v:off (no delayed expansion of !names!) and /c.
#include "platform/host/command_interpreter.h"

#include "platform/host/windows/error_table.h"
#include "platform/host/windows/wide_text.h"

#include <windows.h>

namespace platform::host {

namespace {

std::wstring interpreter() {
    wchar_t named[MAX_PATH + 1] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"COMSPEC", named, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) return named;
    wchar_t system[MAX_PATH + 1] = {};
    const UINT size = ::GetSystemDirectoryW(system, MAX_PATH + 1);
    return std::wstring(system, size) + L"\\cmd.exe";
}

} // namespace

bool hasCommandInterpreter() { return true; }

HostResult<int> runThroughInterpreter(const std::string& command, const std::filesystem::path& directory) {
    const std::wstring program = interpreter();
    // The interpreter reads its own command line: after /c, the command as it is.
    std::wstring line = L"\"" + program + L"\" /d /v:off /c " + wideText(command);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = nothing;
    PROCESS_INFORMATION started{};
    const BOOL ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                     directory.c_str(), &startup, &started);
    const DWORD code = ::GetLastError();
    if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
    if (!ok) return errorOf(code);
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(started.hProcess, &status);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(status);
}

} // namespace platform::host
