// The real launcher's start sequence in a terminal: the files for the game, the hand-off to the
// stand-in game program in the same process, the next start cleaning up after the game, and
// the two fatal notices (no 256 colours, temporary files that cannot be written).
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Placed;
using testing_support::readFile;
using testing_support::ScratchMount;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;

constexpr const char* gameWaits = "Spiel zu Ende? Weiter mit Enter...";

// The files a full start sequence leaves on the temp drive `drive`.
void expectFilesForTheGame(const fs::path& drive) {
    EXPECT_EQ(readFile(drive, "Data.lab"), "\"lev03-\"\r\n");
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(readFile(drive, testing_support::coinFileName(k)), testing_support::coinFileRecords()) << k;
}

TEST(StartSequence, HandsOffToTheGameInTheSameProcessAndTheNextStartCleansUp) {
    E2eGame game{thisBuild()};
    const fs::path d = game.mapDrive('d');
    game.writeSettings("0", "D:\\", "Naricht");
    {
        TerminalSession session(game.program());
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        ASSERT_TRUE(session.waitForText("Bitte Warten..."));
        expectLine(session.screen(), {13, 30, "Bitte Warten...", 15, 0});
        ASSERT_TRUE(session.waitForText(gameWaits));

        // The game program took the launcher's place: same process, terminal handed back.
        EXPECT_EQ(testing_support::reportedProcessId(session.screen()), session.pid()) << session.screen().dump();
        EXPECT_TRUE(session.termiosUnchanged()) << "the launcher gave the terminal back before the hand-off";
        EXPECT_TRUE(session.cursorVisible());
        for (const char* seen :
             {"1: 1", "2: D:\\", "3: Naricht", "4: Unbenannt", "5: 0", "Levelsatz (Data.lab): lev03-", "20 von 20"})
            EXPECT_TRUE(session.screen().contains(seen)) << seen << "\n" << session.screen().dump();
        expectFilesForTheGame(d);
        EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("1", "D:\\", "Naricht"));
        EXPECT_EQ(game.read("Data/Sound.lab"), "2\r\n") << "valid FX files leave the sound setting alone";

        session.sendKeys("\r");
        ASSERT_TRUE(session.waitForText("ende.lab geschrieben"));
        expectCleanEnd(session);
        ASSERT_TRUE(readFile(d, "ende.lab"));
    }

    // The next start finds the end marker, says goodbye and clears the temp drive.
    TerminalSession next(game.program());
    ASSERT_TRUE(next.waitForText("Varnok wird beendet..."));
    const auto shown = std::chrono::steady_clock::now();
    expectLine(next.screen(), {12, 20, "Varnok wird beendet...", 15, 0});
    expectCleanEnd(next);
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(900)) << "about one second";
    EXPECT_TRUE(fs::is_empty(d)) << "coin files, level record and end marker deleted";
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "D:\\", "Naricht"));
}

TEST(StartSequence, WithoutTheGraphicsModeTheNoticeEndsAfterAKey) {
    // Eight colours: terminfo's xterm, no COLORTERM. The notice comes in the ANSI colours:
    // PC red 4 is ANSI 1.
    for (const char* term : {"xterm", "vt100"}) {
        SCOPED_TRACE(term);
        E2eGame game{thisBuild()};
        TerminalSession session(game.program(std::nullopt, term));
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
        EXPECT_EQ(session.text(11, 30, 13), "! E R R O R !") << session.screen().dump();
        EXPECT_EQ(session.text(12, 14, 46), "Grafikmodus 13h konnte nicht gestartet werden!");
        EXPECT_EQ(session.text(13, 28, 17), "!Programmabbruch!");
        EXPECT_EQ(session.cell(11, 30).fgIndex, 1);
        EXPECT_EQ(session.cell(11, 30).bgIndex, 0);
        EXPECT_EQ(session.cell(12, 14).fgIndex, 0);
        EXPECT_EQ(session.cell(12, 14).bgIndex, 1);
        EXPECT_EQ(session.cell(13, 28).bgIndex, 1);
        EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
        expectCleanEnd(session, ExitStatus::exited(2));
        EXPECT_FALSE(session.screen().contains("Beliebige Taste")) << "no fatal report, no key prompt";
        EXPECT_FALSE(readFile(game.directory(), "Data.lab")) << "no level record";
        EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "C:\\", "Auto"));
    }
}

TEST(StartSequence, ALevelRecordThatCannotBeWrittenGivesTheGraphicsNotice) {
    // A full page already on the medium: the drive probe's empty file still fits, the level
    // record's data do not.
    E2eGame game{thisBuild()};
    const fs::path full = game.driveFolder("full");
    ScratchMount disk(full, "size=4k", false, [](const fs::path& root) {
        testing_support::writeFile(root / "FILLER", std::string(4096, 'x'));
    });
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    game.mapDrive('d', full);
    game.writeSettings("0", "D:\\", "Auto");
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
    expectLines(session.screen(), {
                                      {11, 30, "! E R R O R !", 4, 0},
                                      {12, 14, "Grafikmodus 13h konnte nicht gestartet werden!", 0, 4},
                                      {13, 28, "!Programmabbruch!", 0, 4},
                                  });
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    expectCleanEnd(session, ExitStatus::exited(2));
    EXPECT_FALSE(readFile(full, "Muenze1.lab"));
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "D:\\", "Auto"));
}

const std::vector<Placed> tempFilesNotice = {
    {10, 30, "! E R R O R !", 4, 0},
    {11, 14, "Beim erstellen der temporären Dateien", 10, 4},
    {12, 14, "ist ein Fehler aufgetrehten.", 10, 4},
    {13, 14, "Ändern sie das Laufwerk im Setupmenü!", 10, 4},
    {14, 28, "!Programmabbruch!", 10, 4},
};

void runToTheTempFilesNotice(TerminalSession& session) {
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
    expectLines(session.screen(), tempFilesNotice);
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    expectCleanEnd(session, ExitStatus::exited(2));
}

TEST(StartSequence, ATempDriveThatFillsUpGivesTheTempFilesNotice) {
    // One page: room for the drive probe (an empty file) and the level record, none for the
    // coin files, whose data reach the disk when they are closed.
    E2eGame game{thisBuild()};
    const fs::path full = game.driveFolder("full");
    ScratchMount disk(full, "size=4k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    game.mapDrive('d', full);
    game.writeSettings("0", "D:\\", "Auto");
    TerminalSession session(game.program());
    runToTheTempFilesNotice(session);
    EXPECT_EQ(readFile(full, "Data.lab"), "\"lev03-\"\r\n");
    EXPECT_NE(readFile(full, "Muenze1.lab"), testing_support::coinFileRecords());
    EXPECT_FALSE(readFile(full, "Muenze2.lab")) << "the coin files stop at the first failure";
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "D:\\", "Auto"))
        << "no launch flag 1 without the temporary files";
}

TEST(StartSequence, AMissingGameProgramGivesTheTempFilesNotice) {
    E2eGame game{thisBuild()};
    fs::remove(game.directory() / "menue.exe");
    TerminalSession session(game.program());
    runToTheTempFilesNotice(session);
    expectFilesForTheGame(game.directory());
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("1", "C:\\", "Auto"));
}

} // namespace
