// The one table from errno to failure numbers.
#include "platform/dos/host_errors.h"

#include "platform/host/failure.h"

#include <array>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

// Rows are tried in order; `anyAction` rows are the drive conditions DOS meets as critical
// errors, which every file operation shares, so they come first.
constexpr int anyAction = -1;
constexpr int anyError = 0;

struct Row {
    int action;
    int error;
    int failure;
};

constexpr int a(HostAction action) { return static_cast<int>(action); }

constexpr auto rows = std::to_array<Row>({
    // The directory operation and the hand-off know no critical errors: DOS reports them plainly.
    {a(HostAction::changeDirectory), EACCES, 75},
    {a(HostAction::changeDirectory), EPERM, 75},
    {a(HostAction::changeDirectory), anyError, 76},
    {a(HostAction::openProgram), EACCES, 75},
    {a(HostAction::openProgram), EPERM, 75},
    {a(HostAction::openProgram), EMFILE, 67},
    {a(HostAction::openProgram), ENFILE, 67},
    {a(HostAction::openProgram), anyError, 53},
    {a(HostAction::runProgram), EACCES, 75},
    {a(HostAction::runProgram), EPERM, 75},
    {a(HostAction::runProgram), ETXTBSY, 75},
    {a(HostAction::runProgram), EMFILE, 67},
    {a(HostAction::runProgram), ENFILE, 67},
    {a(HostAction::runProgram), anyError, 53}, // not an executable format among them

    // Critical errors: the medium is write-protected, a sharing or lock violation, the drive
    // not ready or not knowing the medium, a fault of the device.
    {anyAction, EROFS, 70},
    {anyAction, ETXTBSY, 70},
    {anyAction, EAGAIN, 70},
    {anyAction, EBUSY, 70},
    {anyAction, ENOMEDIUM, 71},
    {anyAction, ENXIO, 71},
    {anyAction, ENODEV, 71},
    {anyAction, EMEDIUMTYPE, 72},
    {a(HostAction::write), EIO, 25}, // write fault
    {a(HostAction::close), EIO, 25},
    {anyAction, EIO, 57},

    {a(HostAction::openInput), ENOENT, 53},
    {a(HostAction::openInput), ENOTDIR, 76},
    {a(HostAction::openInput), EACCES, 75},
    {a(HostAction::openInput), EPERM, 75},
    {a(HostAction::openInput), EISDIR, 75},
    {a(HostAction::openInput), anyError, 53}, // too many open files among them

    {a(HostAction::openOutput), ENOTDIR, 76},
    {a(HostAction::openOutput), EACCES, 75},
    {a(HostAction::openOutput), EPERM, 75},
    {a(HostAction::openOutput), EISDIR, 75},
    {a(HostAction::openOutput), anyError, 67},

    {a(HostAction::openShared), ENOTDIR, 76},
    {a(HostAction::openShared), anyError, 75},

    // A directory without room for another entry; on the host, a file system out of space or
    // out of inodes.
    {a(HostAction::createOutput), ENOSPC, 67},
    {a(HostAction::createOutput), EDQUOT, 67},
    {a(HostAction::createOutput), EACCES, 75},
    {a(HostAction::createOutput), EPERM, 75},
    {a(HostAction::createOutput), anyError, 67},
    {a(HostAction::createShared), ENOSPC, 67},
    {a(HostAction::createShared), EDQUOT, 67},
    {a(HostAction::createShared), anyError, 75},

    // The disk is full: the system took fewer bytes than given.
    {a(HostAction::write), ENOSPC, 61},
    {a(HostAction::write), EDQUOT, 61},
    {a(HostAction::write), EFBIG, 61},
    {a(HostAction::write), anyError, 75},
    {a(HostAction::close), ENOSPC, 61},
    {a(HostAction::close), EDQUOT, 61},
    {a(HostAction::close), anyError, 75},
    {a(HostAction::read), anyError, 75},

    {a(HostAction::deleteFile), EACCES, 75},
    {a(HostAction::deleteFile), EPERM, 75},
    {a(HostAction::deleteFile), anyError, 53},
});

} // namespace

namespace {
int lastHostError = 0;
} // namespace

int takeLastHostError() { return std::exchange(lastHostError, 0); }

void raiseOnHost(int failure, const std::filesystem::path& path, int error) {
    raiseFailure({FailureNumber{failure}, HostCause{HostCause::Kind::refused, path.string(), error, {}}});
}

void raiseOnHost(int failure, const std::filesystem::path& path) { raiseOnHost(failure, path, takeLastHostError()); }

int failureForHostError(HostAction action, int error) {
    lastHostError = error;
    for (const Row& row : rows) {
        if ((row.action == anyAction || row.action == a(action)) &&
            (row.error == anyError || row.error == error))
            return row.failure;
    }
    return 57; // not reached: every action ends in a row for any error
}

} // namespace platform
