// Bad input in every file the launcher reads and on the keyboard: each ends the way the flow
// leads it, and no file of the player's is lost or garbled on the way.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/flow_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::cp437;
using testing_support::FlowHarness;
namespace keys = testing_support::keys;

std::string fiveRecords(std::string_view flag, std::string_view drive, std::string_view mode) {
    return std::string(flag) + "\r\n\"" + std::string(drive) + "\"\r\n\"" + std::string(mode) +
           "\"\r\n\"Unbenannt\"\r\n0\r\n";
}

// Every byte the record reader passes on inside a quoted text: all but 0 (dropped, as the
// reader does), 26 (the end of the data) and the quote itself.
std::string everyQuotableByte() {
    std::string bytes;
    for (int b = 1; b <= 255; ++b)
        if (b != 26 && b != '"') bytes += static_cast<char>(b);
    return bytes;
}

struct SettingsCase {
    const char* name;
    std::string content;
    std::string tempDrive; // as read
    bool rewritten;        // the start-up's reset reached the file
};

TEST(BadInput, SettingsOfOneMegabyteOnOneLineEndOnTheTitleScreen) {
    const std::size_t mb = 1 << 20;
    const std::vector<SettingsCase> cases = {
        {"digits", std::string(mb, '9'), "", false},
        {"letters", std::string(mb, 'x'), "", false},
        {"blanks", std::string(mb, ' '), "", false},
        // A text is cut where a DOS string ends; the rest of its field is passed over.
        {"a quoted drive", "0\r\n\"" + std::string(mb, 'D'), std::string(32767, 'D'), false},
        {"commas", std::string(mb, ','), "", true},
    };
    for (const auto& c : cases) {
        FlowHarness h;
        h.game.write("Data/data.lab", c.content);
        ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey) << c.name << "\n" << h.dump();
        EXPECT_EQ(h.finalState->tempDrive.size(), c.tempDrive.size()) << c.name;
        EXPECT_EQ(h.finalState->tempDrive == c.tempDrive, true) << c.name;
        if (c.rewritten) {
            EXPECT_EQ(h.game.read("Data/data.lab"), fiveRecords("0", "", "")) << c.name;
        } else {
            EXPECT_EQ(h.game.read("Data/data.lab") == c.content, true) << c.name << ": left as it was";
        }
        if (c.tempDrive.empty()) {
            EXPECT_EQ(h.row(16), std::string(24, ' ') + "aktives Laufwerk:") << c.name << "\n" << h.dump();
        } else {
            EXPECT_EQ(h.textAt(13, 20, 12), "bitte geben ") << c.name << ": the drive prompt\n" << h.dump();
        }
    }
}

TEST(BadInput, ATempDriveOfTenThousandCharactersBringsTheDrivePrompt) {
    FlowHarness h;
    const std::string drive(10000, 'D');
    h.writeSettings("0", drive, "Auto");
    h.typeAt(2.5, "c\r");
    ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey) << h.dump();
    EXPECT_EQ(h.finalState->tempDrive, "c:\\");
    EXPECT_EQ(h.game.read("Data/data.lab"), "0\r\n\"c:\\\"\r\n\"Auto\"\r\n");
    EXPECT_EQ(h.row(16), std::string(24, ' ') + "aktives Laufwerk: c:\\") << h.dump();
    EXPECT_TRUE(h.terminal.showed("bitte geben sie ein andren Laufwerksbuchstaben an: "));
}

TEST(BadInput, ParentDirectoriesInTheTempDriveNeverLeaveTheDrive) {
    // DOS keeps ".." at a drive's root: the files land in the root of C: (the game directory)
    // and of D:, and nothing is written above them.
    for (const std::string drive : {"..\\..\\..\\", "D:..\\..\\..\\", "D:\\..\\..\\..\\"}) {
        FlowHarness h;
        const fs::path d = h.mapDrive('d');
        const fs::path root = drive[0] == 'D' ? d : h.game.path();
        h.writeSettings("0", drive, "Auto");
        h.type("\r");
        ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << drive << "\n" << h.dump();
        EXPECT_TRUE(fs::exists(root / "MUENZE20.LAB")) << drive;
        EXPECT_TRUE(fs::exists(root / "DATA.LAB")) << drive;
        EXPECT_FALSE(fs::exists(root.parent_path() / "MUENZE1.LAB")) << drive;
        EXPECT_FALSE(fs::exists(root.parent_path().parent_path() / "MUENZE1.LAB")) << drive;
        EXPECT_EQ(h.game.read("Data/data.lab"), fiveRecords("1", drive, "Auto"));
    }
}

TEST(BadInput, EveryByteInTheStartModeIsKeptThroughResetAndSetup) {
    FlowHarness h;
    const std::string mode = everyQuotableByte();
    h.writeSettings("0", "C:\\", mode);
    h.type(keys::esc);
    h.typeAt(1.0, std::string(keys::down) + std::string(keys::down) + "\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.finalState->startMode, mode);
    EXPECT_EQ(h.game.read("Data/data.lab"), fiveRecords("1", "C:\\", mode));
}

TEST(BadInput, ControlAndHighBytesInTheTempDriveBringTheDrivePrompt) {
    for (const std::string drive : {"C:\\\x01\x1b[2J\\", "\x84\xff\x7f:\\", "C:\\\x07\x08\t\x0c"}) {
        FlowHarness h;
        h.writeSettings("0", drive, "Auto");
        h.typeAt(2.5, "c\r");
        ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey) << h.dump();
        EXPECT_EQ(h.finalState->tempDrive, "c:\\");
        EXPECT_EQ(h.game.read("Data/data.lab"), "0\r\n\"c:\\\"\r\n\"Auto\"\r\n");
    }
}

TEST(BadInput, ASoundSettingOfControlAndHighBytesIsReadAsANumber) {
    // Read only when an FX file is bad; only the setting 2 is switched to speaker sound. A file
    // without a number in it is the fatal report of the speaker fallback.
    const struct {
        std::string content;
        std::string after;
        bool fatal = false;
    } cases[] = {
        {"\x01\xff\x84\r\n", "\x01\xff\x84\r\n"},
        {"2\x07\x1b[0m\r\n", "1\r\n"},
        {"\xff"
         "2\r\n",
         "\xff"
         "2\r\n"},
        {std::string(300, '\x1a'), std::string(300, '\x1a'), true},
        {std::string(300, '\t') + "\x01", std::string(300, '\t') + "\x01"},
    };
    for (const auto& c : cases) {
        FlowHarness h;
        h.game.write("Data/Sound.lab", c.content);
        h.game.write("Menue.snd", "");
        h.type("\r");
        h.typeAt(20.0, "q");
        const auto end = h.run();
        EXPECT_EQ(h.game.read("Data/Sound.lab"), c.after);
        if (!c.fatal) {
            EXPECT_EQ(end, FlowHarness::End::handedOff) << h.dump();
            continue;
        }
        EXPECT_EQ(end, FlowHarness::End::exited);
        // The failed read left the sound setting file open on channel 1: the FX-failure notice
        // leaves it there (it closes only an FX sound file), and its own fallback names that.
        EXPECT_EQ(h.row(15), cp437("Datei bereits geöffnet in Zeile 0 von Modul START    an Adresse 0006:0040"))
            << h.dump();
    }
}

TEST(BadInput, FxFilesOfEveryByteAreJudgedByTheirHeaderAlone) {
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    FlowHarness h;
    h.game.write("Menue.snd", every + every);
    std::string records = "SL10";
    records += '\x02';
    records += '\x00';
    records += every.substr(0, 100);
    h.game.write("Bigscore.snd", records);
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "1\r\n") << "Menue.snd has the wrong format";
    ASSERT_EQ(h.finalState->fxTable.size(), 3u);
    EXPECT_EQ(std::string(h.finalState->fxTable[1].begin(), h.finalState->fxTable[1].end()), every.substr(0, 30));
    EXPECT_EQ(std::string(h.finalState->fxTable[2].begin(), h.finalState->fxTable[2].end()), every.substr(50, 30));
}

// The game directory below a mapped C:, with the game's files, named as given on the host.
fs::path gameBelowMappedC(FlowHarness& h, const std::string& hostName) {
    const fs::path dir = h.game.path() / hostName;
    fs::create_directory(dir);
    for (const char* name : {"Data", "Menue.snd", "Bigscore.snd", "menue.exe"})
        fs::rename(h.game.path() / name, dir / name);
    h.mapDrive('c', h.game.path());
    h.startDirectory = dir;
    return dir;
}

TEST(BadInput, TheDirectoryCaptureOfAGameDirectoryWithBytesAbove127LeadsBackToIt) {
    const fs::path before = fs::current_path();
    FlowHarness h;
    const fs::path dir = gameBelowMappedC(h, "Spiel-\xc3\xa4");
    h.type(keys::esc);
    h.typeAt(1.0, std::string(keys::down) + std::string(keys::down) + "\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(fs::current_path(), before) << "the stand-in hand-off gives the directory back";
    EXPECT_EQ(h.finalState->gameDirectory, "C:\\SPIEL-\x8E");
    EXPECT_EQ(fs::canonical(h.handedOff->path), fs::canonical(dir / "menue.exe"));
    EXPECT_TRUE(fs::exists(h.game.path() / "MUENZE20.LAB")) << "the temp drive C:\\ is C:'s root";
    EXPECT_FALSE(fs::exists(h.game.path() / "PFAD.LAB"));
}

TEST(BadInput, AGameDirectoryNoDosNameCanHoldIsDriveCItself) {
    // A control character, a character code page 437 lacks, a character DOS refuses, a blank at
    // the end (which the capture's reader drops), and a path too deep for a DOS current
    // directory: the capture could not lead back, so the game directory is C:\ and the setup
    // menu works.
    std::string deep;
    for (char c = 'a'; c <= 'j'; ++c) deep += std::string(1, c) + "123456789/";
    deep += "k1234567"; // 118 characters: Data\data.lab below it would be over 129
    for (const std::string& name : {std::string("Spiel\x01"), std::string("Spiel\xe2\x82\xac"), std::string("Spiel+1"),
                                    std::string("Spiel "), deep}) {
        FlowHarness h;
        if (name == deep) fs::create_directories(h.game.path() / fs::path(deep).parent_path());
        const fs::path dir = gameBelowMappedC(h, name);
        h.type(keys::esc);
        h.typeAt(1.0, std::string(keys::down) + std::string(keys::down) + "\r");
        ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << name << "\n" << h.dump();
        EXPECT_EQ(h.finalState->gameDirectory, "C:\\") << name;
        EXPECT_EQ(fs::canonical(h.handedOff->path), fs::canonical(dir / "menue.exe")) << name;
        EXPECT_TRUE(fs::exists(dir / "MUENZE20.LAB")) << name << ": C: is the game directory";
    }
}

// Random bytes typed in small pieces, some close enough together to make sequences.
void typeRandomBytes(FlowHarness& h, unsigned seed, double from) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255), piece(1, 8), gap(0, 120);
    double at = from;
    for (int pieces = 0; pieces < 60; ++pieces) {
        std::string bytes;
        for (int n = piece(random); n > 0; --n) bytes += static_cast<char>(byte(random));
        h.typeAt(at, bytes);
        at += gap(random) / 1000.0;
    }
}

// Whatever was typed: the launcher either waits in a menu with the settings as the start-up
// reset them, has ended on a Ctrl+C with the launch flag 0, or has handed off with the
// settings of the start and its temporary files.
void expectARegularEnd(FlowHarness& h, FlowHarness::End end, unsigned seed) {
    if (end == FlowHarness::End::exited) {
        EXPECT_EQ(h.exitCode, 130) << seed << "\n" << h.dump();
        EXPECT_TRUE(h.game.read("Data/data.lab").starts_with("0\r\n\"C:\\\"\r\n")) << seed;
    } else if (end == FlowHarness::End::waitingForKey) {
        EXPECT_EQ(h.game.read("Data/data.lab"), fiveRecords("0", "C:\\", "Auto")) << seed;
    } else {
        const std::string mode = h.finalState->startMode;
        EXPECT_TRUE(mode == "Auto" || mode == "Naricht" || mode == "Manuel") << seed;
        EXPECT_EQ(h.game.read("Data/data.lab"), fiveRecords("1", "C:\\", mode)) << seed;
        EXPECT_TRUE(h.game.exists("MUENZE20.LAB")) << seed;
    }
    EXPECT_FALSE(h.game.exists("TEST.LAB")) << seed;
    EXPECT_FALSE(h.game.exists("PFAD.LAB")) << seed;
}

TEST(BadInput, RandomKeysOnTheTitleScreen) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        FlowHarness h;
        typeRandomBytes(h, seed, 0);
        expectARegularEnd(h, h.run(), seed);
    }
}

TEST(BadInput, RandomKeysInTheSetupMenu) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        FlowHarness h;
        h.type(keys::esc);
        typeRandomBytes(h, seed, 1.0);
        expectARegularEnd(h, h.run(), seed);
    }
}

} // namespace
