// The real launcher's start-up when a game has ended: the farewell line, the temporary files
// deleted from the temp drive, the end after about a second; and a cleanup that stops at a
// missing coin file and leads to the title screen.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::coinFileName;
using testing_support::E2eGame;
using testing_support::leaveTempFiles;
using testing_support::TerminalSession;
using testing_support::thisBuild;

TEST(Cleanup, TheEndMarkerLeadsToTheFarewellAndEveryTemporaryFileGoes) {
    E2eGame game{thisBuild()};
    const fs::path d = game.mapDrive('d');
    game.writeSettings("1", "D:\\", "Manuel");
    leaveTempFiles(d);
    testing_support::writeFile(d / "OTHER.TXT", "kept");

    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Varnok wird beendet..."));
    const auto shown = std::chrono::steady_clock::now();
    expectLine(session.screen(), {12, 20, "Varnok wird beendet...", 15, 0});
    expectCleanEnd(session);
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(900)) << "about one second";
    EXPECT_FALSE(session.screen().contains("Varnok\n")) << "no title screen";

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(d)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"OTHER.TXT"});
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "D:\\", "Manuel"))
        << "the launch flag reset at start";
}

TEST(Cleanup, AMissingCoinFileStopsTheDeletionsAndTheTitleScreenFollows) {
    E2eGame game{thisBuild()};
    const fs::path d = game.mapDrive('d');
    game.writeSettings("0", "D:\\", "Auto");
    leaveTempFiles(d, 7);

    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("aktives Laufwerk: D:\\"));
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(testing_support::findFile(d, coinFileName(k))) << k;
    for (int k = 8; k <= 20; ++k) EXPECT_TRUE(testing_support::findFile(d, coinFileName(k))) << k;
    EXPECT_TRUE(testing_support::findFile(d, "ende.lab")) << "the next start finds the end marker again";
    EXPECT_TRUE(testing_support::findFile(d, "data.lab"));
}

} // namespace
