// The setup menu: the arrow, the start mode, saving a drive, its notice and the path prompt.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/flow_harness.h"

namespace {

using testing_support::cp437;
using testing_support::FlowHarness;

// Esc in the CSI u form, with key code 27. A bare ESC byte would also be the beginning of the
// cursor keys below, and the two could run together.
constexpr std::string_view esc = "\x1b[27u";
constexpr std::string_view up = "\x1b[A";
constexpr std::string_view down = "\x1b[B";

// Looks at column 27 in the eight drive rows, A: in row 9 to H: in row 16. The given row must hold
// the arrow, code 1A in code page 437, and the others a blank, so an arrow left behind by a move
// also fails.
bool arrowAt(const FlowHarness& h, int row) {
    for (int r = 9; r <= 16; ++r) {
        if (h.textAt(r, 27, 1) != (r == row ? "\x1A" : " ")) return false;
    }
    return true;
}

TEST(SetupMenu, ShowsItsTextsAndTheDriveList) {
    FlowHarness h;
    h.type(esc);
    ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey);
    const struct {
        int row, column;
        const char* utf8;
    } texts[] = {
        {2, 34, "Setupmenü"},
        {5, 30, "Ablage der Temporären Dateien"},
        {6, 30, "auf dem Laufwerk C:\\"},
        {8, 20, "Verfügbare Laufwerke:"},
        {22, 20, "Start der Anwendungen: Auto  "},
        {23, 20, "ändern mit der Taste 0, 1 oder 2"},
    };
    for (const auto& t : texts) {
        // The length is taken after the conversion: ü is two bytes in UTF-8 but one byte, and one
        // screen cell, in code page 437.
        const std::string text = cp437(t.utf8);
        EXPECT_EQ(h.textAt(t.row, t.column, text.size()), text) << h.dump();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(h.textAt(9 + i, 30, 3), std::string(1, static_cast<char>('A' + i)) + ":\\");
    }
    EXPECT_TRUE(arrowAt(h, 9)) << h.dump();
    EXPECT_EQ(h.finalState->gameDirectory, "C:\\");
    EXPECT_FALSE(h.game.exists("PFAD.LAB")) << "the directory capture is deleted";
}

TEST(SetupMenu, CursorKeysMoveTheArrowAndWrapAround) {
    // The arrow starts in row 9. One step up wraps to row 16, seven steps down reach row 16 as
    // well, and the eighth returns to row 9. A letter or a function key leaves the arrow where it
    // is.
    const struct {
        std::vector<std::string_view> keys;
        int row;
    } cases[] = {
        {{up}, 16},
        {{down}, 10},
        {{up, down}, 9},
        {{down, up}, 9}, // Up from B: to A:, the arrow on B: cleared
        {{down, down, up}, 10},
        {{up, up}, 15},
        {{down, down, down, down, down, down, down}, 16},
        {{down, down, down, down, down, down, down, down}, 9},
        {{"x", "\x1bOP"}, 9},
    };
    for (const auto& c : cases) {
        FlowHarness h;
        h.type(esc);
        for (auto key : c.keys) h.type(key);
        ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey);
        EXPECT_TRUE(arrowAt(h, c.row)) << c.keys.size() << " keys\n" << h.dump();
    }
}

TEST(SetupMenu, DigitsChooseTheStartModeAtOnce) {
    // The status words are padded to eight characters so that a shorter word wipes out a longer
    // one: after "20" the text Auto must leave nothing of Manuel. The 31 columns read are 23 for
    // the label and 8 for the word. Digits without a mode, such as 5 or 9, change nothing.
    const struct {
        const char* keys;
        const char* status;
    } cases[] = {
        {"2", "Manuel  "}, {"1", "Naricht "}, {"20", "Auto    "}, {"5", "Auto    "}, {"29", "Manuel  "},
    };
    for (const auto& c : cases) {
        FlowHarness h;
        h.type(esc);
        h.type(c.keys);
        ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey);
        EXPECT_EQ(h.textAt(22, 20, 31), "Start der Anwendungen: " + std::string(c.status)) << c.keys;
    }
}

TEST(SetupMenu, EscKeepsTheDriveAndTheStartSequenceSavesTheMode) {
    FlowHarness h;
    const auto d = h.mapDrive('d');
    h.writeSettings("0", "D:\\", "Auto");
    h.type(esc);
    h.type("2");
    // Moves the arrow to B: before leaving with Esc. Without this step the test could not tell a
    // kept drive from one taken from the arrow.
    h.type(down);
    h.type(esc);
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    // The mode chosen by digit is stored although Enter was never pressed, and the first value has
    // gone from 0 to 1. The drive is still D:, where the coin files are then found.
    EXPECT_EQ(h.game.read("Data/data.lab"), "1\r\n\"D:\\\"\r\n\"Manuel\"\r\n\"Unbenannt\"\r\n0\r\n");
    EXPECT_TRUE(std::filesystem::exists(d / "MUENZE20.LAB"));
}

TEST(SetupMenu, EnterSavesTheChosenDriveAndShowsItForTwoSeconds) {
    FlowHarness h;
    const auto d = h.mapDrive('d');
    h.terminal.setCanShow256Colours(false); // the start sequence stops at once, the save stays
    // The message is gone from the screen by the end of the run, so a copy is kept when it
    // appears.
    h.snapshotWhen(12, 20, "Aktuelles Laufwerk D:\\");
    h.type(esc);
    h.type("1");
    for (int i = 0; i < 3; ++i) h.type(down);
    h.type("\r");
    h.typeAt(30.0, "k");
    ASSERT_EQ(h.run(), FlowHarness::End::exited) << h.dump();
    // The first value is still 0, unlike after a full start. This file was therefore written by
    // the menu and not by the start sequence.
    EXPECT_EQ(h.game.read("Data/data.lab"), "0\r\n\"D:\\\"\r\n\"Naricht\"\r\n\"Unbenannt\"\r\n0\r\n");
    EXPECT_TRUE(h.hasSnapshot());
    EXPECT_EQ(h.finalState->tempDrive, "D:\\");
    EXPECT_FALSE(std::filesystem::exists(d / "TEST.LAB"));
    EXPECT_GE(h.elapsed(), 2.0);
}

TEST(SetupMenu, ADriveThatCannotBeWrittenShowsTheNoticeAndTheMenuAgain) {
    FlowHarness h;
    h.snapshotWhen(12, 14, cp437("Datenträger nicht beschreibbar!"));
    h.type(esc);
    h.type("\r");         // A: without a disk
    h.typeAt(20.0, "\r"); // and once more after the menu is back
    ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey);
    ASSERT_TRUE(h.hasSnapshot());
    EXPECT_EQ(h.snapshotForeground(12, 14), 12);
    // The notice lasts 91 ticks of the PC timer, each 65536 / 1193182 s or about 0.055 s, together
    // about 5.0 s. The second Enter comes at 20.0, so the run ends near 25.0.
    EXPECT_NEAR(h.elapsed(), 20.0 + 91 * 65536.0 / 1193182, 0.1) << "a second five-second notice";
    EXPECT_EQ(h.finalState->tempDrive, "C:\\") << "unchanged";
    using F = platform::FailureNumber;
    EXPECT_EQ(h.failuresHandled, (std::vector<F>{F::fileNotFound, F::diskNotReady, F::diskNotReady}))
        << "no end marker, then each try of A:";
    EXPECT_TRUE(arrowAt(h, 9)) << h.dump();
    EXPECT_EQ(h.foreground(2, 34), 15);
}

// One Esc does two things: it ends the notice, which would otherwise stand for about five seconds,
// and then leaves the menu without being typed again.
TEST(SetupMenu, AKeyCuttingTheNoticeShortIsTheMenusFirstKey) {
    FlowHarness h;
    h.type(esc);
    h.type("\r");
    h.typeAt(2.0, esc);
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_LT(h.elapsed(), 4.0);
    EXPECT_EQ(h.game.read("Data/data.lab").substr(0, 9), "1\r\n\"C:\\\"\r");
}

TEST(SetupMenu, ASettingsFileThatCannotBeWrittenAsksForThePathUntilOneWorks) {
    FlowHarness h;
    ::chmod((h.game.path() / "Data/data.lab").c_str(), 0444);
    // Fills OTHER with copies of the game's files; lexically_relative turns OTHER/Menue.snd into
    // the source Menue.snd. The settings file is left out on purpose of the list, so the menu has
    // to create it there.
    for (const char* name : {"OTHER/Data/Sound.lab", "OTHER/Menue.snd", "OTHER/Bigscore.snd", "OTHER/menue.exe"}) {
        h.game.write(name, h.game.read(std::filesystem::path(name).lexically_relative("OTHER")));
    }
    h.type(esc);
    h.type(down);
    h.type(down);
    h.type("\r");
    // The first path does not exist and brings the prompt back. The second is accepted and becomes
    // the game directory for the rest of the run, the hand-off included.
    h.typeAt(1.0, "C:\\NOWHERE\r");
    h.typeAt(2.0, "C:\\OTHER\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.game.read("OTHER/Data/DATA.LAB"), "1\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
    EXPECT_EQ(h.finalState->gameDirectory, "C:\\OTHER");
    EXPECT_EQ(std::filesystem::path(h.handedOff->path), h.game.path() / "OTHER" / "menue.exe");
}

TEST(SetupMenu, ThePathPromptStandsAtTheCursorAndComesBackAfterEachFailedRetry) {
    FlowHarness h;
    ::chmod((h.game.path() / "Data/data.lab").c_str(), 0444);
    h.type(esc);
    h.type(down);
    h.type(down);
    h.type("\r");
    h.typeAt(1.0, "x\r");
    ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey);
    const std::string prompt = "Bitte Pfad den ganzen Pfad von Varnok angeben:";
    int prompts = 0;
    // rfind with position 0 matches only at the start of a row, so a prompt counts only if it
    // begins in the first column. The one from before the failed retry must still be on the
    // screen.
    for (int r = 1; r <= 25; ++r) prompts += h.row(r).rfind(prompt, 0) == 0 ? 1 : 0;
    EXPECT_EQ(prompts, 2) << h.dump();
}

TEST(SetupMenu, TheDirectoryCaptureNamesTheGameDirectoryBelowDriveC) {
    FlowHarness h;
    // C: now leads to the parent of the game directory, so the captured path has a folder part.
    // The capture file is also looked for there, at the root of C:.
    h.mapDrive('c', h.scratch.path()); // the run's own folder, which holds the game directory
    h.type(esc);
    ASSERT_EQ(h.run(), FlowHarness::End::waitingForKey);
    EXPECT_EQ(h.finalState->gameDirectory, "C:\\GAME");
    EXPECT_FALSE(h.scratch.exists("PFAD.LAB")) << "the directory capture is deleted";
}

} // namespace
