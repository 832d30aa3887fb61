// `make demo` as the README tells a new player to try it: the launcher comes up on the title
// screen of a fresh copy of the example game, and Ctrl+C, the player's way out, ends the demo
// without an error of make's. The launcher and the stand-in of this build stand in for the
// player's build, which make is told not to rebuild.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExitStatus;
using testing_support::TerminalSession;

TEST(MakeDemo, CtrlCOnTheTitleScreenEndsTheDemoWithoutAnErrorOfMakes) {
    const testing_support::TempDir player;
    fs::copy_file(VARNOK_BINARY, player.path() / "varnok");
    fs::copy_file(fs::path(VARNOK_BUILD_DIR) / "menue", player.path() / "menue");

    TerminalSession session({.path = "/usr/bin/make",
                             .args = {"--no-print-directory", "-C", VARNOK_SOURCE_DIR, "-o", "build-player",
                                      "BUILD_PLAYER=" + player.path().string(), "demo"},
                             // A home of its own: no drive map or game link of the machine's.
                             .environment = {{"HOME", player.path().string()},
                                             {"XDG_CONFIG_HOME", std::nullopt},
                                             {"XDG_STATE_HOME", std::nullopt}}});
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\x03");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exited(0));
    EXPECT_EQ(session.received().find("Error"), std::string::npos) << session.received();
    EXPECT_TRUE(fs::is_regular_file(player.path() / "demo-game/menue.exe"));
}

} // namespace
