// The one table from errno to failure numbers.
#include "platform/dos/host_errors.h"

#include <array>
#include <cerrno>

namespace platform {

namespace {

// Rows are tried in order; `anyAction` rows are the drive conditions DOS meets as critical
// errors, which every file operation shares, so they come first.
constexpr int anyAction = -1;
constexpr int anyError = 0;

struct Row {
    int action;
    int error;
    FailureNumber failure;
};

using F = FailureNumber;

constexpr int a(HostAction action) { return static_cast<int>(action); }

constexpr auto rows = std::to_array<Row>({
    // The directory operation and the hand-off know no critical errors: DOS reports them plainly.
    {a(HostAction::changeDirectory), EACCES, F::pathFileAccessError},
    {a(HostAction::changeDirectory), EPERM, F::pathFileAccessError},
    {a(HostAction::changeDirectory), anyError, F::pathNotFound},
    {a(HostAction::openProgram), EACCES, F::pathFileAccessError},
    {a(HostAction::openProgram), EPERM, F::pathFileAccessError},
    {a(HostAction::openProgram), EMFILE, F::tooManyFiles},
    {a(HostAction::openProgram), ENFILE, F::tooManyFiles},
    {a(HostAction::openProgram), anyError, F::fileNotFound},
    {a(HostAction::runProgram), EACCES, F::pathFileAccessError},
    {a(HostAction::runProgram), EPERM, F::pathFileAccessError},
    {a(HostAction::runProgram), ETXTBSY, F::pathFileAccessError},
    {a(HostAction::runProgram), EMFILE, F::tooManyFiles},
    {a(HostAction::runProgram), ENFILE, F::tooManyFiles},
    {a(HostAction::runProgram), anyError, F::fileNotFound}, // not an executable format among them

    // Critical errors: the medium is write-protected, a sharing or lock violation, the drive
    // not ready or not knowing the medium, a fault of the device.
    {anyAction, EROFS, F::permissionDenied},
    {anyAction, ETXTBSY, F::permissionDenied},
    {anyAction, EAGAIN, F::permissionDenied},
    {anyAction, EBUSY, F::permissionDenied},
    {anyAction, ENOMEDIUM, F::diskNotReady},
    {anyAction, ENXIO, F::diskNotReady},
    {anyAction, ENODEV, F::diskNotReady},
    {anyAction, EMEDIUMTYPE, F::diskMediaError},
    {a(HostAction::write), EIO, F::deviceFault}, // write fault
    {a(HostAction::close), EIO, F::deviceFault},
    {anyAction, EIO, F::deviceIoError},

    {a(HostAction::openInput), ENOENT, F::fileNotFound},
    {a(HostAction::openInput), ENOTDIR, F::pathNotFound},
    {a(HostAction::openInput), EACCES, F::pathFileAccessError},
    {a(HostAction::openInput), EPERM, F::pathFileAccessError},
    {a(HostAction::openInput), EISDIR, F::pathFileAccessError},
    {a(HostAction::openInput), anyError, F::fileNotFound}, // too many open files among them

    {a(HostAction::openOutput), ENOTDIR, F::pathNotFound},
    {a(HostAction::openOutput), EACCES, F::pathFileAccessError},
    {a(HostAction::openOutput), EPERM, F::pathFileAccessError},
    {a(HostAction::openOutput), EISDIR, F::pathFileAccessError},
    {a(HostAction::openOutput), anyError, F::tooManyFiles},

    {a(HostAction::openShared), ENOTDIR, F::pathNotFound},
    {a(HostAction::openShared), anyError, F::pathFileAccessError},

    // A directory without room for another entry; on the host, a file system out of space or
    // out of inodes.
    {a(HostAction::createOutput), ENOSPC, F::tooManyFiles},
    {a(HostAction::createOutput), EDQUOT, F::tooManyFiles},
    {a(HostAction::createOutput), EACCES, F::pathFileAccessError},
    {a(HostAction::createOutput), EPERM, F::pathFileAccessError},
    {a(HostAction::createOutput), anyError, F::tooManyFiles},
    {a(HostAction::createShared), ENOSPC, F::tooManyFiles},
    {a(HostAction::createShared), EDQUOT, F::tooManyFiles},
    {a(HostAction::createShared), anyError, F::pathFileAccessError},

    // The disk is full: the system took fewer bytes than given.
    {a(HostAction::write), ENOSPC, F::diskFull},
    {a(HostAction::write), EDQUOT, F::diskFull},
    {a(HostAction::write), EFBIG, F::diskFull},
    {a(HostAction::write), anyError, F::pathFileAccessError},
    {a(HostAction::close), ENOSPC, F::diskFull},
    {a(HostAction::close), EDQUOT, F::diskFull},
    {a(HostAction::close), anyError, F::pathFileAccessError},
    {a(HostAction::read), anyError, F::pathFileAccessError},

    {a(HostAction::deleteFile), EACCES, F::pathFileAccessError},
    {a(HostAction::deleteFile), EPERM, F::pathFileAccessError},
    {a(HostAction::deleteFile), anyError, F::fileNotFound},
});

} // namespace

FailureNumber failureNumberFor(HostAction action, int error) {
    for (const Row& row : rows) {
        if ((row.action == anyAction || row.action == a(action)) &&
            (row.error == anyError || row.error == error))
            return row.failure;
    }
    return F::deviceIoError; // not reached: every action ends in a row for any error
}

Failure failureForHostError(HostAction action, int error, const std::filesystem::path& path) {
    return failureOnHost(failureNumberFor(action, error), path, error);
}

Failure failureOnHost(FailureNumber number, const std::filesystem::path& path, int error) {
    return {number, HostCause{HostCause::Kind::refused, path.string(), error, {}}};
}

Failure onHostFile(Failure failure, const std::filesystem::path& path) {
    if (!failure.cause) return failureOnHost(failure.number, path);
    if (failure.cause->kind == HostCause::Kind::refused && failure.cause->path.empty())
        failure.cause->path = path.string();
    return failure;
}

} // namespace platform
