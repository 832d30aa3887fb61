// Deleting with wildcards, changing the current directory and the directory capture of the
// built-in command interpreter, on real directories.
#include "dos_fixture.h"

#include "platform/dos/dos_names.h"

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;

class DeleteFiles : public dostest::GameDirectoryTest {};

TEST_F(DeleteFiles, WildcardsDeleteOnlyOrdinaryVisibleMatches) {
    for (int i = 1; i <= 20; ++i) writeFile(game() / ("Muenze" + std::to_string(i) + ".lab"), "0\r\n");
    writeFile(game() / "Muenzen.txt", "");
    writeFile(game() / ".muenze3.lab", "hidden");
    fs::create_directory(game() / "MUENZE99.LAB");
    dos().deleteFiles("muenze*.lab");
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("Muenze1.lab"); }), 53);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(game())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".muenze3.lab", "MUENZE99.LAB", "Muenzen.txt"}));
}

TEST_F(DeleteFiles, NothingToMatchIs53EvenWithoutTheDirectory) {
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("ende.lab"); }), 53);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("Data\\data.lab"); }), 53);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("nodir\\*.*"); }), 53);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("a*\\x.lab"); }), 64);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("C:\\"); }), 53);
}

TEST_F(DeleteFiles, AnOpenMatchIs55AndStaysOpen) {
    writeFile(game() / "Muenze1.lab", "0\r\n");
    dos().openFile("MUENZE1.LAB", OpenMode::input, 1);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("Muenze1.lab"); }), 55);
    EXPECT_TRUE(fs::exists(game() / "Muenze1.lab"));
    EXPECT_EQ(dos().readByte(1), '0');
}

TEST_F(DeleteFiles, MatchesAreDeletedInListingOrderUntilAnOpenOne) {
    for (const char* name : {"A1.LAB", "A2.LAB", "A3.LAB"}) writeFile(game() / name, "");
    dos().openFile("a2.lab", OpenMode::input, 1);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("a?.lab"); }), 55);
    EXPECT_TRUE(fs::exists(game() / "A2.LAB"));
    dos().closeFile(1);
    dos().deleteFiles("a?.lab"); // what was before it is gone, what was after it goes now
    EXPECT_FALSE(fs::exists(game() / "A1.LAB"));
    EXPECT_FALSE(fs::exists(game() / "A2.LAB"));
    EXPECT_FALSE(fs::exists(game() / "A3.LAB"));
}

TEST_F(DeleteFiles, LinksCountAsWhatTheyLeadTo) {
    writeFile(game() / "real.lab", "r");
    fs::create_symlink("real.lab", game() / "link.lab");
    fs::create_directory(game() / "sub");
    writeFile(game() / "sub" / "inner.lab", "i");
    fs::create_directory_symlink("sub", game() / "dirlink.lab");
    fs::create_symlink("nowhere", game() / "gone.lab");
    writeFile(game() / "GONE.LAB", "g");

    // Neither spelling is the host's: found by the listing, the link to a directory leads on.
    dos().openFile("Dirlink.lab\\INNER.lab", OpenMode::input, 1);
    EXPECT_EQ(dos().readByte(1), 'i');
    dos().closeFile(1);
    // The file open through its link is the file the other name stands for.
    dos().openFile("LINK.LAB", OpenMode::input, 1);
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("real.lab"); }), 55);
    dos().closeFile(1);
    // A link that leads nowhere is there all the same: spelt exactly, it wins and cannot be read.
    EXPECT_EQ(failureOf([&] { dos().openFile("gone.lab", OpenMode::input, 1); }), 53);
    dos().openFile("Gone.lab", OpenMode::input, 1);
    EXPECT_EQ(dos().readByte(1), 'g');
    dos().closeFile(1);

    dos().deleteFiles("*.lab"); // the files and the link to a file; not the others
    EXPECT_FALSE(fs::exists(game() / "GONE.LAB"));
    EXPECT_FALSE(fs::exists(game() / "real.lab"));
    EXPECT_FALSE(fs::is_symlink(game() / "link.lab"));
    EXPECT_TRUE(fs::is_symlink(game() / "dirlink.lab"));
    EXPECT_TRUE(fs::is_symlink(game() / "gone.lab"));
}

class ChangeDirectory : public dostest::GameDirectoryTest {};

TEST_F(ChangeDirectory, TheCurrentDirectoryOfTheDriveChanges) {
    fs::create_directories(game() / "Games" / "Sub");
    EXPECT_EQ(dos().currentDirectory(), "C:\\");
    dos().changeDirectory("games");
    EXPECT_EQ(dos().currentDirectory(), "C:\\GAMES");
    dos().openFile("x.lab", OpenMode::output, 1);
    dos().closeFile(1);
    EXPECT_TRUE(fs::exists(game() / "Games" / "X.LAB"));
    dos().changeDirectory("Sub\\..\\.\\sub");
    EXPECT_EQ(dos().currentDirectory(), "C:\\GAMES\\SUB");
    dos().changeDirectory("\\");
    EXPECT_EQ(dos().currentDirectory(), "C:\\");
    dos().changeDirectory("..\\..");
    EXPECT_EQ(dos().currentDirectory(), "C:\\");
}

TEST_F(ChangeDirectory, AMissingDirectoryIs76AndNothingChanges) {
    fs::create_directory(game() / "Games");
    writeFile(game() / "file.lab", "");
    dos().changeDirectory("Games");
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("\\nowhere"); }), 76);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("\\file.lab"); }), 76);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory(""); }), 76);
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("E:\\"); }), 76); // no such drive
    EXPECT_EQ(failureOf([&] { dos().changeDirectory("a;b"); }), 76);
    EXPECT_EQ(dos().currentDirectory(), "C:\\GAMES");
}

TEST_F(ChangeDirectory, AnotherDrivesDirectoryChangesButTheCurrentDriveStays) {
    const fs::path ram = scratch_.path() / "ram";
    fs::create_directories(ram / "temp");
    fs::create_directory_symlink(ram, links() / "d:");
    dos().changeDirectory("D:\\TEMP");
    EXPECT_EQ(dos().currentDirectory(), "C:\\");
    dos().openFile("D:coin.lab", OpenMode::output, 1); // D:'s own current directory
    dos().closeFile(1);
    EXPECT_TRUE(fs::exists(ram / "temp" / "COIN.LAB"));
}

class DirectoryCapture : public dostest::GameDirectoryTest {
protected:
    std::string capture() { return readFile(game() / "PFAD.LAB"); }
};

TEST_F(DirectoryCapture, WritesTheCurrentDirectoryInCapitalsWithCrLf) {
    dos().runCommand("cd >C:\\Pfad.lab");
    EXPECT_EQ(capture(), "C:\\\r\n");
    fs::create_directory(game() / "games");
    dos().changeDirectory("Games");
    dos().runCommand("cd >C:\\Pfad.lab");
    EXPECT_EQ(capture(), "C:\\GAMES\r\n"); // the file is emptied first
}

TEST_F(DirectoryCapture, AnExistingFileKeepsItsHostNameAndIsEmptied) {
    writeFile(game() / "pfad.lab", std::string(300, 'x'));
    dos().runCommand("cd >C:\\Pfad.lab");
    EXPECT_EQ(readFile(game() / "pfad.lab"), "C:\\\r\n");
    EXPECT_FALSE(fs::exists(game() / "PFAD.LAB"));
}

TEST_F(DirectoryCapture, MoreThan124CharactersIs5AndNothingRuns) {
    const std::string head = "cd >C:\\";
    const std::string tail = "Pfad.lab";
    const std::string fits = head + std::string(124 - head.size() - tail.size(), '\\') + tail;
    ASSERT_EQ(fits.size(), 124u);
    dos().runCommand(fits);
    EXPECT_EQ(capture(), "C:\\\r\n");
    fs::remove(game() / "PFAD.LAB");
    EXPECT_EQ(failureOf([&] { dos().runCommand("\\" + fits); }), 5);
    EXPECT_FALSE(fs::exists(game() / "PFAD.LAB"));
}

TEST_F(DirectoryCapture, OtherCommandsRunNothing) {
    for (const char* line : {"echo x >X.LAB", "cd", "cd x >X.LAB", "dir >X.LAB", ""})
        EXPECT_EQ(failureOf([&] { dos().runCommand(line); }), 0) << line;
    EXPECT_TRUE(fs::is_empty(game()));
}

// Whatever the temp drive holds is only ever part of the capture file's name. A shell would
// have run the commands hidden in these drives; here each is a name or a bad name.
TEST_F(DirectoryCapture, ShellCharactersInTheTempDriveAreOnlyAName) {
    struct Case {
        std::string tempDrive;
        std::string hostDirectory; // where the capture lands, empty: nowhere (a bad name)
    };
    const std::vector<Case> cases{
        {"C:\\;touch pwned;\\", ""},
        {"C:\\x|touch pwned|\\", ""},
        {"C:\\a&touch pwned&\\", "a&touch pwned&"},
        {"C:\\$(touch pwned)\\", "$(touch pwned)"},
        {"C:\\`touch pwned`\\", "`touch pwned`"},
    };
    const fs::path before = fs::current_path();
    fs::current_path(game());
    for (const auto& c : cases) {
        if (!c.hostDirectory.empty()) fs::create_directory(game() / c.hostDirectory);
        // A name DOS refuses is the capture's failure: nothing is written anywhere.
        EXPECT_EQ(failureOf([&] { dos().runCommand("cd >" + c.tempDrive + "Pfad.lab"); }),
                  c.hostDirectory.empty() ? 64 : 0)
            << c.tempDrive;
        if (!c.hostDirectory.empty()) {
            EXPECT_EQ(readFile(game() / c.hostDirectory / "PFAD.LAB"), "C:\\\r\n") << c.tempDrive;
        }
    }
    fs::current_path(before);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
        EXPECT_NE(platform::dosUpper(entry.path().filename().string()), "PWNED") << entry.path();
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 3u);
}

} // namespace
