// The host's file calls on Windows, each wrapped once.
#include "platform/host/files.h"

#include "platform/host/seam.h"
#include "platform/host/windows/error_table.h"
#include "platform/host/windows/file_facts.h"
#include "platform/host/windows/native.h"
#include "platform/host/windows/security.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace platform::host {

namespace {

void beforeChange() {
    if (const auto hook = writeSeam().beforeChange) hook();
}

HANDLE handleOf(const Descriptor& file) { return Native::handle(file); }

// The new files createExclusive made hidden while they are written, which renameOver shows again
// when they take their place and nothing stood there to give them its attributes.
std::mutex createdMutex;
std::set<std::wstring> createdHidden;

DWORD accessRights(Access access) {
    switch (access) {
    case Access::read: return GENERIC_READ;
    case Access::write: return GENERIC_WRITE;
    case Access::readWrite: return GENERIC_READ | GENERIC_WRITE;
    }
    return GENERIC_READ;
}

// The open that only looks: no data access, a directory as well as a file.
HANDLE openForLook(const std::filesystem::path& path, bool followLink) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, shareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

} // namespace

HostResult<OpenFile> openExisting(const std::filesystem::path& path, Access access, bool followLink) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (!followLink && attributes != INVALID_FILE_ATTRIBUTES && isLinkAttribute(attributes))
        return HostError(HostCondition::isALink);
    // A read-only file is refused as such, whatever else the open would meet.
    if (access != Access::read && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0 && !isDirectoryAttribute(attributes))
        return errorOf(ERROR_ACCESS_DENIED);
    // FILE_FLAG_BACKUP_SEMANTICS opens a directory too, as open(2) does for reading.
    const HANDLE handle = ::CreateFileW(path.c_str(), accessRights(access), shareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    OpenFile opened{Native::adopt(handle), {}};
    opened.facts.isPlain = ::GetFileType(handle) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info{};
    if (opened.facts.isPlain && ::GetFileInformationByHandle(handle, &info)) {
        opened.facts.identity = Native::identity(info);
        opened.facts.size =
            static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        opened.facts.ownership = ownershipOfHandle(handle, info.dwFileAttributes);
    }
    return opened;
}

bool isSpecialFile(const std::filesystem::path& path) {
    const HANDLE handle = openForLook(path, true);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool special = ::GetFileType(handle) != FILE_TYPE_DISK;
    ::CloseHandle(handle);
    return special;
}

HostResult<void> createEmpty(const std::filesystem::path& path) {
    beforeChange();
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, shareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return {};
        return errorOf(code);
    }
    return Native::adopt(handle).close();
}

HostResult<Descriptor> createExclusive(const std::filesystem::path& path, const std::optional<FileOwnership>&) {
    beforeChange();
    // CREATE_NEW fails on any entry of the name, a link included. The new file is hidden while it
    // is written: the player's folder shows no half-written file beside the old one.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    const std::lock_guard lock(createdMutex);
    createdHidden.insert(path.wstring());
    return Native::adopt(handle);
}

HostResult<std::size_t> readSome(const Descriptor& file, char* buffer, std::size_t count, std::int64_t offset) {
    ++countedCalls().reads;
    const HANDLE handle = handleOf(file);
    const DWORD most = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD got = 0;
    if (offset < 0) {
        if (!::ReadFile(handle, buffer, most, &got, nullptr)) {
            if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
            return lastError();
        }
        return static_cast<std::size_t>(got);
    }
    // A read at a place leaves the file's own place where it was, as pread does.
    LARGE_INTEGER here{};
    const LARGE_INTEGER zero{};
    ::SetFilePointerEx(handle, zero, &here, FILE_CURRENT);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const bool read = ::ReadFile(handle, buffer, most, &got, &at) != 0;
    const DWORD code = ::GetLastError();
    ::SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    if (!read) return code == ERROR_HANDLE_EOF ? HostResult<std::size_t>(std::size_t{0}) : errorOf(code);
    return static_cast<std::size_t>(got);
}

HostResult<void> seekFromHere(const Descriptor& file, std::int64_t offset) {
    LARGE_INTEGER move{};
    move.QuadPart = offset;
    if (!::SetFilePointerEx(handleOf(file), move, nullptr, FILE_CURRENT)) return lastError();
    return {};
}

// Windows keeps sparse files rare and reads their holes as zeros quickly: nothing to skip.
HostResult<void> skipHole(const Descriptor&) { return {}; }

HostResult<std::size_t> writeSome(const Descriptor& file, const char* bytes, std::size_t count) {
    const std::size_t chunk = writeSeam().writeChunk;
    const std::size_t now = std::min<std::size_t>(chunk > 0 ? std::min(chunk, count) : count, 1u << 30);
    beforeChange();
    DWORD written = 0;
    if (!::WriteFile(handleOf(file), bytes, static_cast<DWORD>(now), &written, nullptr)) return lastError();
    return static_cast<std::size_t>(written);
}

HostResult<void> truncateHere(const Descriptor& file) {
    beforeChange();
    if (!::SetEndOfFile(handleOf(file))) return lastError();
    return {};
}

HostResult<void> flushToDisk(const Descriptor& file) {
    if (!writeSeam().flushes) return {};
    beforeChange();
    if (!::FlushFileBuffers(handleOf(file))) {
        // A handle open for reading only, or a device that keeps nothing to flush.
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED || code == ERROR_INVALID_HANDLE || code == ERROR_INVALID_FUNCTION) return {};
        return errorOf(code);
    }
    return {};
}

// A directory's entries reach the disk with the rename itself (MOVEFILE_WRITE_THROUGH).
HostResult<void> flushDirectory(const std::filesystem::path&) { return {}; }

HostResult<std::int64_t> fileSize(const Descriptor& file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(file), &size)) return lastError();
    return static_cast<std::int64_t>(size.QuadPart);
}

FileIdentity identityOf(const Descriptor& file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(file), &info)) return {};
    return Native::identity(info);
}

FileIdentity identityAt(const std::filesystem::path& path) {
    const HANDLE handle = openForLook(path, true);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known ? Native::identity(info) : FileIdentity{};
}

std::optional<FileOwnership> ownershipOf(const Descriptor& file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(file), &info)) return std::nullopt;
    return ownershipOfHandle(handleOf(file), info.dwFileAttributes);
}

HostResult<void> renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    beforeChange();
    // The file put in another's place keeps that one's attributes (hidden, system, archive), as
    // the file the player knows; one of the launcher's new files with none to take is shown.
    const DWORD replaced = ::GetFileAttributesW(to.c_str());
    bool created = false;
    {
        const std::lock_guard lock(createdMutex);
        created = createdHidden.erase(from.wstring()) > 0;
    }
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const HostError error = lastError();
        if (created) {
            const std::lock_guard lock(createdMutex);
            createdHidden.insert(from.wstring());
        }
        return error;
    }
    if (replaced != INVALID_FILE_ATTRIBUTES && !isDirectoryAttribute(replaced) && !isLinkAttribute(replaced))
        ::SetFileAttributesW(to.c_str(), replaced == 0 ? FILE_ATTRIBUTE_NORMAL : replaced);
    else if (created)
        ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return {};
}

HostResult<void> removeFile(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return errorOf(ERROR_ACCESS_DENIED);
    beforeChange();
    if (!::DeleteFileW(path.c_str())) return lastError();
    return {};
}

HostResult<void> removeOwnFileOlderThan(const std::filesystem::path& path, std::int64_t beforeNs) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return lastError();
    const DWORD attributes = data.dwFileAttributes;
    if (isDirectoryAttribute(attributes) || isLinkAttribute(attributes) ||
        Native::kind(ownershipAtPath(path, attributes).owner()) != OwnerKind::player ||
        nanoseconds(data.ftLastWriteTime) >= beforeNs)
        return errorOf(ERROR_ACCESS_DENIED);
    beforeChange();
    // The launcher's new files are hidden: the attribute goes first, or the delete is refused
    // for a read-only one.
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileW(path.c_str())) return lastError();
    return {};
}

HostResult<EntryStatus> entryAt(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    EntryStatus status;
    status.isLink = isLinkAttribute(attributes);
    status.isRegular = !status.isLink && !isDirectoryAttribute(attributes) && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    status.isReadOnly = status.isRegular && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.ownership = ownershipAtPath(path, attributes);
    return status;
}

} // namespace platform::host
