// The table from errno to the launcher's conditions: each row pinned, and the way back that a
// refusal the launcher decides on itself takes.
#include "platform/host/posix/errno_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using platform::host::errnoFor;
using platform::host::errorOf;
using platform::host::HostError;
using C = platform::host::HostCondition;

TEST(ErrnoTable, EachErrnoHasItsCondition) {
    struct Row {
        int error;
        C condition;
    };
    const Row rows[] = {
        {ENOENT, C::notFound},
        {ENOTDIR, C::notADirectory},
        {EISDIR, C::isADirectory},
        {EACCES, C::accessDenied},
        {EPERM, C::accessDenied},
        {EROFS, C::readOnlyFileSystem},
        {ENOSPC, C::diskFull},
        {EDQUOT, C::quotaExceeded},
        {EFBIG, C::fileTooLarge},
        {EMFILE, C::tooManyOpenFiles},
        {ENFILE, C::tooManyOpenFilesInSystem},
        {ELOOP, C::isALink},
        {ENAMETOOLONG, C::nameTooLong},
        {EBUSY, C::busy},
        {ETXTBSY, C::programBusy},
        {EIO, C::ioError},
        {EAGAIN, C::wouldBlock},
        {ENOEXEC, C::notExecutable},
        {ENODEV, C::noSuchDevice},
        {ENXIO, C::noSuchDevice},
        {ENOMEDIUM, C::noMedium},
        {EMEDIUMTYPE, C::wrongMedium},
        {EINTR, C::interrupted},
        {EEXIST, C::exists},
        {EXDEV, C::crossDevice},
        {ENOTEMPTY, C::notEmpty},
        {EINVAL, C::invalid},
        {ENOTTY, C::notATerminal},
        {EBADF, C::badDescriptor},
        {ENOMEM, C::outOfMemory},
        {E2BIG, C::argumentsTooLong},
        {ENOTSUP, C::other},
        {EPROTO, C::other}, // not in the table
        {EOWNERDEAD, C::other},
    };
    for (const Row& row : rows) {
        const HostError error = errorOf(row.error);
        EXPECT_EQ(error.condition(), row.condition) << std::strerror(row.error);
        EXPECT_EQ(error.hostCode(), row.error) << "the host's own code is kept";
        EXPECT_EQ(error.text(), std::strerror(row.error));
    }
}

// A refusal the launcher decides on itself (a read-only file it will not write, a short write
// of a full disk) reads as the host's would.
TEST(ErrnoTable, EveryConditionGoesBackToAnErrnoOfItsOwn) {
    for (int c = 0; c <= static_cast<int>(C::other); ++c) {
        const auto condition = static_cast<C>(c);
        EXPECT_EQ(errorOf(errnoFor(condition)).condition(), condition) << "condition " << c;
        EXPECT_EQ(HostError(condition).hostCode(), errnoFor(condition));
    }
    EXPECT_EQ(HostError(C::accessDenied).hostCode(), EACCES);
    EXPECT_EQ(HostError(C::diskFull).text(), std::strerror(ENOSPC));
    EXPECT_EQ(HostError(C::isALink).hostCode(), ELOOP);
    EXPECT_EQ(HostError(C::noSuchDevice).hostCode(), ENODEV);
}

} // namespace
