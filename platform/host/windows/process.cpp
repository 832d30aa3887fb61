// This process's output and its replacement on Windows: the log opened by handle, the output
// sent there through the standard handles, and the program run in the launcher's place as a
// child the launcher waits for and whose exit status it ends with (Windows has no exec).
#include "platform/host/process.h"

#include "platform/host/windows/child_process.h"
#include "platform/host/windows/error_table.h"
#include "platform/host/windows/file_facts.h"
#include "platform/host/windows/native.h"

#include <cstdio>
#include <string>
#include <vector>

namespace platform::host {

namespace {

// The folders on the way to the log made where absent; the log's own folder no link.
HostResult<void> makeLogFolder(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (part == folder.root_name() || part == folder.root_directory()) continue;
        if (!::CreateDirectoryW(made.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return lastError();
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    if (isLinkAttribute(attributes)) return HostError(logIsLink);
    if (!isDirectoryAttribute(attributes)) return HostError(logIsSpecial);
    return {};
}

// While the program run in the launcher's place runs, Ctrl+C and Ctrl+Break are its own: the
// launcher waits on and ends with its status.
BOOL WINAPI leaveBreaksToTheProgram(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

std::vector<std::string> argumentsOf(char* const argv[]) {
    std::vector<std::string> arguments;
    for (char* const* a = argv; *a != nullptr; ++a) arguments.emplace_back(*a);
    return arguments;
}

// The path of the file open on `file`, as the system names it now.
std::filesystem::path pathOfHandle(HANDLE file) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(length + 1);
    }
}

} // namespace

HostResult<Descriptor> openLog(const std::filesystem::path& path) {
    if (const auto folder = makeLogFolder(path.parent_path()); folder.failed()) return folder.error();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (isLinkAttribute(attributes)) return HostError(logIsLink);
        if (isDirectoryAttribute(attributes) || (attributes & FILE_ATTRIBUTE_DEVICE) != 0)
            return HostError(logIsSpecial);
    }
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    Descriptor log = Native::adopt(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK) return HostError(logIsSpecial);
    if (!::SetEndOfFile(handle)) return lastError();
    return log;
}

void redirectOutput(Descriptor target, SavedOutput& saved) {
    const HANDLE process = ::GetCurrentProcess();
    auto keep = [&](DWORD stream, Descriptor& into) {
        HANDLE copy = nullptr;
        const HANDLE found = ::GetStdHandle(stream);
        if (found != nullptr && found != INVALID_HANDLE_VALUE &&
            ::DuplicateHandle(process, found, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            into = Native::adopt(copy);
    };
    keep(STD_OUTPUT_HANDLE, saved.output);
    keep(STD_ERROR_HANDLE, saved.error);
    std::fflush(stdout);
    std::fflush(stderr);
    // The target stays open for the program that inherits it: its handle now belongs to the
    // standard output.
    const HANDLE log = Native::release(target);
    HANDLE second = nullptr;
    ::DuplicateHandle(process, log, process, &second, 0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetStdHandle(STD_OUTPUT_HANDLE, log);
    ::SetStdHandle(STD_ERROR_HANDLE, second != nullptr ? second : log);
}

void restoreOutput(SavedOutput& saved) {
    for (auto [kept, stream] :
         {std::pair{&saved.output, STD_OUTPUT_HANDLE}, std::pair{&saved.error, STD_ERROR_HANDLE}}) {
        if (!kept->isOpen()) continue;
        HANDLE handle = nullptr;
        const HANDLE process = ::GetCurrentProcess();
        if (::DuplicateHandle(process, Native::handle(*kept), process, &handle, 0, FALSE, DUPLICATE_SAME_ACCESS))
            ::SetStdHandle(stream, handle);
        static_cast<void>(kept->close());
    }
}

HostError execOpenFile(const Descriptor& program, char* const argv[], bool) {
    // The file that was judged, by the name it has now.
    const std::filesystem::path path = pathOfHandle(Native::handle(program));
    if (path.empty()) return lastError();
    return execProgram({path, nullptr, false}, argv);
}

HostError execProgram(const ProcessProgram& program, char* const argv[]) {
    if (program.file != nullptr && program.file->isOpen()) return execOpenFile(*program.file, argv, program.script);
    ::SetConsoleCtrlHandler(leaveBreaksToTheProgram, TRUE);
    const auto started = startChild(program.path, argumentsOf(argv), {});
    if (started.failed()) {
        ::SetConsoleCtrlHandler(leaveBreaksToTheProgram, FALSE);
        return started.error();
    }
    const HANDLE child = started.value();
    ::WaitForSingleObject(child, INFINITE);
    DWORD status = 0;
    if (!::GetExitCodeProcess(child, &status)) status = 1;
    std::fflush(stdout);
    std::fflush(stderr);
    // The program took the launcher's place: its end is the launcher's.
    ::ExitProcess(status);
}

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

} // namespace platform::host
