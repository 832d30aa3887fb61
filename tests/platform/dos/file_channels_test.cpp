// File channels on real files: the four open modes, byte 26, putBackByte, fileLength, readBytes
// with zero fill, and the failures.
#include "dos_fixture.h"

#include "platform/host/seam.h"
#include "support/fx_sound_file.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;

// Checks how channels opened through the DOS layer read, write, create and refuse files on the
// host's disk. The tests lay out host files under game(), act on them through dos() by channel
// number, then compare the delivered bytes, the file left on disk or the failure number that
// failureOf catches, where 0 stands for no failure. A channel has to be closed before its number
// is opened again, so tests that go on with channel 1 call closeFile first. Files are created
// under capital names, which is why a name opened in small letters is looked for on disk in
// capitals.
class FileChannels : public dostest::GameDirectoryTest {};

TEST_F(FileChannels, InputReadsAcrossBlocksAndStopsAtByte26) {
    std::string text(600, 'q');
    text[599] = 'z';
    // The literal is split after \x1A because the a and f of "after" are hex digits and would be
    // taken into the escape.
    writeFile(game() / "t.lab", text + "\x1A"
                                       "after");
    dos().openFile("T.LAB", OpenMode::input, 1);
    std::string got;
    while (auto byte = dos().readByte(1)) got += static_cast<char>(*byte);
    EXPECT_EQ(got, text);
    EXPECT_EQ(dos().readByte(1), std::nullopt); // the end of data stays
    // The length counts byte 26 and what follows it, though reading stops there: 600 + 1 + 5 =
    // 606.
    EXPECT_EQ(dos().fileLength(1), 606);
    dos().closeFile(1);
    EXPECT_EQ(readFile(game() / "t.lab"), text + "\x1A"
                                                 "after"); // nothing added, nothing cut
}

TEST_F(FileChannels, PutBackByteDeliversTheLastByteAgain) {
    writeFile(game() / "n.lab", "12,");
    dos().openFile("n.lab", OpenMode::input, 1);
    EXPECT_EQ(dos().readByte(1), '1');
    EXPECT_EQ(dos().readByte(1), '2');
    // Steps back over the '2' just delivered, so the next read gives '2' again and the one after
    // goes on with the comma.
    dos().putBackByte(1);
    EXPECT_EQ(dos().readByte(1), '2');
    EXPECT_EQ(dos().readByte(1), ',');
    EXPECT_EQ(dos().readByte(1), std::nullopt);
}

TEST_F(FileChannels, BinaryCreatesAnAbsentFileAndReadBytesFillsWithZeros) {
    dos().openFile("Menue.snd", OpenMode::binary, 1);
    EXPECT_EQ(dos().fileLength(1), 0);
    EXPECT_TRUE(fs::exists(game() / "MENUE.SND"));
    dos().closeFile(1);

    writeFile(game() / "two.snd", "AB");
    dos().openFile("two.snd", OpenMode::binary, 1);
    // The explicit length 4 keeps the two zero bytes in the expected string; without it the
    // literal would end after "AB". Two bytes come from the file and two are fill.
    EXPECT_EQ(dos().readBytes(1, 4), std::string("AB\0\0", 4));
    // A read that starts at the end still gives the full count asked for, all zeros, and is no
    // failure.
    EXPECT_EQ(dos().readBytes(1, 3), std::string(3, '\0'));
    // The fill exists only in the result: reading past the end does not lengthen the file.
    EXPECT_EQ(dos().fileLength(1), 2);
    dos().closeFile(1);
}

// Many small reads must be served from a buffer. The loop asks for 2184 times 30 + 20 bytes after
// a head of 4 + 2, so 109,206 bytes in 4370 calls, yet the host may be asked three times at most:
// 65,536 bytes, the remaining 43,670, and one read that finds the end.
TEST_F(FileChannels, BinaryReadsAWholeFxFileInAFewReads) {
    const std::string file = testing_support::fxSoundFile(2184, 2184);
    writeFile(game() / "Bigscore.snd", file);
    dos().openFile("Bigscore.snd", OpenMode::binary, 1);
    // Taken after the open, so that the difference below covers just the reads made for readBytes.
    const auto before = platform::host::callCounts().reads;
    std::string got = dos().readBytes(1, 4);
    got += dos().readBytes(1, 2);
    for (int k = 1; k <= 2184; ++k) {
        got += dos().readBytes(1, 30);
        got += dos().readBytes(1, 20);
    }
    EXPECT_EQ(dos().readBytes(1, 3), std::string(3, '\0')); // past the end
    const auto reads = platform::host::callCounts().reads - before;
    dos().closeFile(1);
    EXPECT_TRUE(got == file) << "the bytes as the file has them";
    EXPECT_LE(reads, 3u) << "109,206 bytes in reads of 64 KiB, and the end";
}

TEST_F(FileChannels, RandomAccessOpensUnchangedAndCreatesWhenAbsent) {
    writeFile(game() / "keep.lab", "keep");
    dos().openFile("keep.lab", OpenMode::randomAccess, 1);
    dos().closeFile(1);
    EXPECT_EQ(readFile(game() / "keep.lab"), "keep");

    dos().openFile("test.lab", OpenMode::randomAccess, 1);
    dos().closeFile(1);
    EXPECT_TRUE(fs::exists(game() / "TEST.LAB"));
    dos().deleteFiles("test.lab");
    EXPECT_FALSE(fs::exists(game() / "TEST.LAB"));
}

TEST_F(FileChannels, MissingDirectoryIs76AndMissingFileIs53) {
    EXPECT_EQ(failureOf([&] { dos().openFile("Data\\data.lab", OpenMode::input, 1); }), 76);
    EXPECT_EQ(failureOf([&] { dos().openFile("Data\\data.lab", OpenMode::output, 1); }), 76);
    fs::create_directory(game() / "Data");
    // With the folder there, the same name now fails for the file itself, so 76 turns into 53.
    EXPECT_EQ(failureOf([&] { dos().openFile("Data\\data.lab", OpenMode::input, 1); }), 53);
    writeFile(game() / "plain", "");
    // A plain file standing where a folder is needed counts as a missing directory, not as a
    // missing file.
    EXPECT_EQ(failureOf([&] { dos().openFile("plain\\data.lab", OpenMode::input, 1); }), 76);
    EXPECT_FALSE(dos().isOpen(1));
}

TEST_F(FileChannels, NamesAreFoundWithoutRegardToCase) {
    fs::create_directory(game() / "Data");
    writeFile(game() / "Data" / "data.lab", "lower");
    // Needs a host file system that tells case apart; otherwise this would overwrite "lower" and
    // leave one file.
    writeFile(game() / "Data" / "DATA.LAB", "upper");
    writeFile(game() / "m\xC3\xBC"
                       "de.txt",
              "umlaut"); // "müde.txt"

    auto contents = [&](std::string_view name) {
        dos().openFile(name, OpenMode::input, 1);
        std::string got;
        while (auto byte = dos().readByte(1)) got += static_cast<char>(*byte);
        dos().closeFile(1);
        return got;
    };
    EXPECT_EQ(contents("data\\data.lab"), "lower"); // spelt exactly as the host has it
    EXPECT_EQ(contents("DATA\\DATA.LAB"), "upper");
    // Neither file is spelt this way, so byte order decides: 'D' (0x44) comes before 'd' (0x64),
    // which puts DATA.LAB ahead of data.lab.
    EXPECT_EQ(contents("Data\\Data.lab"), "upper"); // no exact spelling: the first in byte order
    EXPECT_EQ(contents("M\x9A"
                       "DE.TXT"),
              "umlaut");

    dos().openFile("Gr\x94\xE1"
                   "e.lab",
                   OpenMode::output, 1); // "Größe.lab"
    dos().closeFile(1);
    EXPECT_TRUE(fs::exists(game() / "GR\xC3\x96\xC3\x9F"
                                    "E.LAB")); // "GRÖßE.LAB"
}

TEST_F(FileChannels, TheByte127OnTheHostSortsBeforeTheGlyphOf127) {
    writeFile(game() / "A\x7F", "byte");
    writeFile(game() / "A\xE2\x8C\x82", "glyph"); // "A⌂", the capitals of the name below
    // The small 'a' rules out an exact match, so both files are candidates and the host's bytes
    // decide: 0x7F sorts before 0xE2, and the first byte read is the 'b' of "byte", not the 'g' of
    // "glyph".
    dos().openFile("a\x7F", OpenMode::input, 1);
    EXPECT_EQ(dos().readByte(1), 'b');
}

TEST_F(FileChannels, AChannelInUseAndAFileOpenForOutputElsewhereGive55) {
    writeFile(game() / "a.lab", "abc");
    fs::create_directory(game() / "Data");
    dos().openFile("a.lab", OpenMode::input, 1);
    EXPECT_EQ(failureOf([&] { dos().openFile("other.lab", OpenMode::output, 1); }), 55);
    // The channel is checked before the file is touched, so the refused open creates nothing.
    EXPECT_FALSE(fs::exists(game() / "OTHER.LAB"));
    EXPECT_EQ(dos().readByte(1), 'a'); // the open channel is untouched

    // The same file, found by its resolved name however it is written.
    EXPECT_EQ(failureOf([&] { dos().openFile("Data\\..\\A.LAB", OpenMode::output, 2); }), 55);
    // The same file may be open twice for input; the conflict above comes from asking for output.
    EXPECT_EQ(failureOf([&] { dos().openFile("a.lab", OpenMode::input, 2); }), 0);
    dos().closeAllFiles();
    EXPECT_FALSE(dos().isOpen(1));
    EXPECT_FALSE(dos().isOpen(2));
}

TEST_F(FileChannels, BadNamesAndChannelsAndModes) {
    writeFile(game() / "f.lab", "f");
    EXPECT_EQ(failureOf([&] { dos().openFile("", OpenMode::input, 1); }), 52);
    EXPECT_EQ(failureOf([&] { dos().openFile("f.lab", OpenMode::input, 0); }), 52);
    // Channel numbers end at 255, so 0 and 256 are the nearest values outside the range.
    EXPECT_EQ(failureOf([&] { dos().openFile("f.lab", OpenMode::input, 256); }), 52);
    EXPECT_EQ(failureOf([&] { dos().openFile("f+g.lab", OpenMode::output, 1); }), 64);
    EXPECT_EQ(failureOf([&] { dos().openFile("*.lab", OpenMode::input, 1); }), 64);
    EXPECT_EQ(failureOf([&] { dos().fileLength(3); }), 52);
    EXPECT_EQ(failureOf([&] { dos().readBytes(3, 1); }), 52);
    EXPECT_EQ(failureOf([&] { dos().closeFile(3); }), 0); // not open: left alone
    dos().openFile("f.lab", OpenMode::input, 1);
    // The channel is open, but in the wrong mode: readBytes does not serve an input channel, and
    // this gives 54 where a closed channel gives 52.
    EXPECT_EQ(failureOf([&] { dos().readBytes(1, 1); }), 54);
    EXPECT_EQ(failureOf([&] { dos().writeBytes(1, "x"); }), 54);
}

TEST_F(FileChannels, AReadOnlyFileRefusesWriting) {
    writeFile(game() / "ro.lab", "fixed");
    fs::permissions(game() / "ro.lab", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(failureOf([&] { dos().openFile("ro.lab", OpenMode::output, 1); }), 75);
    // Random access falls back to reading only.
    EXPECT_EQ(failureOf([&] { dos().openFile("ro.lab", OpenMode::randomAccess, 1); }), 0);
    dos().closeFile(1);
    EXPECT_EQ(readFile(game() / "ro.lab"), "fixed");
    // A POSIX host asks for write permission on the folder, not the file, when it deletes, so this
    // refusal depends on the file's own permissions being looked at.
    EXPECT_EQ(failureOf([&] { dos().deleteFiles("ro.lab"); }), 75);
    EXPECT_TRUE(fs::exists(game() / "ro.lab"));
}

TEST_F(FileChannels, ADirectoryIsNoFile) {
    fs::create_directory(game() / "Data");
    EXPECT_EQ(failureOf([&] { dos().openFile("data", OpenMode::input, 1); }), 75);
    EXPECT_EQ(failureOf([&] { dos().openFile("data", OpenMode::output, 1); }), 75);
    EXPECT_EQ(failureOf([&] { dos().openFile("data", OpenMode::binary, 1); }), 75);
}

// The descriptors the process holds now.
int openDescriptors() {
    int count = 0;
    // The iterator's own descriptor is listed too. It adds the same one to each count, so results
    // are good for comparing with each other, not as exact totals.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(FileChannels, ClosingAndFailedOpensLeaveNoDescriptorBehind) {
    writeFile(game() / "in.lab", "in");
    writeFile(game() / "ro.lab", "fixed");
    fs::permissions(game() / "ro.lab", fs::perms::owner_read);
    fs::create_directory(game() / "Data");
    dos(); // the DOS layer is made before the count
    const int before = openDescriptors();

    for (const OpenMode mode : {OpenMode::input, OpenMode::output, OpenMode::randomAccess, OpenMode::binary}) {
        dos().openFile("IN.lab", mode, 1);
        if (mode == OpenMode::output) dos().writeBytes(1, "out");
        dos().closeFile(1);
        EXPECT_EQ(openDescriptors(), before) << "closeFile, mode " << static_cast<int>(mode);
    }

    dos().openFile("in.lab", OpenMode::input, 1);
    dos().openFile("new.lab", OpenMode::output, 2);
    // Opens through the fallback to reading only, so closeAllFiles is tried on that path as well.
    dos().openFile("ro.lab", OpenMode::randomAccess, 3);
    dos().openFile("Menue.snd", OpenMode::binary, 255);
    dos().closeAllFiles();
    EXPECT_EQ(openDescriptors(), before) << "closeAllFiles";

    const struct {
        const char* name;
        OpenMode mode;
        int failure;
    } refused[] = {
        {"absent.lab", OpenMode::input, 53}, {"Nowhere\\x.lab", OpenMode::output, 76}, {"RO.LAB", OpenMode::output, 75},
        {"data", OpenMode::input, 75},       {"data", OpenMode::binary, 75},
    };
    for (const auto& r : refused) {
        // Each row uses channel 1 again, which works because a failed open leaves the channel
        // free; otherwise the next row would give 55.
        EXPECT_EQ(failureOf([&] { dos().openFile(r.name, r.mode, 1); }), r.failure) << r.name;
        EXPECT_EQ(openDescriptors(), before) << r.name;
    }
    dos().openFile("in.lab", OpenMode::input, 1);
    EXPECT_EQ(failureOf([&] { dos().openFile("other.lab", OpenMode::output, 1); }), 55);
    dos().closeFile(1);
    // Back at the starting count after one closeFile, so the refused second open neither kept a
    // descriptor nor displaced the one channel 1 held.
    EXPECT_EQ(openDescriptors(), before) << "a channel in use";
}

TEST_F(FileChannels, DestroyingTheDosLayerWritesOutWhatIsOpen) {
    dos().openFile("late.lab", OpenMode::output, 1);
    dos().writeBytes(1, "late");
    // No closeFile comes before this, so the destructor alone has to bring the written bytes to
    // disk.
    dos_.reset();
    EXPECT_EQ(readFile(game() / "LATE.LAB"), "late");
}

} // namespace
