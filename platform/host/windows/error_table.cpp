// The one table from Windows error codes to the launcher's conditions, and the host's words for
// each. Most codes descend from the DOS ones (2 file not found, 3 path not found, 5 access
// denied, 21 not ready), which is why a drive's states map as directly as on DOS.
#include "platform/host/windows/error_table.h"

#include <array>
#include <string>
#include <utility>

namespace platform::host {

namespace {

using C = HostCondition;

// Codes that not every set of the system's headers names.
constexpr DWORD errorDiskQuotaExceeded = 1295;
constexpr DWORD errorDirectoryNotSupported = 336;

// In both directions: a code to its condition, and a condition to the code of its first row.
constexpr auto rows = std::to_array<std::pair<DWORD, HostCondition>>({
    {ERROR_FILE_NOT_FOUND, C::notFound},
    {ERROR_PATH_NOT_FOUND, C::notFound}, // a folder on the way is missing, as ENOENT tells it
    {ERROR_BAD_PATHNAME, C::notFound},
    {ERROR_INVALID_DRIVE, C::notFound},
    {ERROR_BAD_NETPATH, C::notFound},
    {ERROR_DIRECTORY, C::notADirectory},
    {ERROR_ACCESS_DENIED, C::accessDenied},
    {ERROR_SHARING_VIOLATION, C::accessDenied}, // another program holds the file open
    {ERROR_LOCK_VIOLATION, C::accessDenied},
    {ERROR_PRIVILEGE_NOT_HELD, C::accessDenied},
    {ERROR_WRITE_PROTECT, C::readOnlyFileSystem},
    {ERROR_DISK_FULL, C::diskFull},
    {ERROR_HANDLE_DISK_FULL, C::diskFull},
    {errorDiskQuotaExceeded, C::quotaExceeded},
    {ERROR_FILE_TOO_LARGE, C::fileTooLarge},
    {ERROR_TOO_MANY_OPEN_FILES, C::tooManyOpenFiles},
    {ERROR_CANT_RESOLVE_FILENAME, C::isALink}, // links in a loop
    {ERROR_FILENAME_EXCED_RANGE, C::nameTooLong},
    {ERROR_BUSY, C::busy},
    {ERROR_DRIVE_LOCKED, C::busy},
    {ERROR_CRC, C::ioError},
    {ERROR_READ_FAULT, C::ioError},
    {ERROR_WRITE_FAULT, C::ioError},
    {ERROR_GEN_FAILURE, C::ioError},
    {ERROR_SECTOR_NOT_FOUND, C::ioError},
    {ERROR_IO_DEVICE, C::ioError},
    {ERROR_BAD_EXE_FORMAT, C::notExecutable},
    {ERROR_BAD_UNIT, C::noSuchDevice},
    {ERROR_DEV_NOT_EXIST, C::noSuchDevice}, // a network drive whose server is gone
    {ERROR_NOT_READY, C::noMedium},         // no medium in the drive, a disconnected drive
    {ERROR_UNRECOGNIZED_MEDIA, C::wrongMedium},
    {ERROR_OPERATION_ABORTED, C::interrupted},
    {ERROR_FILE_EXISTS, C::exists},
    {ERROR_ALREADY_EXISTS, C::exists},
    {ERROR_NOT_SAME_DEVICE, C::crossDevice},
    {ERROR_DIR_NOT_EMPTY, C::notEmpty},
    {ERROR_INVALID_PARAMETER, C::invalid},
    {ERROR_INVALID_NAME, C::invalid},
    {ERROR_INVALID_HANDLE, C::badDescriptor},
    {ERROR_NOT_ENOUGH_MEMORY, C::outOfMemory},
    {ERROR_OUTOFMEMORY, C::outOfMemory},
    {ERROR_INSUFFICIENT_BUFFER, C::argumentsTooLong},
    // The conditions of POSIX's that Windows reports by codes of their own, rarely met.
    {ERROR_NO_SYSTEM_RESOURCES, C::tooManyOpenFilesInSystem},
    {ERROR_USER_MAPPED_FILE, C::programBusy}, // a file mapped by a running program
    {ERROR_IO_PENDING, C::wouldBlock},
    {ERROR_INVALID_FUNCTION, C::notATerminal}, // a console call on what is no console
    {errorDirectoryNotSupported, C::isADirectory},
    {ERROR_NOT_SUPPORTED, C::other}, // and every code not above
});

} // namespace

HostError errorOf(DWORD code) {
    for (const auto& [rowCode, condition] : rows) {
        if (rowCode == code) return HostError(condition, static_cast<int>(code));
    }
    return HostError(C::other, static_cast<int>(code));
}

HostError lastError() { return errorOf(::GetLastError()); }

DWORD codeFor(HostCondition condition) {
    for (const auto& [rowCode, rowCondition] : rows) {
        if (rowCondition == condition) return rowCode;
    }
    return ERROR_NOT_SUPPORTED;
}

HostError::HostError(HostCondition condition)
    : condition_(condition), hostCode_(static_cast<int>(codeFor(condition))) {}

std::string HostError::text() const {
    // The system's own words, in English where it has them: the text follows the rest of a
    // cause line, which names the code too.
    wchar_t* words = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(hostCode_), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                         reinterpret_cast<LPWSTR>(&words), 0, nullptr);
    std::string text;
    if (length > 0 && words != nullptr) {
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(), size, nullptr, nullptr);
    }
    if (words != nullptr) ::LocalFree(words);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "Windows error " + std::to_string(hostCode_);
    return text;
}

} // namespace platform::host
