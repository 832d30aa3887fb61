// The real launcher's title screen in a terminal, and the drive prompt that a temp drive which
// cannot be written brings: the cells, the colours, the settings file and the ends.
#include "support/e2e_game.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Placed;
using testing_support::ScratchMount;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;

const std::string readHelp = "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !";

std::vector<Placed> titleScreen(const std::string& drive) {
    return {
        {9, 35, "Varnok", 14, 0},
        {11, 25, "ESC   --> Setup starten", 15, 0},
        {13, 25, "Enter --> Spiel starten", 15, 0},
        {16, 25, "aktives Laufwerk: " + drive, 15, 0},
        {17, 25, "Bitte Taste drücken...", 15, 0},
        {23, 50, "Neuauflage 2026, Varnok-Team", 15, 0},
        {4, 10, readHelp, 15, 0},
        {20, 10, readHelp, 15, 0},
    };
}

// Waits until the title screen's last line, the second help line, is drawn.
testing::AssertionResult titleDrawn(TerminalSession& session, const std::string& drive) {
    return session.waitForScreen(
        [&](const VtermScreen& s) {
            return s.text(16, 25, 18 + static_cast<int>(drive.size())) == "aktives Laufwerk: " + drive &&
                   s.text(20, 10, static_cast<int>(readHelp.size())) == readHelp;
        },
        testing_support::defaultTimeout, "the title screen on " + drive);
}

TEST(TitleScreen, ShowsEveryTextInTheVgaColoursAndWaitsWithTheCursorHidden) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    ASSERT_TRUE(titleDrawn(session, "C:\\"));
    expectLines(session.screen(), titleScreen("C:\\"));
    for (const int row : {1, 2, 3, 5, 6, 7, 8, 10, 12, 14, 15, 18, 19, 21, 22, 24, 25})
        EXPECT_EQ(session.rowText(row), "") << "row " << row << "\n" << session.screen().dump();
    EXPECT_EQ(session.rowText(23).substr(0, 49), std::string(49, ' '));
    EXPECT_FALSE(session.cursorVisible());
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "C:\\", "Auto"));
    EXPECT_FALSE(testing_support::findFile(game.directory(), "test.lab")) << "the probe's file is gone";

    // Keys other than Esc and Enter change nothing; the screen sends nothing while it waits.
    const auto before = session.bytesReceived();
    session.sendKeys("x5 ");
    session.pressKey(VTERM_KEY_DOWN);
    session.pump(300ms);
    EXPECT_EQ(session.bytesReceived(), before) << session.screen().dump();

    // Ended from outside, the launcher leaves the terminal as it found it.
    session.sendSignal(SIGTERM);
    expectCleanEnd(session, ExitStatus::killedBy(SIGTERM));
}

TEST(TitleScreen, ColoursFallBackToThe256ColourPaletteWithoutTrueColour) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program(std::nullopt, "xterm-256color"));
    ASSERT_TRUE(session.waitForText("Neuauflage 2026"));
    // The nearest entries of the 256-colour cube: yellow 227, white 231, black 16.
    EXPECT_EQ(session.cell(9, 35).fgIndex, 227);
    EXPECT_EQ(session.cell(9, 35).bgIndex, 16);
    EXPECT_EQ(session.cell(11, 25).fgIndex, 231);
    EXPECT_EQ(session.cell(11, 25).bgIndex, 16);
}

// The prompt's road for one drive that cannot be written: "Fehler!", two seconds later the
// prompt, a typed C, the title screen on C:\ with the settings file of three records.
void expectDrivePromptRoad(E2eGame& game, const std::string& drive) {
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Fehler!"));
    const auto fehlerSeen = std::chrono::steady_clock::now();
    expectLine(session.screen(), {11, 25, "Fehler!", 7, 0});
    ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    EXPECT_GE(std::chrono::steady_clock::now() - fehlerSeen, 1800ms) << "the two-second sleep";
    expectLines(session.screen(), {
                                      {12, 20, "Eingestelltes Laufwerk ist nicht beschreibbar!", 7, 0},
                                      {13, 20, "bitte geben sie ein andren Laufwerksbuchstaben an: ", 7, 0},
                                      {14, 20, "!!! Nur den Buchstaben !!!!", 7, 0},
                                      {16, 20, "Aktuelles Laufwerk: " + drive, 7, 0},
                                  });
    EXPECT_TRUE(session.waitForScreen(
        [](const VtermScreen& s) {
            return s.cursorVisible() && s.cursor() == testing_support::Position{13, 71};
        },
        testing_support::defaultTimeout, "the line editor's cursor after the prompt"));

    session.sendKeys("C");
    ASSERT_TRUE(session.waitForScreen([](const VtermScreen& s) { return s.text(13, 71, 1) == "C"; }));
    session.sendKeys("\r");
    ASSERT_TRUE(titleDrawn(session, "C:\\"));
    expectLines(session.screen(), titleScreen("C:\\"));
    EXPECT_EQ(game.read("Data/data.lab"), "0\r\n\"C:\\\"\r\n\"Auto\"\r\n")
        << "three records: the launch flag as read, the typed drive, the start mode";
}

TEST(DrivePrompt, AnEmptyFloppyDriveBringsFehlerThePromptAndATypedLetterIsSaved) {
    E2eGame game{thisBuild()};
    game.writeSettings("0", "A:\\", "Auto"); // A: is not in the drive map: no disk in it
    expectDrivePromptRoad(game, "A:\\");
}

TEST(DrivePrompt, AWriteProtectedMediumBringsThePromptToo) {
    E2eGame game{thisBuild()};
    ScratchMount disk(game.driveFolder("floppy"), "size=64k", true);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    game.mapDrive('d', game.driveFolder("floppy"));
    game.writeSettings("0", "D:\\", "Auto");
    expectDrivePromptRoad(game, "D:\\");
}

TEST(DrivePrompt, CtrlCEndsTheLauncherWithUnterbrochenAndTheKeyPrompt) {
    E2eGame game{thisBuild()};
    game.writeSettings("1", "A:\\", "Naricht");
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    session.sendKeys("B\x03");
    ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen drücken"));
    // Written right after the entry, wrapping at column 80; the key prompt a line end later.
    EXPECT_EQ(session.text(13, 71, 10), "B*Unterbro") << session.screen().dump();
    EXPECT_EQ(session.text(14, 1, 6), "chen* ");
    EXPECT_EQ(session.rowText(15), "Beliebige Taste zum Fortsetzen drücken");
    EXPECT_FALSE(session.hasExited());
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    expectCleanEnd(session, ExitStatus::exited(130));
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "A:\\", "Naricht"))
        << "only the start-up's rewrite happened";
}

} // namespace
