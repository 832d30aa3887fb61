// The host's directory calls on Windows, each wrapped once.
#include "platform/host/directories.h"

#include "platform/host/seam.h"
#include "platform/host/windows/error_table.h"
#include "platform/host/windows/file_facts.h"
#include "platform/host/windows/native.h"
#include "platform/host/windows/security.h"
#include "platform/host/windows/wide_text.h"

#include <string>

namespace platform::host {

namespace {

// The state of the directory open on `handle`: where it lives, its last write and change times.
HostResult<DirectoryState> stateOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(handle, &info)) return lastError();
    // The error table turns this code into notADirectory, the condition directoryState looks for.
    if (!isDirectoryAttribute(info.dwFileAttributes)) return errorOf(ERROR_DIRECTORY);
    // Without the basic facts, the last write time stands in for the change time too, so a change
    // that moves only the change time goes unseen.
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return DirectoryState{Native::identity(info), nanoseconds(info.ftLastWriteTime),
                              nanoseconds(info.ftLastWriteTime)};
    return DirectoryState{Native::identity(info), nanoseconds(basic.LastWriteTime.QuadPart),
                          nanoseconds(basic.ChangeTime.QuadPart)};
}

// Windows opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. A link is followed, since
// nothing here asks for the link itself, and ordinary files open as well, so callers check the
// kind. The caller closes the handle.
HANDLE openDirectoryForLook(const std::filesystem::path& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The link test comes first because a link to a directory carries the directory attribute too. A
// listing does not tell where a link leads, hence unknown.
ListedKind listedKind(DWORD attributes) {
    if (isLinkAttribute(attributes)) return ListedKind::unknown;
    if (isDirectoryAttribute(attributes)) return ListedKind::directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return ListedKind::other;
    return ListedKind::regular;
}

} // namespace

// Looks twice: the attributes describe the name itself, link or not, while the handle describes
// what the name leads to. A link to a directory therefore comes back with both isLink and
// isDirectory set.
HostResult<EntryKind> lookAt(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    EntryKind kind;
    kind.isLink = isLinkAttribute(attributes);
    if (kind.isLink) kind.linkOwner = ownershipAtPath(path, attributes).owner();
    const HANDLE handle = openDirectoryForLook(path);
    // A link is there even when it leads nowhere; then it is neither kind, as in a listing.
    if (handle == INVALID_HANDLE_VALUE) {
        if (kind.isLink) return kind;
        return lastError();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info)) {
        kind.isDirectory = isDirectoryAttribute(info.dwFileAttributes);
        // Not being a directory is not enough: a device such as NUL opens too, but its file type
        // is not a disk's.
        kind.isRegular = !kind.isDirectory && ::GetFileType(handle) == FILE_TYPE_DISK;
        if (kind.isDirectory) {
            const auto state = stateOfHandle(handle);
            // A refused state does not fail the look; the kind found so far still stands.
            if (!state.failed()) kind.state = state.value();
        }
    }
    ::CloseHandle(handle);
    return kind;
}

// Where a link leads is not read on Windows: a drive is a letter there, not a link.
std::filesystem::path linkTarget(const std::filesystem::path&) { return {}; }

// Entries reach `each` as they are found, so a listing that fails midway has already handed over
// the names before the failure.
HostResult<void> listDirectory(const std::filesystem::path& path,
                               const std::function<void(std::string_view name, ListedKind kind)>& each) {
    ++countedCalls().listings;
    WIN32_FIND_DATAW found{};
    const std::filesystem::path pattern = path / L"*";
    // FindExInfoBasic leaves out the short 8.3 names, and the large fetch takes more entries per
    // query; both make long listings cheaper.
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty root directory of a drive has not even "." to give.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return {};
        return lastError();
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        each(utf8Text(name), listedKind(found.dwFileAttributes));
    } while (::FindNextFileW(search, &found));
    // Read before FindClose can overwrite it. The loop ends alike at the last entry and at a
    // failure; only this code tells them apart.
    const DWORD code = ::GetLastError();
    ::FindClose(search);
    if (code != ERROR_NO_MORE_FILES) return errorOf(code);
    return {};
}

HostResult<DirectoryState> directoryState(const std::filesystem::path& path) {
    const HANDLE handle = openDirectoryForLook(path);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    auto state = stateOfHandle(handle);
    ::CloseHandle(handle);
    if (state.failed() && state.error() == HostCondition::notADirectory) return HostError(HostCondition::notADirectory);
    return state;
}

// The attributes are asked first because the open would accept an ordinary file as well. The open
// then catches what they miss: a directory link whose target is gone has the directory attribute
// but cannot be opened.
HostResult<void> probeDirectory(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    if (!isDirectoryAttribute(attributes)) return errorOf(ERROR_DIRECTORY);
    const HANDLE handle = openDirectoryForLook(path);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    ::CloseHandle(handle);
    return {};
}

HostResult<void> changeProcessDirectory(const std::filesystem::path& path) {
    // The current directory belongs to the whole process, so relative paths in every thread change
    // with it.
    if (!::SetCurrentDirectoryW(path.c_str())) return lastError();
    return {};
}

std::int64_t realTimeNs() {
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    // Converted as the files' last write times are, so the two can be compared.
    return nanoseconds(now);
}

std::int64_t fileClockStepNs() {
    // File times are taken from the system time, which moves by the clock's interrupt.
    DWORD adjustment = 0;
    DWORD increment = 0;
    BOOL disabled = FALSE;
    // The increment counts units of 100 ns: 156250 gives 15,625,000 ns, or 15.625 ms, the same
    // step as the fallback. An increment of zero counts as a failure, so the step is never zero.
    if (!::GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0) return 15'625'000;
    return static_cast<std::int64_t>(increment) * 100;
}

} // namespace platform::host
