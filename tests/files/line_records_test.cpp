/*
 * Runs the record readers and writers against real files in a temporary folder, reached through an
 * emulated DOS whose channel 1 the direct reads and writes share, so it is closed before it is
 * opened again. The reading tests put raw bytes on disk and turn the values or failure numbers
 * that come back into short strings to compare. The writing tests go the other way and compare the
 * bytes on disk, or read them back through the same channel. The last tests do this for whole
 * settings and hand-off files, including what is left behind when a read or a deletion fails
 * halfway.
 */
#include "files/line_records.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/number_text.h"
#include "files/settings_files.h"
#include "platform/dos/dos.h"
#include "platform/host/failure.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace {

using platform::OpenMode;
using testing_support::failureOf;

class LineRecords : public ::testing::Test {
protected:
    // Must stay declared before dos: members are initialised in this order, and the initialiser of
    // dos already asks for dir.path(). Destruction runs the other way, so dos goes while the
    // folder's object still exists.
    testing_support::TempDir dir;
    platform::Dos dos{[this] {
        platform::DosConfig config;
        config.startDirectory = dir.path();
        config.driveMapDirectory = dir.path() / "no-drive-map";
        return config;
    }()};

    // Runs reads given as letters (T text, N number) on the file and describes each outcome:
    // the text, the number as the writer formats it, or !n for failure n.
    std::vector<std::string> reads(std::string_view content, std::string_view ops) {
        // Written in capitals and opened in small letters: these tests also rely on dos finding a
        // name whatever its case.
        dir.write("IN.LAB", content);
        dos.openFile("in.lab", OpenMode::input, 1);
        std::vector<std::string> out;
        for (char op : ops) {
            // The try stands inside the loop, so a failure is one outcome among the others and the
            // next letter still reads from the same channel. That is how "TN" on an empty file
            // gives two entries, !62 and !62.
            try {
                out.push_back(op == 'T' ? files::readTextItem(dos, 1)
                                        : files::formatNumber(files::readNumberItem(dos, 1)));
            } catch (const platform::Failure& f) {
                out.push_back("!" + std::to_string(static_cast<int>(f.number)));
            }
        }
        dos.closeFile(1);
        return out;
    }
};

// One letter of ops gives one entry of expected, so both have the same length. The content is a
// std::string because some cases hold bytes 0.
struct ReadCase {
    const char* name;
    std::string content;
    const char* ops;
    std::vector<std::string> expected;
};

TEST_F(LineRecords, ReaderFollowsTheFieldRules) {
    // Contents with bytes 0 carry their length, as in std::string("a\0b\r\n", 5), because a plain
    // literal would end at the first of them; change the length along with the text. The literal
    // with byte 26 is split because "\x1A2" would be taken as one longer hex escape. Several cases
    // come in pairs to show that the reader called decides where a value ends: "1 2" is two
    // numbers, but a single text.
    const std::vector<ReadCase> cases = {
        {"empty file", "", "TN", {"!62", "!62"}},
        {"lone digit without line end", "0", "NN", {"0", "!62"}},
        {"settings file of three records", "0\r\n\"C:\\\"\r\n\"Auto\"\r\n", "NTTT", {"0", "C:\\", "Auto", "!62"}},
        {"empty line as text and as number", "\r\n\r\nx\r\n", "TNT", {"", "0", "x"}},
        {"two quotes are the empty text", "\"\"\r\nx", "TT", {"", "x"}},
        {"comma inside quotes", "\"a,b\"\r\n", "T", {"a,b"}},
        {"comma without quotes ends the value", "a,b\r\n", "TT", {"a", "b"}},
        {"quote inside a quoted text", "\"ab\"c\"\r\n", "TT", {"ab", "c\""}},
        {"blanks around an unquoted text", "  a b  \r\nx", "TT", {"a b", "x"}},
        {"blanks inside quotes stay", "\"  a  \"\r\n", "T", {"  a  "}},
        {"directory capture line", "C:\\GAMES\r\n", "TT", {"C:\\GAMES", "!62"}},
        {"two numbers on one line", "1 2\r\n", "NN", {"1", "2"}},
        {"the same line as one text", "1 2\r\n", "TT", {"1 2", "!62"}},
        {"number between quotes reads as 0", "\"5\"\r\n", "N", {"0"}},
        {"LF-only lines run on for texts", "ab\ncd\nef", "T", {"abcdef"}},
        {"LF-only number lines join", "12\n34\n", "NN", {"1234", "!62"}},
        {"CR after a lone LF is dropped", "ab\n\rcd\r\n", "T", {"abcd"}},
        {"byte 26 ends the data",
         "1\r\n\x1A"
         "2\r\n",
         "NN",
         {"1", "!62"}},
        {"bytes 0 are dropped", std::string("a\0b\r\n", 5), "T", {"ab"}},
        {"bytes 0 inside quotes are dropped too", std::string("\"a\0b\"\r\nx", 8), "TT", {"ab", "x"}},
        // Bytes 0 go before any other rule looks: the CR still follows the lone LF.
        {"byte 0 between a lone LF and its CR", std::string("a\n\0\rb\r\n", 7), "TT", {"ab", "!62"}},
        {"byte 0 between a CR and its LF", std::string("1\r\0\n2\r\n", 7), "NN", {"1", "2"}},
        {"bytes 0 among leading blanks", std::string(" \0 \"x y\"\r\n", 10), "T", {"x y"}},
        {"a run of bytes 0 across blocks", "1" + std::string(5000, '\0') + "2\r\n3\r\n", "NN", {"12", "3"}},
        {"a run of bytes 0 longer than a read, much after it",
         "1" + std::string(70000, '\0') + "2," + std::string(1000, 'x') + "\r\nY\r\n",
         "NTT",
         {"12", std::string(1000, 'x'), "Y"}},
        {"CR followed by another value", "1\r2\r\n", "NN", {"1", "2"}},
        {"blanks only before the end", "   ", "T", {"!62"}},
        {"scientific number", "1E+07\r\n", "N", {"1E+07"}},
        {"type mark that does not fit", "1.5%\r\n", "N", {"!13"}},
        {"quoted text running to the end", "\"abc", "TT", {"abc", "!62"}},
        {"blank after a closing quote then comma", "\"a\"  ,b\r\n", "TT", {"a", "b"}},
        {"text after a tab and a quote", "\t\"x y\" z\r\n", "T", {"x y"}},
        {"trailing tabs stay in a text", "a\t\r\n", "T", {"a\t"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reads(c.content, c.ops), c.expected) << c.name;
    }
}

// A text longer than a DOS string holds is cut at 32,767 bytes; the rest of its field is read
// and passed over, so the next value starts where it would have.
TEST_F(LineRecords, ALongFieldIsCutAtTheLongestDosStringAndItsRestPassedOver) {
    const std::size_t longest = 32767;
    const std::string big(3 * longest, 'D');
    const std::string cut(longest, 'D');
    // Worked out for two of these: 32,766 D, 100 bytes 0 and "DD" make 32,768 bytes that count, so
    // the first D of the pair still fits and the second is passed over. In the long number the 7
    // lies behind 98,301 zeros, far beyond the cut, so the value is 0 and the next read finds the
    // 8.
    std::vector<ReadCase> cases = {
        {"quoted", "\"" + big + "\"\r\nnext\r\n", "TT", {cut, "next"}},
        {"unquoted, up to a comma", big + ",next\r\n", "TT", {cut, "next"}},
        {"unquoted, over lone LFs", big + "\n" + big + "\r\nnext\r\n", "TT", {cut, "next"}},
        {"bytes 0 inside do not count",
         "\"" + std::string(longest - 1, 'D') + std::string(100, '\0') + "DD\"\r\nx",
         "TT",
         {cut, "x"}},
        {"a number of many digits", std::string(3 * longest, '0') + "7 8\r\n", "NN", {"0", "8"}},
    };
    // A byte 26 in the rest passed over still ends the data, wherever the cut falls among the
    // blocks: at the end of one (the field starts the file), or inside one (a record before it).
    for (const std::string before : {"", "1\r\n"}) {
        // Byte 26 comes after - 1 bytes behind the cut: 1 puts it directly there, 70000 puts it
        // 69,999 bytes further on. The text "beyond" must not turn up in either form, so the read
        // after the cut value expects !62.
        for (const std::size_t after : {1u, 2u, 3u, 600u, 70000u}) {
            const std::string rest = std::string(after - 1, 'D') + "\x1A"
                                                                   ",\"beyond\"\r\n";
            // With a record in front, one more T reads its 1 as a text, and the expected list gets
            // the same entry at its head.
            const char* ops = before.empty() ? "TT" : "TTT";
            std::vector<std::string> expected = {cut, "!62"};
            if (!before.empty()) expected.insert(expected.begin(), "1");
            cases.push_back({"byte 26 in the rest", before + "\"" + cut + rest, ops, expected});
            cases.push_back({"byte 26 in an unquoted rest", before + cut + rest, ops, expected});
        }
    }
    for (const auto& c : cases) {
        const auto got = reads(c.content, c.ops);
        // Has to be an ASSERT, since the loop below indexes both lists by the size of got.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Sizes are compared first and the texts only as true or false, so a failing case
            // reports two numbers and not 32,767 characters.
            EXPECT_EQ(got[i].size(), c.expected[i].size()) << c.name << " value " << i;
            EXPECT_TRUE(got[i] == c.expected[i]) << c.name << " value " << i;
        }
    }
}

// A hole in a sparse file reads as bytes 0 and is jumped over, not read.
TEST_F(LineRecords, AHoleOfBytes0InASparseFileIsPassedOver) {
    dir.write("IN.LAB", "1");
    // Growing the file fills it with bytes 0 up to 8 MiB. They are dropped like others, so the 1
    // before them and the 2 appended after them read as the one number 12.
    std::filesystem::resize_file(dir.path() / "IN.LAB", 8u << 20);
    {
        // The block closes the stream, and so flushes it, before dos opens the file.
        std::ofstream tail(dir.path() / "IN.LAB", std::ios::binary | std::ios::app);
        tail << "2\r\nnext\r\n";
    }
    dos.openFile("in.lab", OpenMode::input, 1);
    EXPECT_EQ(files::formatNumber(files::readNumberItem(dos, 1)), "12");
    EXPECT_EQ(files::readTextItem(dos, 1), "next");
    dos.closeFile(1);
}

TEST_F(LineRecords, WritersGiveTheExactBytes) {
    dos.openFile("out.lab", OpenMode::output, 1);
    files::writeIntegerRecord(dos, 1, 0);
    files::writeTextRecord(dos, 1, "C:\\");
    files::writeTextRecord(dos, 1, "Auto");
    files::writeTextRecord(dos, 1, "Unbenannt");
    files::writeIntegerRecord(dos, 1, 0);
    files::writeIntegerRecord(dos, 1, -5);
    files::writeNumberRecord(dos, 1, 0.5f);
    files::writeTextRecord(dos, 1, "");
    dos.closeFile(1);
    // Texts stand in quotes, even the empty one, and numbers stand bare; 0.5 is written without
    // its leading zero.
    EXPECT_EQ(dir.read("OUT.LAB"), "0\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n-5\r\n.5\r\n\"\"\r\n");
}

TEST_F(LineRecords, WrittenRecordsReadBack) {
    dos.openFile("round.lab", OpenMode::output, 1);
    files::writeTextRecord(dos, 1, "a b, c\x84");
    files::writeNumberRecord(dos, 1, 1e7f);
    // Two thirds has no exact decimal form. The digits written must be enough to give the same
    // float again, which is also the nearest one to 0.6666667.
    files::writeNumberRecord(dos, 1, 2.0f / 3.0f);
    files::writeIntegerRecord(dos, 1, -32768);
    dos.closeFile(1);
    dos.openFile("round.lab", OpenMode::input, 1);
    EXPECT_EQ(files::readTextItem(dos, 1), "a b, c\x84");
    EXPECT_EQ(files::readNumberItem(dos, 1), 1e7f);
    EXPECT_EQ(files::readNumberItem(dos, 1), 0.6666667f);
    EXPECT_EQ(files::readNumberItem(dos, 1), -32768.0f);
    dos.closeFile(1);
}

TEST_F(LineRecords, WrongChannelsFail) {
    EXPECT_EQ(failureOf([&] { files::writeTextRecord(dos, 1, "x"); }), 52);
    EXPECT_EQ(failureOf([&] { files::readTextItem(dos, 1); }), 52);
    dir.write("A.LAB", "1\r\n");
    dos.openFile("a.lab", OpenMode::input, 1);
    EXPECT_EQ(failureOf([&] { files::writeIntegerRecord(dos, 1, 1); }), 54);
    dos.closeFile(1);
    dos.openFile("a.lab", OpenMode::binary, 1);
    EXPECT_EQ(failureOf([&] { files::writeIntegerRecord(dos, 1, 1); }), 54);
    EXPECT_EQ(failureOf([&] { files::readNumberItem(dos, 1); }), 54);
    dos.closeFile(1);
    dos.openFile("b.lab", OpenMode::output, 1);
    // Reading from a channel open for output counts as the end of the data, 62, and not as a wrong
    // mode, 54, as it does for binary.
    EXPECT_EQ(failureOf([&] { files::readNumberItem(dos, 1); }), 62);
    dos.closeFile(1);
}

TEST_F(LineRecords, HandOffFilesComeOutByteForByte) {
    // The placeholder is there for its folder, where the settings files below are written.
    dir.write("DATA/placeholder", "");
    files::writeSettings(dos, 0, "C:\\", "Auto");
    // The five records with their line ends: 3 + 7 + 8 + 13 + 3 = 34 bytes.
    EXPECT_EQ(dir.read("DATA/DATA.LAB").size(), 34u);
    EXPECT_EQ(dir.read("DATA/DATA.LAB"), "0\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");

    // Written over the longer file: the three records must be the whole content, with nothing of
    // the former five behind them.
    files::writeSettingsShort(dos, 1.0f, "D:\\", "Manuel");
    EXPECT_EQ(dir.read("DATA/DATA.LAB"), "1\r\n\"D:\\\"\r\n\"Manuel\"\r\n");

    files::writeLevelRecord(dos, "C:\\");
    EXPECT_EQ(dir.read("DATA.LAB"), "\"lev03-\"\r\n");

    files::writeCoinFiles(dos, "C:\\");
    std::string coins;
    for (int i = 0; i < 100; ++i) coins += "0\r\n";
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(dir.read("MUENZE" + std::to_string(k) + ".LAB"), coins) << k;
    }
    EXPECT_EQ(coins.size(), 300u);

    files::writeSoundSetting(dos, 1.0f);
    EXPECT_EQ(dir.read("DATA/SOUND.LAB"), "1\r\n");
    EXPECT_EQ(files::readSoundSetting(dos), 1.0f);
}

TEST_F(LineRecords, SettingsCutShortKeepWhatWasReadAndFreeTheChannel) {
    dir.write("Data/data.lab", "1\r\n\"D:\\\"\r\n");
    float flag = 0;
    std::string drive;
    // A value of its own, so that a target left alone can be told from one that was emptied.
    std::string mode = "old";
    EXPECT_EQ(failureOf([&] { files::readSettings(dos, 3, {flag, drive, mode}); }), 62);
    EXPECT_EQ(flag, 1.0f);
    EXPECT_EQ(drive, "D:\\");
    EXPECT_EQ(mode, "old");
    // The caller gets the failure, but the channel must already be closed, or the next open on it
    // would meet a channel in use.
    EXPECT_FALSE(dos.isOpen(1));
}

TEST_F(LineRecords, DeletingTempFilesStopsAtTheFirstMissingOne) {
    for (int k = 1; k <= 20; ++k) {
        // With number 7 missing, 1 to 6 are deleted before the failure 53, and 8 to 20 and
        // ende.lab stay. This fixes the order of deletion as well as the stop.
        if (k != 7) dir.write("Muenze" + std::to_string(k) + ".lab", "0\r\n");
    }
    dir.write("Data.lab", "x");
    dir.write("ende.lab", "");
    EXPECT_EQ(failureOf([&] { files::deleteTempFiles(dos, ""); }), 53);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(dir.exists("Muenze" + std::to_string(k) + ".lab")) << k;
    for (int k = 8; k <= 20; ++k) EXPECT_TRUE(dir.exists("Muenze" + std::to_string(k) + ".lab")) << k;
    EXPECT_TRUE(dir.exists("ende.lab"));
}

} // namespace
