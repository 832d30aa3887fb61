// The one table from the host's refusals to failure numbers.
#include "platform/dos/host_errors.h"

#include <array>
#include <optional>

namespace platform {

namespace {

// Rows are tried in order; `anyAction` rows are the drive conditions DOS meets as critical
// errors, which every file operation shares, so they come first.
constexpr int anyAction = -1;
constexpr std::optional<host::HostCondition> anyCondition = std::nullopt;

struct Row {
    int action;
    std::optional<host::HostCondition> condition;
    FailureNumber failure;
};

using F = FailureNumber;
using C = host::HostCondition;

constexpr int a(HostAction action) { return static_cast<int>(action); }

constexpr auto rows = std::to_array<Row>({
    // The directory operation and the hand-off know no critical errors: DOS reports them plainly.
    {a(HostAction::changeDirectory), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::changeDirectory), anyCondition, F::pathNotFound},
    {a(HostAction::openProgram), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::openProgram), C::tooManyOpenFiles, F::tooManyFiles},
    {a(HostAction::openProgram), C::tooManyOpenFilesInSystem, F::tooManyFiles},
    {a(HostAction::openProgram), anyCondition, F::fileNotFound},
    {a(HostAction::runProgram), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::runProgram), C::programBusy, F::pathFileAccessError},
    {a(HostAction::runProgram), C::tooManyOpenFiles, F::tooManyFiles},
    {a(HostAction::runProgram), C::tooManyOpenFilesInSystem, F::tooManyFiles},
    {a(HostAction::runProgram), anyCondition, F::fileNotFound}, // not an executable format among them

    // Critical errors: the medium is write-protected, a sharing or lock violation, the drive
    // not ready or not knowing the medium, a fault of the device.
    {anyAction, C::readOnlyFileSystem, F::permissionDenied},
    {anyAction, C::programBusy, F::permissionDenied},
    {anyAction, C::wouldBlock, F::permissionDenied},
    {anyAction, C::busy, F::permissionDenied},
    {anyAction, C::noMedium, F::diskNotReady},
    {anyAction, C::noSuchDevice, F::diskNotReady},
    {anyAction, C::wrongMedium, F::diskMediaError},
    {a(HostAction::write), C::ioError, F::deviceFault}, // write fault
    {a(HostAction::close), C::ioError, F::deviceFault},
    {anyAction, C::ioError, F::deviceIoError},

    {a(HostAction::openInput), C::notFound, F::fileNotFound},
    {a(HostAction::openInput), C::notADirectory, F::pathNotFound},
    {a(HostAction::openInput), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::openInput), C::isADirectory, F::pathFileAccessError},
    {a(HostAction::openInput), anyCondition, F::fileNotFound}, // too many open files among them

    {a(HostAction::openOutput), C::notADirectory, F::pathNotFound},
    {a(HostAction::openOutput), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::openOutput), C::isADirectory, F::pathFileAccessError},
    {a(HostAction::openOutput), anyCondition, F::tooManyFiles},

    {a(HostAction::openShared), C::notADirectory, F::pathNotFound},
    {a(HostAction::openShared), anyCondition, F::pathFileAccessError},

    // A directory without room for another entry; on the host, a file system out of space or
    // out of inodes.
    {a(HostAction::createOutput), C::diskFull, F::tooManyFiles},
    {a(HostAction::createOutput), C::quotaExceeded, F::tooManyFiles},
    {a(HostAction::createOutput), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::createOutput), anyCondition, F::tooManyFiles},
    {a(HostAction::createShared), C::diskFull, F::tooManyFiles},
    {a(HostAction::createShared), C::quotaExceeded, F::tooManyFiles},
    {a(HostAction::createShared), anyCondition, F::pathFileAccessError},

    // The disk is full: the system took fewer bytes than given.
    {a(HostAction::write), C::diskFull, F::diskFull},
    {a(HostAction::write), C::quotaExceeded, F::diskFull},
    {a(HostAction::write), C::fileTooLarge, F::diskFull},
    {a(HostAction::write), anyCondition, F::pathFileAccessError},
    {a(HostAction::close), C::diskFull, F::diskFull},
    {a(HostAction::close), C::quotaExceeded, F::diskFull},
    {a(HostAction::close), anyCondition, F::pathFileAccessError},
    {a(HostAction::read), anyCondition, F::pathFileAccessError},

    {a(HostAction::deleteFile), C::accessDenied, F::pathFileAccessError},
    {a(HostAction::deleteFile), anyCondition, F::fileNotFound},
});

} // namespace

FailureNumber failureNumberFor(HostAction action, host::HostCondition condition) {
    for (const Row& row : rows) {
        const bool actionFits = row.action == anyAction || row.action == a(action);
        if (actionFits && (row.condition == anyCondition || row.condition == condition)) return row.failure;
    }
    return F::deviceIoError; // not reached: every action ends in a row for any condition
}

Failure failureForHostError(HostAction action, const host::HostError& error, const std::filesystem::path& path) {
    return failureOnHost(failureNumberFor(action, error.condition()), path, error);
}

Failure failureOnHost(FailureNumber number, const std::filesystem::path& path, std::optional<host::HostError> error) {
    return {number, HostRefusal{path.string(), error}};
}

Failure onHostFile(Failure failure, const std::filesystem::path& path) {
    if (!failure.cause) return failureOnHost(failure.number, path);
    if (auto* refusal = std::get_if<HostRefusal>(&*failure.cause); refusal != nullptr && refusal->path.empty())
        refusal->path = path.string();
    return failure;
}

} // namespace platform
