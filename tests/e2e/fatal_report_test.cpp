// The real launcher's fatal report in a terminal: a failure inside the drive prompt's rewrite of
// the settings file, the report line on the line below the cursor, the key prompt, exit code 0.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

namespace {

using testing_support::E2eGame;
using testing_support::TerminalSession;
using testing_support::thisBuild;

TEST(FatalReport, AFailingRewriteInTheDrivePromptIsReportedAndAKeyEndsTheLauncher) {
    E2eGame game{thisBuild()};
    const std::string settings = testing_support::settingsRecords("0", "A:\\", "Auto");
    game.write("Data/data.lab", settings);
    game.makeReadOnly("Data/data.lab");
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    session.sendKeys("c\r");
    ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen drücken"));

    // The entry's line end leaves the cursor on row 14; the report begins a line below, in the
    // colours as they stand, and one line lies between it and the key prompt.
    EXPECT_EQ(session.rowText(15), "Pfad-/Datei-Zugriffsfehler in Zeile 0 von Modul START    an Adresse 0002:0080")
        << session.screen().dump();
    expectLine(session.screen(), {15, 1, "Pfad-/Datei-Zugriffsfehler", 7, 0});
    EXPECT_EQ(session.rowText(17), "Beliebige Taste zum Fortsetzen drücken");
    EXPECT_FALSE(session.hasExited()) << "it waits for a key";
    EXPECT_TRUE(testing_support::pressUntilExit(session, "q"));
    expectCleanEnd(session, testing_support::ExitStatus::exited(3));
    EXPECT_EQ(game.read("Data/data.lab"), settings) << "the settings file as it was";
}

} // namespace
