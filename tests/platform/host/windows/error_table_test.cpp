// The table from Windows error codes to the launcher's conditions: each row pinned, and the way
// back that a refusal the launcher decides on itself takes.
#include "platform/host/windows/error_table.h"

#include <gtest/gtest.h>

namespace {

using platform::host::codeFor;
using platform::host::errorOf;
using platform::host::HostError;
using C = platform::host::HostCondition;

// Several codes may share a condition, as the five that mean notFound do, so the condition alone
// does not tell which code came in. That is why each row also checks that the error still holds
// its own code.
TEST(WindowsErrorTable, EachCodeHasItsCondition) {
    struct Row {
        DWORD code;
        C condition;
    };
    // A code without a row of its own in the table has to come out as `other`, never as a
    // neighbouring condition.
    const Row rows[] = {
        {ERROR_FILE_NOT_FOUND, C::notFound},
        {ERROR_PATH_NOT_FOUND, C::notFound},
        {ERROR_BAD_PATHNAME, C::notFound},
        {ERROR_INVALID_DRIVE, C::notFound},
        {ERROR_BAD_NETPATH, C::notFound},
        {ERROR_DIRECTORY, C::notADirectory},
        {ERROR_ACCESS_DENIED, C::accessDenied},
        {ERROR_SHARING_VIOLATION, C::accessDenied},
        {ERROR_LOCK_VIOLATION, C::accessDenied},
        {ERROR_PRIVILEGE_NOT_HELD, C::accessDenied},
        {ERROR_WRITE_PROTECT, C::readOnlyFileSystem},
        {ERROR_DISK_FULL, C::diskFull},
        {ERROR_HANDLE_DISK_FULL, C::diskFull},
        {1295, C::quotaExceeded}, // ERROR_DISK_QUOTA_EXCEEDED
        {ERROR_FILE_TOO_LARGE, C::fileTooLarge},
        {ERROR_TOO_MANY_OPEN_FILES, C::tooManyOpenFiles},
        {ERROR_CANT_RESOLVE_FILENAME, C::isALink},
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
        {ERROR_DEV_NOT_EXIST, C::noSuchDevice},
        {ERROR_NOT_READY, C::noMedium},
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
        {ERROR_NO_SYSTEM_RESOURCES, C::tooManyOpenFilesInSystem},
        {ERROR_USER_MAPPED_FILE, C::programBusy},
        {ERROR_IO_PENDING, C::wouldBlock},
        {ERROR_INVALID_FUNCTION, C::notATerminal},
        {336, C::isADirectory}, // ERROR_DIRECTORY_NOT_SUPPORTED
        {ERROR_NOT_SUPPORTED, C::other},
        {ERROR_NO_MORE_FILES, C::other}, // not in the table
        {ERROR_PIPE_BUSY, C::other},
    };
    for (const Row& row : rows) {
        const HostError error = errorOf(row.code);
        EXPECT_EQ(error.condition(), row.condition) << "code " << row.code;
        EXPECT_EQ(error.hostCode(), static_cast<int>(row.code)) << "the host's own code is kept";
        // Only the presence of a text is checked, not its wording.
        EXPECT_FALSE(error.text().empty()) << "code " << row.code;
    }
}

// A refusal the launcher decides on itself reads as the host's would.
TEST(WindowsErrorTable, EveryConditionGoesBackToACodeOfItsOwn) {
    // Walks the conditions by number, which relies on their values running from 0 without gaps and
    // on `other` being the last. A condition added after it would go untested.
    for (int c = 0; c <= static_cast<int>(C::other); ++c) {
        const auto condition = static_cast<C>(c);
        // codeFor must pick a code that the table maps to the very same condition. Two conditions
        // can therefore not share a code, since the way back would give the wrong one for one of
        // them.
        EXPECT_EQ(errorOf(codeFor(condition)).condition(), condition) << "condition " << c;
        // An error made from a condition alone must report the code that codeFor picks for it.
        EXPECT_EQ(HostError(condition).hostCode(), static_cast<int>(codeFor(condition)));
    }
    // The loop accepts any code that leads back to its condition: for accessDenied,
    // ERROR_SHARING_VIOLATION would pass as well. These lines fix which one is chosen.
    EXPECT_EQ(HostError(C::accessDenied).hostCode(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(HostError(C::noMedium).hostCode(), ERROR_NOT_READY);
    EXPECT_EQ(HostError(C::readOnlyFileSystem).hostCode(), ERROR_WRITE_PROTECT);
}

} // namespace
