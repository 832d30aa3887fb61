// `make demo` as the README tells a new player to try it: the launcher comes up on the title
// screen of a fresh copy of the example game, and Ctrl+C, the player's way out, ends the demo
// without an error of make's. The launcher and the stand-in of this build stand in for the
// player's build, which make is told not to rebuild.
#include <filesystem>
#include <fstream>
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

// `make demo-dos`, the route to the DOS stand-in game that needs only the player's build and the
// assembler: the stand-in is menue.exe in a fresh copy of the example game, and the launcher comes
// up on its title screen (Enter would hand it to the emulator).
TEST(MakeDemo, TheDosRoutePutsTheDosStandInInAFreshCopyOfTheExampleGame) {
    const testing_support::TempDir player;
    fs::copy_file(VARNOK_BINARY, player.path() / "varnok");
    fs::copy_file(fs::path(VARNOK_BUILD_DIR) / "menue-dos.exe", player.path() / "menue-dos.exe");

    TerminalSession session({.path = "/usr/bin/make",
                             .args = {"--no-print-directory", "-C", VARNOK_SOURCE_DIR, "-o", "build-player-dos",
                                      "BUILD_PLAYER=" + player.path().string(), "demo-dos"},
                             .environment = {{"HOME", player.path().string()},
                                             {"XDG_CONFIG_HOME", std::nullopt},
                                             {"XDG_STATE_HOME", std::nullopt}}});
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\x03");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exited(0));
    std::ifstream program(player.path() / "demo-dos/menue.exe", std::ios::binary);
    char header[2] = {};
    program.read(header, 2);
    EXPECT_EQ(std::string(header, 2), "MZ") << "the DOS stand-in is the game program";
    EXPECT_TRUE(fs::is_regular_file(player.path() / "demo-dos/Data/data.lab"));
}

} // namespace
