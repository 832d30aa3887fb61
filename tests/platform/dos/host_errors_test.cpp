// The errno table: each row pinned. The conditions the host can be brought to here are also
// shown for real in the file, drive and program tests (noted per row).
#include "platform/dos/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using platform::HostAction;

struct Row {
    HostAction action;
    int error;
    int failure;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "action " << static_cast<int>(r.action) << ", " << std::strerror(r.error)
               << " -> " << r.failure;
}

class HostErrors : public ::testing::TestWithParam<Row> {};

TEST_P(HostErrors, MapToTheFailureNumberDosGives) {
    const auto& r = GetParam();
    EXPECT_EQ(static_cast<int>(platform::failureNumberFor(r.action, r.error)), r.failure) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostErrors,
    ::testing::Values(
        // Opening, by mode.
        Row{HostAction::openInput, ENOENT, 53},
        Row{HostAction::openInput, ENOTDIR, 76},
        Row{HostAction::openInput, EACCES, 75},
        Row{HostAction::openInput, EPERM, 75},
        Row{HostAction::openInput, EISDIR, 75},       // real: ADirectoryIsNoFile
        Row{HostAction::openInput, EMFILE, 53},       // real: TooManyOpenFiles...
        Row{HostAction::openInput, ENFILE, 53},
        Row{HostAction::openInput, ENAMETOOLONG, 53},
        Row{HostAction::openInput, ELOOP, 53},
        Row{HostAction::openOutput, EACCES, 75},      // real: AReadOnlyFileRefusesWriting
        Row{HostAction::openOutput, EISDIR, 75},
        Row{HostAction::openOutput, ENOTDIR, 76},
        Row{HostAction::openOutput, EMFILE, 67},
        Row{HostAction::openOutput, ELOOP, 67},
        Row{HostAction::openShared, EACCES, 75},
        Row{HostAction::openShared, EMFILE, 75},
        Row{HostAction::openShared, ENOTDIR, 76},
        // Creating.
        Row{HostAction::createOutput, ENOSPC, 67},    // real: ADirectoryWithoutRoom...
        Row{HostAction::createOutput, EDQUOT, 67},
        Row{HostAction::createOutput, EACCES, 75},
        Row{HostAction::createOutput, ENAMETOOLONG, 67},
        Row{HostAction::createShared, ENOSPC, 67},
        Row{HostAction::createShared, EACCES, 75},
        Row{HostAction::createShared, ENAMETOOLONG, 75},
        // Writing out, reading, closing.
        Row{HostAction::write, ENOSPC, 61},           // real: AFullDiskIs61...
        Row{HostAction::write, EDQUOT, 61},
        Row{HostAction::write, EFBIG, 61},
        Row{HostAction::write, EBADF, 75},
        Row{HostAction::write, EIO, 25},
        Row{HostAction::close, EIO, 25},
        Row{HostAction::close, ENOSPC, 61},
        Row{HostAction::read, EIO, 57},
        Row{HostAction::read, EISDIR, 75},
        // Drive conditions, the same for every file operation.
        Row{HostAction::createShared, EROFS, 70},     // real: AReadOnlyMediumIsWriteProtected
        Row{HostAction::createOutput, EROFS, 70},
        Row{HostAction::deleteFile, EROFS, 70},
        Row{HostAction::openOutput, ETXTBSY, 70},
        Row{HostAction::write, EAGAIN, 70},
        Row{HostAction::openInput, ENOMEDIUM, 71},
        Row{HostAction::openInput, ENXIO, 71},
        Row{HostAction::openInput, ENODEV, 71},
        Row{HostAction::openInput, EMEDIUMTYPE, 72},
        Row{HostAction::openInput, EIO, 57},
        // Deleting.
        Row{HostAction::deleteFile, EACCES, 75},      // real: AReadOnlyFileRefusesWriting
        Row{HostAction::deleteFile, EPERM, 75},
        Row{HostAction::deleteFile, ENOENT, 53},
        Row{HostAction::deleteFile, EISDIR, 53},
        // Changing directory: no drive conditions, 76 for all but a denial.
        Row{HostAction::changeDirectory, EACCES, 75},
        Row{HostAction::changeDirectory, ENOENT, 76},
        Row{HostAction::changeDirectory, EIO, 76},
        Row{HostAction::changeDirectory, ELOOP, 76},
        // The program's header and the hand-off.
        Row{HostAction::openProgram, EACCES, 75},
        Row{HostAction::openProgram, EMFILE, 67},     // real: TooManyOpenFiles...
        Row{HostAction::openProgram, ENFILE, 67},
        Row{HostAction::openProgram, ENOENT, 53},
        Row{HostAction::openProgram, EIO, 53},
        Row{HostAction::runProgram, EACCES, 75},      // real: TheHostsRefusal...
        Row{HostAction::runProgram, ETXTBSY, 75},     // real: AProgramBeingWritten...
        Row{HostAction::runProgram, ENOEXEC, 53},     // real: TheHostsRefusal...
        Row{HostAction::runProgram, ENOMEM, 53},
        Row{HostAction::runProgram, E2BIG, 53},
        Row{HostAction::runProgram, ELOOP, 53}));

} // namespace
