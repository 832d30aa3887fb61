// A few of the real launcher's roads once more in tmux, a second real terminal: the title screen
// in the VGA colours, the start to the hand-off in the same process, the drive prompt and the
// setup menu driven by tmux's own key encoding, and Ctrl+C at a prompt.
#include "support/e2e_game.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::thisBuild;
using testing_support::TmuxSession;
using testing_support::VtermScreen;

constexpr const char* gameWaits = "Spiel zu Ende? Weiter mit Enter...";

class TmuxRoads : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
    }
    E2eGame game{thisBuild()};
};

TEST_F(TmuxRoads, TitleScreenThenTheGameInTheLaunchersProcess) {
    TmuxSession tmux(game.program());
    ASSERT_TRUE(tmux.waitForText("Neuauflage 2026, Varnok-Team"));
    expectLines(tmux.screen(), {
                                   {9, 35, "Varnok", 14, 0},
                                   {11, 25, "ESC   --> Setup starten", 15, 0},
                                   {13, 25, "Enter --> Spiel starten", 15, 0},
                                   {16, 25, "aktives Laufwerk: C:\\", 15, 0},
                                   {17, 25, "Bitte Taste drücken...", 15, 0},
                               });
    EXPECT_FALSE(tmux.screen().cursorVisible());
    const pid_t launcher = tmux.pid();

    tmux.sendKeyNames({"Enter"});
    ASSERT_TRUE(tmux.waitForText(gameWaits));
    EXPECT_EQ(testing_support::reportedProcessId(tmux.screen()), launcher);
    EXPECT_TRUE(tmux.screen().cursorVisible());
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("1", "C:\\", "Auto"));
    tmux.sendKeyNames({"Enter"});
    EXPECT_EQ(tmux.waitForExit(), ExitStatus::exited(0));
    EXPECT_TRUE(testing_support::findFile(game.directory(), "ende.lab"));
}

TEST_F(TmuxRoads, DrivePromptThenTheSetupMenuWithTmuxsCursorKeys) {
    game.writeSettings("0", "A:\\", "Auto");
    TmuxSession tmux(game.program());
    ASSERT_TRUE(tmux.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    tmux.sendKeys("C\r");
    ASSERT_TRUE(tmux.waitForText("aktives Laufwerk: C:\\"));
    EXPECT_EQ(game.read("Data/data.lab"), "0\r\n\"C:\\\"\r\n\"Auto\"\r\n");

    tmux.sendKeyNames({"Escape"});
    ASSERT_TRUE(tmux.waitForText("Setupmenü"));
    tmux.sendKeyNames({"Up"});
    ASSERT_TRUE(tmux.waitForScreen([](const VtermScreen& s) { return s.text(16, 27, 1) == "\xE2\x86\x92"; }))
        << "Up on A: wraps to H:";
    tmux.sendKeyNames({"Down", "Down", "Down"});
    ASSERT_TRUE(tmux.waitForScreen([](const VtermScreen& s) { return s.text(11, 27, 1) == "\xE2\x86\x92"; }));
    tmux.sendKeys("1");
    ASSERT_TRUE(tmux.waitForText("Start der Anwendungen: Naricht"));
    tmux.sendKeyNames({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Aktuelles Laufwerk C:\\"));
    ASSERT_TRUE(tmux.waitForText(gameWaits));
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("1", "C:\\", "Naricht"));
    tmux.sendKeyNames({"Enter"});
    EXPECT_EQ(tmux.waitForExit(), ExitStatus::exited(0));
}

TEST_F(TmuxRoads, CtrlCAtThePromptEndsWithTheKeyPrompt) {
    game.writeSettings("0", "A:\\", "Auto");
    TmuxSession tmux(game.program());
    ASSERT_TRUE(tmux.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    tmux.sendKeyNames({"C-c"});
    ASSERT_TRUE(tmux.waitForText("Beliebige Taste zum Fortsetzen drücken"));
    EXPECT_EQ(tmux.screen().text(13, 71, 10), "*Unterbroc");
    // The launcher empties the key queue before it waits: keys until it has ended.
    std::optional<ExitStatus> status;
    for (int i = 0; i < 50 && !status; ++i) {
        tmux.sendKeys(" ");
        status = tmux.waitForExit(std::chrono::milliseconds(200));
    }
    // Exit status 130; the shell in tmux reports it as 128 + SIGINT, which is what 130 means.
    EXPECT_EQ(status, ExitStatus::killedBy(SIGINT));
    // The cursor shown again is checked in the pseudo-terminal: tmux 3.3 sometimes hides the
    // cursor of a pane whose program has ended, whatever it sent last.
}

} // namespace
