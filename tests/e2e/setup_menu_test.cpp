// The real launcher's setup menu in a terminal: the menu, the arrow moved with the cursor keys,
// the start mode, a save with Enter, leaving with Esc, a drive that cannot be written, and the
// path prompt when the settings file cannot be written.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::Placed;
using testing_support::readFile;
using testing_support::settingsRecords;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;

constexpr const char* arrow = "\xE2\x86\x92"; // code page 437's character 26
// Printed by the game program, so seeing it proves the hand-off took place. It then waits for
// Enter, which is why each test ends with "\r" before expectCleanEnd.
constexpr const char* gameWaits = "Spiel zu Ende? Weiter mit Enter...";

// Waits for the title before it sends Esc, and for the menu before it returns, so no later key can
// arrive right behind the Esc and be read together with it. A failed ASSERT here leaves only this
// helper; the calling test runs on.
void openSetupMenu(TerminalSession& session) {
    ASSERT_TRUE(session.waitForText("ESC   --> Setup starten"));
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: "));
}

// Waits until the arrow stands at `row` and no other row of the list has one.
testing::AssertionResult arrowAt(TerminalSession& session, int row) {
    return session.waitForScreen(
        [row](const VtermScreen& s) {
            // Rows 9 to 16 hold A: to H:. The comparison fails in both directions: for row 12 it
            // rejects a screen with no arrow there yet, and one where the old arrow on row 9 is
            // not wiped.
            for (int r = 9; r <= 16; ++r) {
                if ((s.text(r, 27, 1) == arrow) != (r == row)) return false;
            }
            return true;
        },
        testing_support::defaultTimeout, "the arrow at row " + std::to_string(row) + " only");
}

testing::AssertionResult statusLine(TerminalSession& session, const std::string& mode) {
    // The two blanks belong to the check: "Manuel" drawn over "Naricht" without them would leave
    // the final "t" standing.
    const std::string line = "Start der Anwendungen: " + mode + "  ";
    // Columns 20 to 80 are 61 cells. rfind from position 0 makes this a prefix test, so what
    // follows the blanks does not matter.
    return session.waitForScreen([&](const VtermScreen& s) { return s.text(22, 20, 80 - 19).rfind(line, 0) == 0; },
                                 testing_support::defaultTimeout, "the status line for " + mode);
}

TEST(SetupMenu, ArrowAndModeChangeAndEnterSavesTheDriveThenTheGameStarts) {
    E2eGame game{thisBuild()};
    const fs::path d = game.mapDrive('d');
    TerminalSession session(game.program());
    openSetupMenu(session);
    std::vector<Placed> menu = {
        {2, 34, "Setupmenü", 15, 0},
        {5, 30, "Ablage der Temporären Dateien", 15, 0},
        {6, 30, "auf dem Laufwerk C:\\", 15, 0},
        {8, 20, "Verfügbare Laufwerke:", 15, 0},
        {9, 27, std::string(arrow) + "  A:\\", 15, 0},
        {22, 20, "Start der Anwendungen: Auto  ", 15, 0},
        {23, 20, "ändern mit der Taste 0, 1 oder 2", 15, 0},
    };
    // i = 1 puts B: on row 10 and i = 7 puts H: on row 16. Column 30 is where A: stands too,
    // behind the arrow in 27 and two blanks.
    for (int i = 1; i < 8; ++i) menu.push_back({9 + i, 30, std::string(1, static_cast<char>('A' + i)) + ":\\", 15, 0});
    expectLines(session.screen(), menu);
    EXPECT_TRUE(arrowAt(session, 9));
    EXPECT_FALSE(session.cursorVisible());

    // Up on A: wraps to H:, Down on H: back to A:, then three down to D:.
    session.pressKey(VTERM_KEY_UP);
    // Must be seen before Down is sent: row 9 is also where the arrow began, so the next check
    // alone would pass if neither key had worked.
    EXPECT_TRUE(arrowAt(session, 16));
    session.pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(arrowAt(session, 9));
    for (int i = 0; i < 3; ++i) session.pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(arrowAt(session, 12));

    session.sendKeys("1");
    EXPECT_TRUE(statusLine(session, "Naricht"));
    // Every poll redraws the arrow and the status line, and what has not changed is not sent.
    const auto before = session.bytesReceived();
    session.sendKeys("7"); // other digits change nothing
    // Keeps reading the terminal for 300 ms, so that output caused by the 7 would show up in the
    // count.
    session.pump(std::chrono::milliseconds(300));
    EXPECT_EQ(session.bytesReceived(), before) << session.screen().dump();
    session.sendKeys("2");
    EXPECT_TRUE(statusLine(session, "Manuel"));

    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Aktuelles Laufwerk D:\\"));
    // The clock starts when the test sees the line, a little after it was drawn, so 1800 ms leaves
    // room below the two seconds.
    const auto shown = std::chrono::steady_clock::now();
    expectLine(session.screen(), {12, 20, "Aktuelles Laufwerk D:\\", 15, 0});
    // Read while the drive line stands: the first field is still "0" and turns to "1" only with
    // the hand-off, checked below.
    EXPECT_EQ(game.read("Data/data.lab"), settingsRecords("0", "D:\\", "Manuel"));
    EXPECT_FALSE(readFile(d, "test.lab")) << "the probe's file is deleted again";
    EXPECT_FALSE(readFile(game.directory(), "Pfad.lab")) << "the directory capture's file is deleted";

    ASSERT_TRUE(session.waitForText(gameWaits));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(1800)) << "two seconds";
    // The same process id means that the game program replaced the launcher instead of running as
    // its child.
    EXPECT_EQ(testing_support::reportedProcessId(session.screen()), session.pid());
    EXPECT_TRUE(session.screen().contains("3: Manuel")) << session.screen().dump();
    EXPECT_EQ(game.read("Data/data.lab"), settingsRecords("1", "D:\\", "Manuel"));
    EXPECT_EQ(readFile(d, "Data.lab"), "\"lev03-\"\r\n");
    EXPECT_EQ(readFile(d, "Muenze20.lab"), testing_support::coinFileRecords());
    session.sendKeys("\r");
    expectCleanEnd(session);
}

TEST(SetupMenu, EscKeepsTheTempDriveAndTheStartSequenceSavesTheChosenMode) {
    E2eGame game{thisBuild()};
    const fs::path d = game.mapDrive('d');
    // Written before the session starts, with a drive and mode that differ from the menu's first
    // row and from the mode chosen later, so each can be told apart in the saved file.
    game.writeSettings("0", "D:\\", "Auto");
    TerminalSession session(game.program());
    openSetupMenu(session);
    EXPECT_TRUE(session.screen().contains("auf dem Laufwerk D:\\"));
    session.pressKey(VTERM_KEY_DOWN);
    // The arrow starts at A: although D: is stored, so one Down reaches B:. Esc must drop this
    // selection.
    EXPECT_TRUE(arrowAt(session, 10));
    session.sendKeys("2");
    EXPECT_TRUE(statusLine(session, "Manuel"));
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText(gameWaits));
    EXPECT_FALSE(session.screen().contains("Aktuelles Laufwerk")) << "no drive shown: nothing was saved";
    EXPECT_EQ(game.read("Data/data.lab"), settingsRecords("1", "D:\\", "Manuel"));
    EXPECT_EQ(readFile(d, "Data.lab"), "\"lev03-\"\r\n");
    EXPECT_FALSE(readFile(d, "Pfad.lab")) << "the directory capture on the temp drive is deleted";
    EXPECT_FALSE(readFile(game.directory(), "Data.lab")) << "nothing for the game on C:";
    session.sendKeys("\r");
    expectCleanEnd(session);
}

TEST(SetupMenu, ADriveThatCannotBeWrittenShowsTheNoticeAndTheMenuAgain) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    openSetupMenu(session);
    // Sent in one write, yet taken as two keys: the mode changes first, then Enter tries the
    // drive.
    session.sendKeys("1\r"); // Enter on A:, a floppy drive without a disk
    ASSERT_TRUE(session.waitForText("Datenträger nicht beschreibbar!"));
    expectLine(session.screen(), {12, 14, "Datenträger nicht beschreibbar!", 12, 0});
    EXPECT_EQ(session.rowText(2), "") << "the notice has the screen to itself";

    // A key cuts the five seconds short and stays queued: the redrawn menu takes it.
    const auto before = std::chrono::steady_clock::now();
    session.sendKeys("2");
    ASSERT_TRUE(session.waitForText("Setupmenü"));
    EXPECT_TRUE(statusLine(session, "Manuel"));
    // Less than four seconds shows that the key ended the notice, not its own five-second limit.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
    EXPECT_TRUE(arrowAt(session, 9)) << "the selection starts again at A:";
    EXPECT_TRUE(session.screen().contains("auf dem Laufwerk C:\\"));

    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText(gameWaits));
    EXPECT_EQ(game.read("Data/data.lab"), settingsRecords("1", "C:\\", "Manuel")) << "the temp drive unchanged";
    session.sendKeys("\r");
    expectCleanEnd(session);
}

TEST(SetupMenu, ASettingsFileThatCannotBeWrittenBringsThePathPromptUntilItCan) {
    E2eGame game{thisBuild()};
    game.makeReadOnly("Data/data.lab");
    TerminalSession session(game.program());
    openSetupMenu(session);
    session.pressKey(VTERM_KEY_DOWN);
    session.pressKey(VTERM_KEY_DOWN);
    // An ASSERT, because Enter on another row would test a different drive and not the settings
    // file.
    ASSERT_TRUE(arrowAt(session, 11));
    session.sendKeys("\r"); // C:, writable; the settings file is not
    ASSERT_TRUE(session.waitForText("Bitte Pfad den ganzen Pfad von Varnok angeben:"));
    EXPECT_TRUE(session.cursorVisible());

    // Once more while the file stays read-only: the prompt comes back.
    session.sendKeys("C:\\\r");
    ASSERT_TRUE(session.waitForScreen(
        [](const VtermScreen& s) {
            int prompts = 0;
            // Each match adds 1. The first prompt is still on the screen, so waiting for its text
            // alone would succeed at once; two rows prove that it was asked again.
            for (int r = 1; r <= 25; ++r) prompts += s.rowText(r).find("Bitte Pfad den ganzen") != std::string::npos;
            return prompts >= 2;
        },
        testing_support::defaultTimeout, "the second path prompt"));

    // Changed while the launcher waits at the prompt, so the same path now succeeds without a
    // restart.
    fs::permissions(game.directory() / "Data/data.lab", fs::perms::owner_write, fs::perm_options::add);
    session.sendKeys("C:\\\r");
    ASSERT_TRUE(session.waitForText("Aktuelles Laufwerk C:\\"));
    EXPECT_EQ(game.read("Data/data.lab"), settingsRecords("0", "C:\\", "Auto"));
    ASSERT_TRUE(session.waitForText(gameWaits));
    session.sendKeys("\r");
    expectCleanEnd(session);
}

} // namespace
