// The real launcher in a window that shrinks below 80x25 while it runs: one centred line names
// the size it needs, the flow goes on unseen, and the window grown back shows the whole picture.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::E2eGame;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;

TEST(WindowSize, ShrunkItNamesTheSizeNeededGrownBackItRedrawsAndKeysWereNotLost) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));

    // 60 columns by 24 rows: the notice is wider than the window, so it is broken between words,
    // each part centred, the block in the middle rows.
    session.resize(24, 60);
    ASSERT_TRUE(session.waitForText("dieses hat 60 Spalten und 24 Zeilen."));
    EXPECT_EQ(session.rowText(12), "Varnok braucht ein Terminal mit mindestens 80 Spalten und 25") << session.screen().dump();
    EXPECT_EQ(session.rowText(13), "        Zeilen; dieses hat 60 Spalten und 24 Zeilen.");
    EXPECT_FALSE(session.screen().contains("Enter --> Spiel starten")) << "no picture behind the notice";
    EXPECT_FALSE(session.cursorVisible());

    // Esc while the picture is hidden opens the setup menu all the same.
    session.sendKeys("\x1b");
    session.pump(std::chrono::milliseconds(300));
    EXPECT_FALSE(session.screen().contains("Start der Anwendungen:"));

    session.resize(25, 80);
    ASSERT_TRUE(session.waitForScreen(
        [](const VtermScreen& s) {
            return s.contains("Start der Anwendungen: Auto") && s.contains("Verf\xC3\xBCgbare Laufwerke:") &&
                   !s.contains("Varnok braucht");
        },
        testing_support::defaultTimeout, "the setup menu in full"));
    expectLine(session.screen(), {22, 20, "Start der Anwendungen: Auto", 15, 0});
}

} // namespace
