// Starting a child through CreateProcessW with an explicit list of the handles it inherits, so
// that no other handle of the launcher's (the console's, an open file) leaks into it.
#include "platform/host/windows/child_process.h"

#include "platform/host/windows/command_line.h"
#include "platform/host/windows/error_table.h"

#include <memory>

namespace platform::host {

namespace {

// A handle the child may inherit: made inheritable for the start, taken back after it.
struct Inherited {
    HANDLE handle = nullptr;
    bool madeInheritable = false;
    explicit Inherited(HANDLE h) : handle(h) {
        DWORD flags = 0;
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetHandleInformation(handle, &flags) &&
            (flags & HANDLE_FLAG_INHERIT) == 0)
            madeInheritable = ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
    }
    ~Inherited() {
        if (madeInheritable) ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
    Inherited(const Inherited&) = delete;
    Inherited& operator=(const Inherited&) = delete;
    bool usable() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
};

} // namespace

HostResult<HANDLE> startChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              const ChildHandles& given) {
    const Inherited input(given.input != nullptr ? given.input : ::GetStdHandle(STD_INPUT_HANDLE));
    const Inherited output(given.output != nullptr ? given.output : ::GetStdHandle(STD_OUTPUT_HANDLE));
    const Inherited error(given.error != nullptr ? given.error : ::GetStdHandle(STD_ERROR_HANDLE));
    HANDLE list[3];
    DWORD count = 0;
    for (const Inherited* h : {&input, &output, &error}) {
        bool listed = false;
        for (DWORD i = 0; i < count; ++i) listed = listed || list[i] == h->handle;
        // A console handle of Windows 7's kind is no kernel handle and cannot be listed; a child of
        // the same console reaches it anyway.
        if (h->usable() && !listed && ::GetFileType(h->handle) != FILE_TYPE_UNKNOWN) list[count++] = h->handle;
    }
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    const auto storage = std::make_unique<unsigned char[]>(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
    const bool listReady = ::InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                           (count == 0 || ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                                      list, count * sizeof(HANDLE), nullptr, nullptr));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.handle;
    startup.StartupInfo.hStdOutput = output.handle;
    startup.StartupInfo.hStdError = error.handle;
    if (listReady) startup.lpAttributeList = attributes;
    std::wstring commandLine = windowsCommandLine(arguments);
    PROCESS_INFORMATION started{};
    const BOOL ok = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, count > 0 ? TRUE : FALSE,
                                     CREATE_UNICODE_ENVIRONMENT | (listReady ? EXTENDED_STARTUPINFO_PRESENT : 0),
                                     nullptr, nullptr, &startup.StartupInfo, &started);
    const DWORD code = ::GetLastError();
    if (listReady) ::DeleteProcThreadAttributeList(attributes);
    if (!ok) return errorOf(code);
    ::CloseHandle(started.hThread);
    return started.hProcess;
}

} // namespace platform::host
