// The real launcher in a window that shrinks below 80x25 while it runs: one centred line names
// the size it needs, the flow's timed waits go on unseen while every key typed is dropped, and
// the window grown back shows the whole picture.
#include "support/e2e_game.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::E2eGame;
using testing_support::expectLine;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::TmuxSession;
using testing_support::VtermScreen;

TEST(WindowSize, ShrunkItNamesTheSizeNeededGrownBackItRedrawsAndKeysTypedUnseenAreDropped) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));

    // 60 columns by 24 rows: the notice is wider than the window, so it is broken between words,
    // each part centred, the block in the middle rows.
    session.resize(24, 60);
    ASSERT_TRUE(session.waitForText("smaller."));
    std::string shown; // the notice's rows, joined again
    for (int row = 1; row <= 24; ++row) {
        std::string text = session.rowText(row);
        text.erase(0, text.find_first_not_of(' '));
        if (text.empty()) continue;
        EXPECT_LE(text.size(), 60u) << row;
        if (!shown.empty()) shown += ' ';
        shown += text;
    }
    EXPECT_EQ(shown, "Varnok needs a terminal of at least 80 columns and 25 rows; this one has 60 columns "
                     "and 24 rows. Make the window larger or the font smaller.")
        << session.screen().dump();
    EXPECT_FALSE(session.screen().contains("Enter --> Spiel starten")) << "no picture behind the notice";
    EXPECT_FALSE(session.cursorVisible());

    // Esc and Enter while the picture is hidden act on nothing the player sees: they are dropped.
    session.sendKeys("\x1b");
    session.pump(std::chrono::milliseconds(300));
    session.sendKeys("\r");
    session.pump(std::chrono::milliseconds(300));
    EXPECT_FALSE(session.screen().contains("Start der Anwendungen:"));

    session.resize(25, 80);
    ASSERT_TRUE(session.waitForScreen(
        [](const VtermScreen& s) { return s.contains("Enter --> Spiel starten") && !s.contains("Varnok needs"); },
        testing_support::defaultTimeout, "the title screen in full"));
    session.pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(session.screen().contains("Enter --> Spiel starten")) << session.screen().dump();
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "C:\\", "Auto")) << "not started";

    // Seen again, the keys act.
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: Auto"));
    expectLine(session.screen(), {22, 20, "Start der Anwendungen: Auto", 15, 0});
}

// The timed waits go on behind the notice: the drive-failure notice's two seconds end by the
// clock, not by a key typed unseen, and the drive prompt comes.
TEST(WindowSize, TheTimedWaitsGoOnWhileKeysAreDropped) {
    E2eGame game{thisBuild()};
    game.writeSettings("0", "A:\\", "Auto"); // A: has no disk: the notice sleeps two seconds
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Fehler!"));
    session.resize(24, 80);
    ASSERT_TRUE(session.waitForText("24 rows"));
    session.sendKeys("d");
    session.resize(25, 80);
    ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    session.pump(std::chrono::milliseconds(200));
    EXPECT_FALSE(session.screen().contains("an: d")) << "the key typed unseen is not the prompt's";
    session.sendKeys("\x03");
}

// A window wider than the picture but too short (120x20), then tall enough (120x30): the notice
// stood in columns the picture never covers, and nothing of it is left beside or below the picture.
TEST(WindowSize, AWideShortWindowGrownLeavesNothingOfTheNoticeBesideThePicture) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
    E2eGame game{thisBuild()};
    TmuxSession tmux(game.program());
    ASSERT_TRUE(tmux.waitForText("Enter --> Spiel starten"));
    tmux.tmux({"resize-window", "-x", "120", "-y", "20"});
    ASSERT_TRUE(tmux.waitForText("Make the window larger"));
    bool pastColumn80 = false;
    for (const std::string& line : tmux.capture()) pastColumn80 = pastColumn80 || line.size() > 80;
    ASSERT_TRUE(pastColumn80) << "the notice is centred in the 120 columns";

    tmux.tmux({"resize-window", "-x", "120", "-y", "30"});
    ASSERT_TRUE(tmux.waitForText("Enter --> Spiel starten"));
    const auto lines = tmux.capture();
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::string& line = lines[row];
        EXPECT_TRUE(line.size() <= 80 || line.find_first_not_of(' ', 80) == std::string::npos)
            << "row " << row + 1 << ": " << line;
        EXPECT_EQ(line.find("needs a terminal"), std::string::npos) << "row " << row + 1 << ": " << line;
    }
}

} // namespace
