// The whole circle with the real DOS game handed to DOSBox: the launcher writes its files on the
// temp drive D: (a drive link), the DOS stand-in game runs in the emulator on the same drives,
// checks them and leaves the end marker, the emulator ends; the next start cleans up.
// DOSBox runs headless (SDL's dummy video and audio drivers) with a private home directory, so
// that the player's own emulator settings are never touched.
#include "platform/emulator/emulator_lookup.h"
#include "platform/emulator/emulator_search.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TerminalSession;

const fs::path dosGame = fs::path(VARNOK_BUILD_DIR) / "menue-dos.exe";
const fs::path exampleGame = fs::path(VARNOK_SOURCE_DIR) / "examples" / "game";
constexpr std::chrono::seconds emulatorTimeout{60};

std::vector<std::string> coinFiles(const fs::path& drive) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drive)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("MUENZE") || name.starts_with("Muenze")) names.push_back(name);
    }
    return names;
}

class DosEmulatorCircle : public ::testing::Test {
protected:
    void SetUp() override {
        const char* searchPath = std::getenv("PATH");
        emulator_ = platform::findOnSearchPath(platform::dosboxProgram, searchPath ? searchPath : "");
        if (emulator_.empty()) GTEST_SKIP() << "DOSBox is not installed (Debian package dosbox)";
        ASSERT_TRUE(fs::exists(dosGame)) << dosGame << " is assembled with the project (nasm)";

        fs::create_directories(dir_.path() / "home");
        fs::create_directories(ram());
        fs::create_directories(dir_.path() / "config" / "varnok" / "dosdevices");
        fs::create_directory_symlink(ram(), dir_.path() / "config" / "varnok" / "dosdevices" / "d:");

        // Whether the emulator starts at all without a display and a sound device here.
        Program probeProgram = program(emulator_, {"-noautoexec", "-c", "EXIT"});
        probeProgram.workingDirectory = dir_.path();
        TerminalSession probe(probeProgram);
        const auto ended = probe.waitForExit(emulatorTimeout);
        if (ended != ExitStatus::exited(0))
            GTEST_SKIP() << "DOSBox does not start headless here (SDL dummy drivers); it printed:\n"
                         << probe.received();
    }

    fs::path game() const { return dir_.path() / "game"; }
    fs::path ram() const { return dir_.path() / "ram"; }

    // A program in the game directory with the headless emulator's environment.
    Program program(const fs::path& path, std::vector<std::string> args = {}) const {
        return {.path = path,
                .args = std::move(args),
                .environment = {{"HOME", (dir_.path() / "home").string()},
                                {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                {"SDL_VIDEODRIVER", "dummy"},
                                {"SDL_AUDIODRIVER", "dummy"}},
                .workingDirectory = game()};
    }

    // The example game directory with the DOS stand-in as its game program and D:\ as the temp
    // drive in the settings file.
    void makeGameDirectory() const {
        fs::copy(exampleGame, game(), fs::copy_options::recursive);
        fs::copy_file(dosGame, game() / "menue.exe");
        dir_.write("game/Data/data.lab", "0\r\n\"D:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
    }

    testing_support::TempDir dir_;
    fs::path emulator_;
};

TEST_F(DosEmulatorCircle, TheGameRunsInTheEmulatorOnTheSameDrivesAndTheNextStartCleansUp) {
    makeGameDirectory();
    {
        TerminalSession launcher(program(VARNOK_BINARY));
        ASSERT_TRUE(launcher.waitForText("Enter --> Spiel starten"));
        launcher.sendKeys("\r");
        const auto ended = launcher.waitForExit(emulatorTimeout);
        ASSERT_EQ(ended, ExitStatus::exited(0)) << launcher.received();
        // Written by the DOS program only after it found the settings file in C:\ (the game
        // directory, its current directory) and the coin file on D:.
        EXPECT_EQ(dir_.read("ram/ENDE.LAB"), "1\r\n") << launcher.received();
        EXPECT_TRUE(launcher.termiosUnchanged()); // given back before the emulator took over
    }
    EXPECT_EQ(coinFiles(ram()).size(), 20u);
    EXPECT_TRUE(dir_.exists("ram/DATA.LAB"));
    EXPECT_TRUE(dir_.read("game/Data/data.lab").starts_with("1\r\n\"D:\\\"\r\n"));

    TerminalSession again(program(VARNOK_BINARY));
    ASSERT_TRUE(again.waitForText("Varnok wird beendet..."));
    EXPECT_EQ(again.waitForExit(), ExitStatus::exited(0));
    EXPECT_TRUE(coinFiles(ram()).empty());
    EXPECT_FALSE(dir_.exists("ram/DATA.LAB"));
    EXPECT_FALSE(dir_.exists("ram/ENDE.LAB"));
    EXPECT_TRUE(again.termiosUnchanged());
}

// Without the emulator the hand-off fails like a missing game program, with the launcher whole:
// the temp-files notice is shown and the launcher ends after a key.
TEST_F(DosEmulatorCircle, WithoutTheEmulatorTheLauncherShowsTheTempFilesNotice) {
    makeGameDirectory();
    Program withoutEmulator = program(VARNOK_BINARY);
    withoutEmulator.environment.push_back({"PATH", "/nonexistent"});
    TerminalSession launcher(withoutEmulator);
    ASSERT_TRUE(launcher.waitForText("Enter --> Spiel starten"));
    launcher.sendKeys("\r");
    ASSERT_TRUE(launcher.waitForText("ist ein Fehler aufgetrehten."));
    // The notice takes only a key pressed after its alarm tune: press one until it ends.
    std::optional<ExitStatus> ended;
    for (int i = 0; i < 40 && !ended; ++i) {
        launcher.sendKeys(" ");
        ended = launcher.waitForExit(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(ended, ExitStatus::exited(2));
    EXPECT_FALSE(dir_.exists("ram/ENDE.LAB"));
    EXPECT_TRUE(launcher.termiosUnchanged());
}

} // namespace
