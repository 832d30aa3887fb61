// The one table from errno to the launcher's conditions, and the host's words for each.
#include "platform/host/posix/errno_table.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::host {

namespace {

using C = HostCondition;

// In both directions: errno to its condition, and a condition to the errno of its first row.
constexpr auto rows = std::to_array<std::pair<int, HostCondition>>({
    {ENOENT, C::notFound},
    {ENOTDIR, C::notADirectory},
    {EISDIR, C::isADirectory},
    {EACCES, C::accessDenied},
    {EPERM, C::accessDenied}, // the launcher tells no operation "not permitted" apart from a denial
    {EROFS, C::readOnlyFileSystem},
    {ENOSPC, C::diskFull},
    {EDQUOT, C::quotaExceeded},
    {EFBIG, C::fileTooLarge},
    {EMFILE, C::tooManyOpenFiles},
    {ENFILE, C::tooManyOpenFilesInSystem},
    {ELOOP, C::isALink}, // O_NOFOLLOW meets a link so, as does a loop of links
    {ENAMETOOLONG, C::nameTooLong},
    {EBUSY, C::busy},
    {ETXTBSY, C::programBusy},
    {EIO, C::ioError},
    {EAGAIN, C::wouldBlock},
    {ENOEXEC, C::notExecutable},
    {ENODEV, C::noSuchDevice},
    {ENXIO, C::noSuchDevice}, // a FIFO without a reader, a device without its unit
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
    {ENOTSUP, C::other}, // and every errno not above
});

} // namespace

HostError errorOf(int error) {
    for (const auto& [code, condition] : rows) {
        if (code == error) return {condition, error};
    }
    return {C::other, error};
}

HostError lastError() { return errorOf(errno); }

int errnoFor(HostCondition condition) {
    for (const auto& [code, rowCondition] : rows) {
        if (rowCondition == condition) return code;
    }
    return ENOTSUP; // not reached: every condition has its row
}

HostError::HostError(HostCondition condition) : condition_(condition), hostCode_(errnoFor(condition)) {}

std::string HostError::text() const { return std::strerror(hostCode_); }

} // namespace platform::host
