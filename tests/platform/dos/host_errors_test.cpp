// The table from the host's conditions to failure numbers: each row pinned. The conditions the
// host can be brought to here are also shown for real in the file, drive and program tests (noted
// per row).
#include "platform/dos/host_errors.h"

#include <gtest/gtest.h>

namespace {

using platform::HostAction;
using C = platform::host::HostCondition;

struct Row {
    HostAction action;
    C condition;
    int failure;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "action " << static_cast<int>(r.action) << ", condition " << static_cast<int>(r.condition) << " -> "
               << r.failure;
}

class HostErrors : public ::testing::TestWithParam<Row> {};

TEST_P(HostErrors, MapToTheFailureNumberDosGives) {
    const auto& r = GetParam();
    EXPECT_EQ(static_cast<int>(platform::failureNumberFor(r.action, r.condition)), r.failure) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostErrors,
    ::testing::Values(
        // Opening, by mode.
        Row{HostAction::openInput, C::notFound, 53}, Row{HostAction::openInput, C::notADirectory, 76},
        Row{HostAction::openInput, C::accessDenied, 75},
        Row{HostAction::openInput, C::isADirectory, 75},     // real: ADirectoryIsNoFile
        Row{HostAction::openInput, C::tooManyOpenFiles, 53}, // real: TooManyOpenFiles...
        Row{HostAction::openInput, C::tooManyOpenFilesInSystem, 53}, Row{HostAction::openInput, C::nameTooLong, 53},
        Row{HostAction::openInput, C::isALink, 53},
        Row{HostAction::openOutput, C::accessDenied, 75}, // real: AReadOnlyFileRefusesWriting
        Row{HostAction::openOutput, C::isADirectory, 75}, Row{HostAction::openOutput, C::notADirectory, 76},
        Row{HostAction::openOutput, C::tooManyOpenFiles, 67}, Row{HostAction::openOutput, C::isALink, 67},
        Row{HostAction::openShared, C::accessDenied, 75}, Row{HostAction::openShared, C::tooManyOpenFiles, 75},
        Row{HostAction::openShared, C::notADirectory, 76},
        // Creating.
        Row{HostAction::createOutput, C::diskFull, 67}, // real: ADirectoryWithoutRoom...
        Row{HostAction::createOutput, C::quotaExceeded, 67}, Row{HostAction::createOutput, C::accessDenied, 75},
        Row{HostAction::createOutput, C::nameTooLong, 67}, Row{HostAction::createShared, C::diskFull, 67},
        Row{HostAction::createShared, C::accessDenied, 75}, Row{HostAction::createShared, C::nameTooLong, 75},
        // Writing out, reading, closing.
        Row{HostAction::write, C::diskFull, 61}, // real: AFullDiskIs61...
        Row{HostAction::write, C::quotaExceeded, 61}, Row{HostAction::write, C::fileTooLarge, 61},
        Row{HostAction::write, C::badDescriptor, 75}, Row{HostAction::write, C::ioError, 25},
        Row{HostAction::close, C::ioError, 25}, Row{HostAction::close, C::diskFull, 61},
        Row{HostAction::read, C::ioError, 57}, Row{HostAction::read, C::isADirectory, 75},
        // Drive conditions, the same for every file operation.
        Row{HostAction::createShared, C::readOnlyFileSystem, 70}, // real: AReadOnlyMediumIsWriteProtected
        Row{HostAction::createOutput, C::readOnlyFileSystem, 70},
        Row{HostAction::deleteFile, C::readOnlyFileSystem, 70}, Row{HostAction::openOutput, C::programBusy, 70},
        Row{HostAction::write, C::wouldBlock, 70}, Row{HostAction::write, C::busy, 70},
        Row{HostAction::openInput, C::noMedium, 71}, Row{HostAction::openInput, C::noSuchDevice, 71},
        Row{HostAction::openInput, C::wrongMedium, 72}, Row{HostAction::openInput, C::ioError, 57},
        // Deleting.
        Row{HostAction::deleteFile, C::accessDenied, 75}, // real: AReadOnlyFileRefusesWriting
        Row{HostAction::deleteFile, C::notFound, 53}, Row{HostAction::deleteFile, C::isADirectory, 53},
        // Changing directory: no drive conditions, 76 for all but a denial.
        Row{HostAction::changeDirectory, C::accessDenied, 75}, Row{HostAction::changeDirectory, C::notFound, 76},
        Row{HostAction::changeDirectory, C::ioError, 76}, Row{HostAction::changeDirectory, C::isALink, 76},
        // The program's header and the hand-off.
        Row{HostAction::openProgram, C::accessDenied, 75},
        Row{HostAction::openProgram, C::tooManyOpenFiles, 67}, // real: TooManyOpenFiles...
        Row{HostAction::openProgram, C::tooManyOpenFilesInSystem, 67}, Row{HostAction::openProgram, C::notFound, 53},
        Row{HostAction::openProgram, C::ioError, 53},
        Row{HostAction::runProgram, C::accessDenied, 75},  // real: TheHostsRefusal...
        Row{HostAction::runProgram, C::programBusy, 75},   // real: AProgramBeingWritten...
        Row{HostAction::runProgram, C::notExecutable, 53}, // real: TheHostsRefusal...
        Row{HostAction::runProgram, C::outOfMemory, 53}, Row{HostAction::runProgram, C::argumentsTooLong, 53},
        Row{HostAction::runProgram, C::isALink, 53}, Row{HostAction::runProgram, C::other, 53}));

} // namespace
