// The drive map: the pure map from a link's state to a drive, the folder of links, where the
// start directory lies, and the drive conditions shown with real mounts (read-only, full,
// without a medium).
#include "dos_fixture.h"

#include <fstream>

#include "platform/dos/drive_map.h"
#include "support/tmpfs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::writeFile;
using platform::DriveLink;
using platform::OpenMode;

struct MapCase {
    char letter;
    DriveLink::State state;
    int failure;
};

std::ostream& operator<<(std::ostream& out, const MapCase& c) {
    return out << c.letter << ": state " << static_cast<int>(c.state) << " -> " << c.failure;
}

class MapDrive : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapDrive, GivesTheDirectoryOrTheDrivesFailure) {
    const auto& c = GetParam();
    const auto root = platform::mapDrive(
        c.letter, {c.state, c.state == DriveLink::State::directory ? fs::path("/mnt/ram") : fs::path()});
    EXPECT_EQ(root.failed() ? static_cast<int>(root.failure().number) : 0, c.failure) << c.letter;
    if (c.failure == 0) {
        EXPECT_EQ(root.value(), "/mnt/ram");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Letters, MapDrive,
    ::testing::Values(MapCase{'A', DriveLink::State::absent, 71}, // a floppy drive without a disk
                      MapCase{'B', DriveLink::State::absent, 71}, MapCase{'C', DriveLink::State::absent, 68},
                      MapCase{'D', DriveLink::State::absent, 68}, // no such unit
                      MapCase{'Z', DriveLink::State::absent, 68}, MapCase{'A', DriveLink::State::missingTarget, 71},
                      MapCase{'D', DriveLink::State::missingTarget, 71}, // medium not mounted
                      MapCase{'A', DriveLink::State::directory, 0}, MapCase{'D', DriveLink::State::directory, 0}));

class DriveLinks : public dostest::GameDirectoryTest {
protected:
    void link(const char* name, const fs::path& target) { fs::create_directory_symlink(target, links() / name); }
};

// E leads to nothing and F to a plain file, yet both are missingTarget, since neither has a
// directory to offer. G has no link at all, which is a state of its own.
TEST_F(DriveLinks, TheStateOfALinkIsReadFromTheHost) {
    fs::create_directory(scratch_.path() / "ram");
    writeFile(scratch_.path() / "file", "");
    link("d:", scratch_.path() / "ram");
    link("e:", scratch_.path() / "gone");
    link("f:", scratch_.path() / "file");
    EXPECT_EQ(platform::readDriveLink(links(), 'D').state, DriveLink::State::directory);
    EXPECT_EQ(platform::readDriveLink(links(), 'E').state, DriveLink::State::missingTarget);
    EXPECT_EQ(platform::readDriveLink(links(), 'F').state, DriveLink::State::missingTarget);
    EXPECT_EQ(platform::readDriveLink(links(), 'G').state, DriveLink::State::absent);
}

// scratch_.path() is the parent of game(), so D could hold the start directory as D:\GAME. The
// missing c: link outweighs that: C's root is the start directory itself, with no components below
// it.
TEST_F(DriveLinks, WithoutACLinkTheStartDirectoryIsTheRootOfC) {
    link("d:", scratch_.path()); // even a drive that holds the start directory
    const platform::DriveMap map(links(), game());
    EXPECT_EQ(map.startDrive(), 'C');
    EXPECT_TRUE(map.startComponents().empty());
    EXPECT_EQ(map.root('C').value(), game());
}

TEST_F(DriveLinks, AMappedDriveThatHoldsTheStartDirectoryIsWhereTheLauncherStarts) {
    fs::create_directories(game() / "sub");
    link("c:", scratch_.path());
    EXPECT_EQ(dos().currentDirectory(), "C:\\GAME");
    dos_.reset();

    fs::remove(links() / "c:");
    // C now leads to a directory that does not exist and so cannot hold the start directory. F
    // can: its root is game(), and sub is left over as the component, which gives F:\SUB. C keeps
    // its own failure, 71.
    link("c:", scratch_.path() / "elsewhere");
    link("f:", game());
    auto c = config();
    c.startDirectory = game() / "sub";
    dos_ = std::make_unique<platform::Dos>(c);
    EXPECT_EQ(dos().currentDirectory(), "F:\\SUB");
    EXPECT_EQ(failureOf([&] { dos().openFile("C:\\x.lab", OpenMode::output, 1); }), 71);
}

// The c: link leads to a real directory, but game() is not below it and no other drive is mapped.
// C is then put on the start directory and the link's target is passed over.
TEST_F(DriveLinks, AStartDirectoryOnNoMappedDriveIsCAllTheSame) {
    fs::create_directory(scratch_.path() / "dosc");
    link("c:", scratch_.path() / "dosc");
    dos().openFile("C:\\x.lab", OpenMode::output, 1);
    dos().closeFile(1);
    EXPECT_EQ(dos().currentDirectory(), "C:\\");
    EXPECT_TRUE(fs::exists(game() / "X.LAB"));
    EXPECT_FALSE(fs::exists(scratch_.path() / "dosc" / "X.LAB"));
}

TEST_F(DriveLinks, AStartDirectoryDosCannotStandInIsNotHeldByTheDrive) {
    // A control character, a character the code page lacks, one DOS refuses, a blank at the
    // end, and a directory deeper than DOS's 63 characters below the root: C: is the start directory instead, unless
    // a drive nearer to it holds it under names DOS can use.
    const std::string deep = "a123456789/b123456789/c123456789/d123456789/e123456789/f12345";
    // deep has five names of ten characters, five separators and six characters more, 61 in all,
    // so "/game" brings it to 66. c_str() gives the elements of the braced list one common type,
    // which the loop needs.
    for (const std::string above : {"Spiel\x01", "Spiel\xe2\x82\xac", "Spiel+1", "Spiel ", deep.c_str()}) {
        const fs::path start = scratch_.path() / above / "game";
        fs::create_directories(start);
        link("c:", scratch_.path());
        const platform::DriveMap onlyC(links(), start);
        EXPECT_EQ(onlyC.startDrive(), 'C') << above;
        EXPECT_TRUE(onlyC.startComponents().empty()) << above;
        EXPECT_EQ(onlyC.root('C').value(), start) << above;

        // Seen from E, the awkward part of the path lies in the root and not below it. The one
        // name left over is game, which DOS can use, so E takes the start although C is linked
        // too.
        link("e:", scratch_.path() / above);
        const platform::DriveMap nearer(links(), start);
        EXPECT_EQ(nearer.startDrive(), 'E') << above;
        EXPECT_EQ(nearer.startComponents(), std::vector<std::string>{"GAME"}) << above;
        fs::remove(links() / "c:");
        fs::remove(links() / "e:");
    }
    // 63 characters below the root are still a current directory; 64 are one too many.
    link("c:", scratch_.path());
    // 61 and 2 characters make the 63 allowed, in six components. The limit is on the whole path:
    // components of ten characters pass.
    const fs::path longest = scratch_.path() / (deep + "67");
    fs::create_directories(longest);
    EXPECT_EQ(platform::DriveMap(links(), longest).startComponents().size(), 6u);
    const fs::path tooLong = scratch_.path() / (deep + "678");
    fs::create_directories(tooLong);
    const platform::DriveMap refused(links(), tooLong);
    EXPECT_TRUE(refused.startComponents().empty());
    EXPECT_EQ(refused.root('C').value(), tooLong);
}

// A comes earlier in the alphabet and E is nearer to the start directory, but neither counts while
// C can hold it.
TEST_F(DriveLinks, CWinsOverEveryOtherDriveThatHoldsTheStartDirectory) {
    link("a:", scratch_.path());
    link("c:", scratch_.path());
    link("e:", game());
    const platform::DriveMap map(links(), game());
    EXPECT_EQ(map.startDrive(), 'C');
    EXPECT_EQ(map.startComponents(), std::vector<std::string>{"GAME"});
}

TEST_F(DriveLinks, UnmappedAndUnmountedDrivesFailAsDosDrivesDo) {
    link("d:", scratch_.path() / "unmounted");
    EXPECT_EQ(failureOf([&] { dos().openFile("A:\\test.lab", OpenMode::randomAccess, 1); }), 71);
    EXPECT_EQ(failureOf([&] { dos().openFile("B:\\test.lab", OpenMode::randomAccess, 1); }), 71);
    EXPECT_EQ(failureOf([&] { dos().openFile("D:\\test.lab", OpenMode::randomAccess, 1); }), 71);
    EXPECT_EQ(failureOf([&] { dos().openFile("E:\\test.lab", OpenMode::randomAccess, 1); }), 68);
    // The drive's own failure comes before the search for files; a ready drive without a match
    // would give 53.
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("E:\\*.*"); }), 68);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("D:\\ende.lab"); }), 71);
    EXPECT_FALSE(dos().isOpen(1));

    // The medium arrives while the launcher runs: the drive is ready.
    fs::create_directory(scratch_.path() / "unmounted");
    // The same layer that failed on D now finds the directory, so a link's state must not be
    // remembered from an earlier access. Opening for random access creates the missing file.
    dos().openFile("D:\\test.lab", OpenMode::randomAccess, 1);
    dos().closeFile(1);
    EXPECT_TRUE(fs::exists(scratch_.path() / "unmounted" / "TEST.LAB"));
}

using testing_support::Tmpfs;

class MountedDrives : public DriveLinks {};

TEST_F(MountedDrives, AReadOnlyMediumIsWriteProtected) {
    Tmpfs disk(scratch_.path() / "floppy", "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    writeFile(scratch_.path() / "floppy" / "ENDE.LAB", "");
    ASSERT_TRUE(disk.remountReadOnly());
    link("a:", scratch_.path() / "floppy");

    // The drive probe on a write-protected disk, the file absent.
    EXPECT_EQ(failureOf([&] { dos().openFile("A:\\test.lab", OpenMode::randomAccess, 1); }), 70);
    EXPECT_EQ(failureOf([&] { dos().openFile("A:\\Data.lab", OpenMode::output, 1); }), 70);
    EXPECT_EQ(failureOf([&] { dos().openFile("A:\\ende.lab", OpenMode::output, 1); }), 70);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("A:\\ende.lab"); }), 70);
    EXPECT_FALSE(dos().isOpen(1));
    // Reading a write-protected disk is fine.
    dos().openFile("A:\\ende.lab", OpenMode::input, 1);
    EXPECT_EQ(dos().readByte(1), std::nullopt);
    dos().closeFile(1);
}

TEST_F(MountedDrives, AFullDiskIs61WhenTheDataReachIt) {
    Tmpfs disk(scratch_.path() / "ram", "size=8k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    link("d:", scratch_.path() / "ram");

    dos().openFile("D:\\big.lab", OpenMode::output, 1);
    int failure = 0;
    // 64 blocks of 512 bytes are 32768, four times the disk's 8k, so the data cannot fit, and the
    // loop still ends if no failure comes.
    for (int block = 0; block < 64 && failure == 0; ++block)
        failure = failureOf([&] { dos().writeBytes(1, std::string(512, 'x')); });
    EXPECT_EQ(failure, 61);
    EXPECT_FALSE(dos().isOpen(1)); // the channel is closed and free

    // The file that did not fit is gone again; with the disk full, a small file fails only
    // when it is closed.
    EXPECT_FALSE(fs::exists(scratch_.path() / "ram" / "BIG.LAB"));
    {
        std::ofstream filler(scratch_.path() / "ram" / "filler", std::ios::binary);
        const std::string block(512, 'f');
        // Flushing each block hands it to the disk at once, so the one that finds no room turns
        // the stream bad and ends the loop.
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size()), filler.flush();
    }
    dos().openFile("D:\\Muenze1.lab", OpenMode::output, 1);
    // This call stands outside failureOf, so a failure raised in it would fail the test: the 34
    // bytes have to be held back until closeFile writes them and meets the full disk.
    dos().writeBytes(1, std::string(34, '0'));
    EXPECT_EQ(failureOf([&] { dos().closeFile(1); }), 61);
    EXPECT_FALSE(dos().isOpen(1));
}

TEST_F(MountedDrives, ADirectoryWithoutRoomForAnEntryRefusesCreation) {
    Tmpfs disk(scratch_.path() / "ram", "size=64k,nr_inodes=4");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    link("d:", scratch_.path() / "ram");
    int failure = 0;
    int created = 0;
    // nr_inodes limits files and directories, not bytes, and sixteen tries are well over four.
    // Each try needs a new name, since opening an existing file would take no further inode. The
    // files stay empty, so the 64k are not what runs out.
    for (; created < 16 && failure == 0; ++created) {
        failure = failureOf([&] {
            dos().openFile("D:\\f" + std::to_string(created) + ".lab", OpenMode::output, 1);
            dos().closeFile(1);
        });
    }
    EXPECT_EQ(failure, 67);
    // No room for another entry, whatever the mode.
    EXPECT_EQ(failureOf([&] { dos().openFile("D:\\test.lab", OpenMode::randomAccess, 1); }), 67);
    EXPECT_EQ(failureOf([&] { dos().openFile("D:\\Data.lab", OpenMode::binary, 1); }), 67);
}

} // namespace
