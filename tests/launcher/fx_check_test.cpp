// The FX sound file check, its notices and the switch to speaker sound.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/flow_harness.h"

namespace {

using testing_support::cp437;
using testing_support::FlowHarness;

// Runs to the hand-off with Enter on the title screen.
FlowHarness::End startGame(FlowHarness& h) {
    h.type("\r");
    return h.run();
}

// Runs with the harness's own files, the good case the other tests depart from: the sound setting
// is 2 and both .snd files pass the check.
TEST(FxCheck, ValidFilesAddNothingAndLeaveTheSoundSetting) {
    FlowHarness h;
    ASSERT_EQ(startGame(h), FlowHarness::End::handedOff);
    EXPECT_TRUE(h.audio.played.empty());
    // 2 is the sound-FX setting; a failed check turns it into 1, speaker sound.
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "2\r\n");
    // The table is one entry longer than the file's record count, since records are looked up by
    // their number from 1; two records give three entries.
    ASSERT_EQ(h.finalState->fxTable.size(), 3u);
    EXPECT_EQ(h.finalState->fxTable[2][0], 2) << "record 2 of Bigscore.snd";
}

TEST(FxCheck, AMissingFileIsCreatedEmptyAndSwitchesToSpeakerSound) {
    FlowHarness h;
    std::filesystem::remove(h.game.path() / "Menue.snd");
    // The notice has to be caught while it stands. The screen is cleared after its wait, so the
    // final screen can no longer show it.
    h.snapshotWhen(14, 24, "Sound wird auf Speaker-Sound gestellt!");
    h.type("\r");
    // The notice comes up after a wait of one second and then waits five, so second 3.0 falls
    // inside its wait. The run ends before 3.5 seconds instead of after 6.
    h.typeAt(3.0, "k"); // ends the notice's wait early
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff);
    // The file that was removed was spelled Menue.snd; the check makes its empty one in capitals,
    // which is a different name on a case-sensitive file system.
    EXPECT_TRUE(h.game.exists("MENUE.SND"));
    EXPECT_EQ(h.game.read("MENUE.SND"), "");
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "1\r\n");
    ASSERT_EQ(h.audio.played.size(), 1u) << "the alarm tune";
    EXPECT_EQ(h.audio.played[0].tones.size(), 17u);
    EXPECT_LT(h.elapsed(), 3.5) << "the key cut the wait short";
    EXPECT_EQ(h.textAt(13, 30, 15), "Bitte Warten...") << "the screen is cleared after the wait";

    ASSERT_TRUE(h.hasSnapshot());
    EXPECT_EQ(h.snapshotText(11, 20, 13), "! E R R O R !");
    EXPECT_EQ(h.snapshotForeground(11, 20), 12);
    // Thirteen blanks put the first letter in column 14, the column whose colour is read next.
    // Rows and columns count from 1.
    EXPECT_EQ(h.snapshotRow(12), std::string(13, ' ') + "Datei Menue.snd nicht gefunden!");
    EXPECT_EQ(h.snapshotForeground(12, 14), 4);
    EXPECT_EQ(h.snapshotText(13, 14, 35), "FX-Sound kann nicht benutzt werden!");
    EXPECT_EQ(h.snapshotForeground(14, 24), 4);
}

// The empty MENUE.SND a start made for the missing file stays only while nothing better is
// there: with the real file back in another spelling it goes, and the real one is checked; no
// file that holds data is ever removed, nor an empty one in another spelling.
TEST(FxCheck, TheEmptyFileItMadeGoesOnceTheRealOneIsBackInAnotherSpelling) {
    using Files = std::vector<std::pair<std::string, std::string>>; // names and bytes, by name
    // One record declared and one present: the smallest file that passes the check, and with bytes
    // in it, so it can be told from the empty one.
    const std::string real = FlowHarness::fxFile(1, 1);
    struct Case {
        const char* what;
        Files before; // beside Bigscore.snd
        Files after;
        // Also decides the expected setting: with the notice Sound.lab ends as 1, without it as 2.
        bool speakerNotice;
    };
    // An empty MENUE.SND goes just when another spelling is there with data. With nothing beside
    // it, it stays and counts as a missing file, so the notice comes again at this start.
    const Case cases[] = {
        {"copied back as Menue.snd", {{"MENUE.SND", ""}, {"Menue.snd", real}}, {{"Menue.snd", real}}, false},
        {"copied back as menue.snd", {{"MENUE.SND", ""}, {"menue.snd", real}}, {{"menue.snd", real}}, false},
        {"only the empty one", {{"MENUE.SND", ""}}, {{"MENUE.SND", ""}}, true},
        {"both hold data",
         {{"MENUE.SND", real}, {"Menue.snd", real}},
         {{"MENUE.SND", real}, {"Menue.snd", real}},
         false},
        {"the empty one in another spelling",
         {{"Menue.snd", real}, {"menue.snd", ""}},
         {{"Menue.snd", real}, {"menue.snd", ""}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlowHarness h;
        // The harness brings its own Menue.snd. It has to go first, or it would stand beside the
        // files of the cases that do not name it.
        std::filesystem::remove(h.game.path() / "Menue.snd");
        for (const auto& [name, bytes] : c.before) h.game.write(name, bytes);
        h.type("\r");
        h.typeAt(3.0, "k"); // ends a notice's wait early
        ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
        Files after;
        for (const auto& entry : std::filesystem::directory_iterator(h.game.path())) {
            const std::string name = entry.path().filename().string();
            // Leaves out the other sound file and takes the extension in small letters or in
            // capitals, which covers the spellings used in the cases.
            if (name != "Bigscore.snd" && (name.ends_with(".snd") || name.ends_with(".SND")))
                after.emplace_back(name, h.game.read(name));
        }
        // A directory is listed in no fixed order, so the names are sorted before the comparison.
        // The expected lists have to be written in byte order, where capitals come first:
        // MENUE.SND, Menue.snd, menue.snd.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(h.terminal.showed("Datei Menue.snd nicht gefunden!"), c.speakerNotice);
        EXPECT_EQ(h.game.read("Data/Sound.lab"), c.speakerNotice ? "1\r\n" : "2\r\n");
    }
}

TEST(FxCheck, WrongFormatNoticeNamesTheFile) {
    FlowHarness h;
    // The magic is right but the version digits are 11, where an accepted header has 10.
    h.game.write("Bigscore.snd", "SL11");
    h.snapshotWhen(13, 14, "FX-Sound kann nicht benutzt werden!");
    // No key follows the Enter, so the notice waits its full time: one second before it and five
    // in it make the six checked below.
    ASSERT_EQ(startGame(h), FlowHarness::End::handedOff);
    ASSERT_TRUE(h.hasSnapshot());
    // This notice starts one row higher than the one for a missing file, because its text takes
    // two rows. In both, the line about FX-Sound stands in row 13.
    EXPECT_EQ(h.snapshotText(10, 20, 13), "! E R R O R !");
    EXPECT_EQ(h.snapshotRow(11), std::string(13, ' ') + "Bigscore.snd hat ein falsches");
    EXPECT_EQ(h.snapshotText(12, 14, 12), "Dateiformat.");
    EXPECT_GE(h.elapsed(), 6.0) << "without a key the wait lasts five seconds";
}

TEST(FxCheck, AKeyTypedBeforeTheNoticeDoesNotShortenItsWait) {
    FlowHarness h;
    h.game.write("Menue.snd", "x");
    h.type("\r");
    // Queued right behind the Enter, so it is already waiting when the notice comes up. It must be
    // dropped before the wait begins; if it were taken as the answer, the run would end well
    // before six seconds.
    h.type("a");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff);
    EXPECT_GE(h.elapsed(), 6.0);
}

TEST(FxCheck, AFallbackThatCannotWriteEndsWithTheFatalReportOverBothNotices) {
    FlowHarness h;
    std::filesystem::remove(h.game.path() / "Menue.snd");
    ::chmod((h.game.path() / "Data/Sound.lab").c_str(), 0444);
    h.type("\r");
    h.typeAt(5.0, "k");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_EQ(h.exitCode, 3) << "the fatal report";
    // Row 14 is left from the first notice, whose switch is announced although the file cannot be
    // written. The fatal notice takes rows 10 to 13 and so covers the rest of the first one.
    EXPECT_EQ(h.textAt(14, 24, 38), "Sound wird auf Speaker-Sound gestellt!") << h.dump();
    EXPECT_EQ(h.textAt(11, 14, 26), "Schwerer Fehler beim Laden");
    EXPECT_EQ(h.textAt(12, 14, 31), "der Sound-Fx Dateien. Bitte den");
    EXPECT_EQ(h.textAt(13, 14, 33), "Sound nicht auf Sound-FX stellen!");
    EXPECT_EQ(h.foreground(12, 14), 4);
    EXPECT_EQ(h.textAt(10, 20, 13), "! E R R O R !");
    EXPECT_EQ(h.foreground(10, 20), 12);
    EXPECT_TRUE(h.showsRow("Pfad-/Datei-Zugriffsfehler in Zeile 0 von Modul START    an Adresse 0006:0070"))
        << h.dump();
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "2\r\n") << "left untouched";
}

TEST(FxCheck, BothFilesBadOnlyTheFirstNoticeWrites) {
    FlowHarness h;
    // The magic is in small letters here and the other file is empty, so both checks fail, each
    // for its own reason.
    h.game.write("Menue.snd", "sl10");
    h.game.write("Bigscore.snd", "");
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff);
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "1\r\n");
    // The setting is already 1 when the second file is checked, yet its notice still plays the
    // tune and waits.
    EXPECT_EQ(h.audio.played.size(), 2u);
    EXPECT_GE(h.elapsed(), 11.0) << "two waits of five seconds after the one-second wait";
}

TEST(FxCheck, AnotherSoundSettingPlaysAndWaitsWithoutWriting) {
    FlowHarness h;
    // The start is already on speaker sound. The files are checked all the same, and the bad one
    // still brings its tune.
    h.game.write("Data/Sound.lab", "1\r\n");
    h.game.write("Menue.snd", "x");
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff);
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "1\r\n");
    EXPECT_EQ(h.audio.played.size(), 1u);
}

struct FormatCase {
    const char* name;
    std::string bytes;
    // True means one tune and the setting switched to 1, false means silence and the setting left
    // at 2.
    bool wrongFormat;
};

// The accepted counts run from 1 to 2184, with 0, -1 and 2185 as the nearest refused ones. Fewer
// records than declared are no format error.
TEST(FxCheck, HeaderAndRecordCountDecideTheWrongFormatNotice) {
    // The first two numbers given to fxFile are the declared count and the records really written.
    // An empty file is not among the cases, as it brings the notice for a missing file instead.
    const std::vector<FormatCase> cases = {
        {"one byte", "S", true},
        {"magic only", "SL", true},
        {"magic in lower case", FlowHarness::fxFile(1, 1, "sl"), true},
        {"first byte of the magic wrong", FlowHarness::fxFile(1, 1, "XL"), true},
        {"second byte of the magic wrong", FlowHarness::fxFile(1, 1, "SX"), true},
        {"magic turned round", FlowHarness::fxFile(1, 1, "LS"), true},
        {"version 11", FlowHarness::fxFile(1, 1, "SL", "11"), true},
        {"header without count", "SL10", true},
        {"count 0", FlowHarness::fxFile(0, 0), true},
        {"count 2185", FlowHarness::fxFile(2185, 0), true},
        {"count -1", FlowHarness::fxFile(-1, 0), true},
        {"count 2184", FlowHarness::fxFile(2184, 2184), false},
        {"three declared, one present", FlowHarness::fxFile(3, 1), false},
    };
    for (const auto& c : cases) {
        // A failed check rewrites Sound.lab, so a shared harness would carry the setting 1 into
        // the next case.
        FlowHarness h;
        h.game.write("Menue.snd", c.bytes);
        h.type("\r");
        ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << c.name << "\n" << h.dump();
        EXPECT_EQ(h.audio.played.size(), c.wrongFormat ? 1u : 0u) << c.name;
        EXPECT_EQ(h.game.read("Data/Sound.lab"), c.wrongFormat ? "1\r\n" : "2\r\n") << c.name;
    }
}

TEST(FxCheck, RecordsCutShortAreZeroBytes) {
    FlowHarness h;
    // Bigscore.snd is the file to cut short, because it is checked after Menue.snd and its records
    // are the ones left in the table at the end.
    h.game.write("Bigscore.snd", FlowHarness::fxFile(3, 1));
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff);
    // The size follows the declared count, 3 + 1, and not the single record that is there.
    ASSERT_EQ(h.finalState->fxTable.size(), 4u);
    EXPECT_EQ(h.finalState->fxTable[1][0], 1);
    EXPECT_EQ(h.finalState->fxTable[2], launcher::FxRecord{});
    EXPECT_EQ(h.finalState->fxTable[3], launcher::FxRecord{});
}

TEST(FxCheck, AMissingSoundSettingFileEndsWithTheFatalReport) {
    FlowHarness h;
    std::filesystem::remove(h.game.path() / "Data/Sound.lab");
    // The empty sound file makes the check fail, and the switch to speaker sound then meets the
    // missing setting file.
    h.game.write("Menue.snd", "");
    h.type("\r");
    h.typeAt(5.0, "k");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    // The address differs from the one reported when the setting file is there but refuses the
    // write, so the two failures can be told apart.
    EXPECT_TRUE(h.showsRow("Datei nicht gefunden in Zeile 0 von Modul START    an Adresse 0006:0040")) << h.dump();
    EXPECT_EQ(h.textAt(11, 14, 26), "Schwerer Fehler beim Laden");
    EXPECT_FALSE(h.game.exists("MUENZE1.LAB"));
}

TEST(FxCheck, AFileThatCannotBeOpenedIsRetriedThreeTimesThenPassedOver) {
    FlowHarness h;
    std::filesystem::remove(h.game.path() / "Menue.snd");
    std::filesystem::create_directories(h.game.path() / "Menue.snd"); // opening it fails
    // With speaker sound already set, the failed tries have nothing to switch, and the run can be
    // judged by its tunes alone.
    h.game.write("Data/Sound.lab", "1\r\n");
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.audio.played.size(), 4u) << "the first failure and three retries";
    EXPECT_EQ(h.finalState->fxTable.size(), 3u) << "Bigscore.snd was checked after it";
}

} // namespace
