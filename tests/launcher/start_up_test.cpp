// Start-up: the settings reset, the end-marker probe and the cleanup after a game.
#include <gtest/gtest.h>

#include "support/flow_harness.h"

namespace {

using testing_support::FlowHarness;

// The settings file as a reset leaves it, compared byte for byte: five records, each ended by CR
// LF, numbers bare and strings in quotes. The leading 0 is the launch flag put back.
const char* const fiveRecords = "0\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n";

// Lays out what a finished game leaves behind. The default skipCoin of 0 matches no k, so all
// twenty coin files are written; 7 leaves a gap at Muenze7.lab.
void writeTempFiles(FlowHarness& h, const std::filesystem::path& where, int skipCoin = 0) {
    for (int k = 1; k <= 20; ++k) {
        if (k != skipCoin) h.game.write(where / ("Muenze" + std::to_string(k) + ".lab"), "0\r\n");
    }
    h.game.write(where / "Data.lab", "\"lev03-\"\r\n");
    // The end marker is empty: its presence alone, not its content, sends the launcher into the
    // cleanup.
    h.game.write(where / "ende.lab", "");
}

TEST(StartUp, WithoutEndMarkerResetsTheSettingsAndShowsTheTitleScreen) {
    FlowHarness h;
    // Starts with flag 1, so the 0 in fiveRecords can only come from a rewrite.
    h.writeSettings("1", "C:\\", "Auto");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    EXPECT_EQ(h.game.read("Data/data.lab"), fiveRecords);
    EXPECT_EQ(h.finalState->launchFlag, 1.0f) << "the flag read stays in memory";
    EXPECT_EQ(h.row(9), std::string(34, ' ') + "Varnok") << h.dump();
    EXPECT_EQ(h.row(16), std::string(24, ' ') + "aktives Laufwerk: C:\\") << "the main menu's title screen";
}

TEST(StartUp, AfterAGameDeletesTheTempFilesAndEndsAfterOneSecond) {
    FlowHarness h;
    writeTempFiles(h, ".");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_EQ(h.textAt(12, 20, 22), "Varnok wird beendet...");
    EXPECT_EQ(h.foreground(12, 20), 15);
    EXPECT_EQ(h.background(12, 20), 0);
    for (int k = 1; k <= 20; ++k) EXPECT_FALSE(h.game.exists("Muenze" + std::to_string(k) + ".lab"));
    EXPECT_FALSE(h.game.exists("Data.lab"));
    EXPECT_FALSE(h.game.exists("ende.lab"));
    // The settings file in the folder Data must survive, though the cleanup deletes the similarly
    // named Data.lab.
    EXPECT_TRUE(h.game.exists("Data/data.lab"));
    EXPECT_GE(h.elapsed(), 1.0);
    EXPECT_LT(h.elapsed(), 1.1);
    EXPECT_TRUE(h.terminal.released());
    EXPECT_TRUE(h.terminal.releasedForGood()) << "the end: no key can raise a signal now";
}

TEST(StartUp, CleanupOnAnotherDriveAcrossMidnightStillWaitsOneSecond) {
    FlowHarness h;
    // From 23:59:59.80 the second ends at 00:00:00.80. A wait for time of day 86399.8 + 1 =
    // 86400.8 would never end, since the count falls back to 0 at midnight.
    h.clock = testing_support::FakeClock({23, 59, 59, 80});
    const auto d = h.mapDrive('d');
    h.writeSettings("1", "D:\\", "Auto");
    writeTempFiles(h, d);
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_FALSE(std::filesystem::exists(d / "ende.lab"));
    EXPECT_GE(h.elapsed(), 1.0);
    EXPECT_LT(h.elapsed(), 1.1);
}

TEST(StartUp, AMissingCoinFileStopsTheCleanupAndTheMainMenuFollows) {
    FlowHarness h;
    // Coins are deleted in ascending order up to the first failure: 1 to 6 go, 8 to 20 stay, and
    // the marker stays too, because its turn comes after the coins.
    writeTempFiles(h, ".", 7);
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(h.game.exists("Muenze" + std::to_string(k) + ".lab")) << k;
    for (int k = 8; k <= 20; ++k) EXPECT_TRUE(h.game.exists("Muenze" + std::to_string(k) + ".lab")) << k;
    EXPECT_TRUE(h.game.exists("ende.lab"));
    EXPECT_EQ(h.textAt(11, 25, 23), "ESC   --> Setup starten") << h.dump();
}

TEST(StartUp, AnEmptyTempDriveMeansTheCurrentDirectory) {
    FlowHarness h;
    h.writeSettings("0", "", "Auto");
    writeTempFiles(h, ".");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_FALSE(h.game.exists("ende.lab"));
}

TEST(StartUp, SettingsCutShortLeadToTheTitleScreenWithTheValuesRead) {
    FlowHarness h;
    // Only two of the five records are there. Both values are kept, but the reset that normally
    // writes the flag back is skipped.
    h.game.write("Data/data.lab", "1\r\n\"D:\\\"\r\n");
    h.mapDrive('d');
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    EXPECT_EQ(h.finalState->tempDrive, "D:\\");
    EXPECT_EQ(h.finalState->launchFlag, 1.0f);
    EXPECT_EQ(h.row(16), std::string(24, ' ') + "aktives Laufwerk: D:\\") << h.dump();
    EXPECT_EQ(h.game.read("Data/data.lab"), "1\r\n\"D:\\\"\r\n") << "not rewritten";
}

TEST(StartUp, WithoutSettingsFileTheTitleShowsNoDrive) {
    FlowHarness h;
    // A missing file is not created by the reset, and row 16 ends right after its label.
    std::filesystem::remove(h.game.path() / "Data/data.lab");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    EXPECT_FALSE(h.game.exists("Data/data.lab"));
    EXPECT_EQ(h.row(16), std::string(24, ' ') + "aktives Laufwerk:") << h.dump();
    EXPECT_FALSE(h.game.exists("test.lab"));
}

} // namespace
