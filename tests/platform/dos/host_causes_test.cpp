// The host's reason a failure carries is that failure's own: a failure the host gave an errno for
// names it with the file, and the next failure, which the host gave none for, names none; a drive
// that is not ready names where its link leads.
#include "dos_fixture.h"

#include <bitset>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dostest::writeFile;
using platform::FailureNumber;
using platform::OpenMode;

class HostCauses : public dostest::GameDirectoryTest {};

// The failure `operation` raises; fails the test when it completes.
template <typename Operation>
platform::Failure failureOf(Operation&& operation) {
    try {
        operation();
    } catch (const platform::Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure";
    return {FailureNumber{}};
}

// The descriptor this process holds open on `path`; -1 when none.
int descriptorOn(const fs::path& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == path) return std::atoi(entry.path().filename().c_str());
    }
    return -1;
}

// From now on every read on `fd` fails with EIO, as on a drive with a fault: a pseudo-terminal
// whose other side has been closed takes the file's place.
void failReadsWithEio(int fd) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int other = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ::close(other);
    ASSERT_GE(::dup2(master, fd), 0);
    ::close(master);
}

TEST_F(HostCauses, AFailedSkipNamesItsFileAndReasonAndTheNextFailureHasNoneOfIt) {
    writeFile(game() / "BLANKS.LAB", "   x");
    dos().openFile("blanks.lab", OpenMode::input, 1);
    const int fd = descriptorOn(game() / "BLANKS.LAB");
    ASSERT_GE(fd, 0);
    failReadsWithEio(fd);
    std::bitset<256> blanks;
    blanks[' '] = true;

    const platform::Failure skipped = failureOf([&] { dos().skipBytes(1, blanks); });
    EXPECT_EQ(skipped.number, FailureNumber::deviceIoError);
    const auto* skip = skipped.cause ? std::get_if<platform::HostRefusal>(&*skipped.cause) : nullptr;
    EXPECT_TRUE(skip) << "the skip names its file and the host's reason";
    if (skip) {
        EXPECT_TRUE(skip->error && *skip->error == platform::host::HostCondition::ioError);
        EXPECT_EQ(skip->path, (game() / "BLANKS.LAB").string());
    }

    // A missing file has no errno of the host's behind it: the reason is the DOS failure alone.
    const platform::Failure missing = failureOf([&] { dos().openFile("missing.lab", OpenMode::input, 2); });
    EXPECT_EQ(missing.number, FailureNumber::fileNotFound);
    ASSERT_TRUE(missing.cause);
    const auto* absent = std::get_if<platform::HostRefusal>(&*missing.cause);
    ASSERT_NE(absent, nullptr);
    EXPECT_FALSE(absent->error) << "not the reason of the failure before";
    EXPECT_EQ(absent->path, (game() / "MISSING.LAB").string());
}

TEST_F(HostCauses, ADriveWhoseLinkLeadsNowhereNamesWhereItLeads) {
    fs::create_directory_symlink(scratch_.path() / "stick", links() / "d:");
    const platform::Failure failure = failureOf([&] { dos().openFile("D:\\test.lab", OpenMode::input, 1); });
    EXPECT_EQ(failure.number, FailureNumber::diskNotReady);
    ASSERT_TRUE(failure.cause);
    const auto* notReady = std::get_if<platform::DriveNotReady>(&*failure.cause);
    ASSERT_NE(notReady, nullptr);
    EXPECT_EQ(notReady->linkTarget, (scratch_.path() / "stick").string());
    EXPECT_EQ(notReady->letter, 'D');
}

} // namespace
