// The Windows build's varnok.exe under Wine in a pseudo-terminal: the title screen's cells and
// colours, the keys of the setup menu, a real drive letter (a folder mapped by the prefix's
// dosdevices), a drive that is not ready, the settings files byte for byte, the native game
// program started and the DOS one handed to a stand-in emulator with the drives as on Linux, and
// the console owner's wait. Skipped with the reason where Wine or the Windows build is missing.
#include "support/e2e_game.h"
#include "support/temp_dir.h"
#include "support/wine_prefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testing_support::ExitStatus;
using testing_support::Placed;
using testing_support::readFile;
using testing_support::settingsRecords;
using testing_support::TempDir;
using testing_support::TerminalSession;
using testing_support::VtermScreen;
using testing_support::windowsBuild;
using testing_support::WinePrefix;

constexpr const char* arrow = "\xE2\x86\x92"; // code page 437's character 26
constexpr const char* gameWaits = "Spiel zu Ende? Weiter mit Enter...";
const std::string readHelp = "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !";
// Wine's console runs one Windows program at a time, slower than a native start.
constexpr std::chrono::milliseconds underWine{30000};

// The scene: a copy of the example game as drive D: with `program` as its menue.exe, a fresh
// folder as drive E:, and the test's own Wine prefix.
struct WindowsScene {
    explicit WindowsScene(const fs::path& program) : wine(windowsBuild(), scratch.path() / "prefix") {
        fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", game, fs::copy_options::recursive);
        fs::copy_file(program, game / "menue.exe");
        fs::create_directories(e);
        wine.mapDrive('d', game);
        wine.mapDrive('e', e);
    }
    void writeSettings(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode) const {
        std::ofstream(game / "Data" / "data.lab", std::ios::binary | std::ios::trunc)
            << settingsRecords(launchFlag, tempDrive, mode);
    }
    std::string settings() const { return readFile(game / "Data", "data.lab").value_or(""); }
    testing_support::Program launcher(std::vector<std::string> args = {}) const {
        return wine.program(windowsBuild().varnok, std::move(args), game);
    }

    TempDir scratch;
    fs::path game = scratch.path() / "game";
    fs::path e = scratch.path() / "medium-e";
    WinePrefix wine;
};

testing::AssertionResult titleDrawn(TerminalSession& session, const std::string& drive) {
    return session.waitForScreen(
        [&](const VtermScreen& s) {
            return s.text(16, 25, 18 + static_cast<int>(drive.size())) == "aktives Laufwerk: " + drive &&
                   s.text(20, 10, static_cast<int>(readHelp.size())) == readHelp;
        },
        underWine, "the title screen on " + drive);
}

testing::AssertionResult arrowAt(TerminalSession& session, int row) {
    return session.waitForScreen(
        [row](const VtermScreen& s) {
            for (int r = 9; r <= 16; ++r) {
                if ((s.text(r, 27, 1) == arrow) != (r == row)) return false;
            }
            return true;
        },
        underWine, "the arrow at row " + std::to_string(row) + " only");
}

class WindowsLauncher : public testing::Test {
protected:
    void SetUp() override {
        if (const auto why = windowsBuildMissing(windowsBuild())) GTEST_SKIP() << *why;
    }
};

TEST_F(WindowsLauncher, ShowsTheTitleScreenInTheVgaColoursAsOnLinux) {
    WindowsScene scene(windowsBuild().nativeGame);
    TerminalSession session(scene.launcher());
    ASSERT_TRUE(titleDrawn(session, "C:\\"));
    expectLines(session.screen(), {
                                      {9, 35, "Varnok", 14, 0},
                                      {11, 25, "ESC   --> Setup starten", 15, 0},
                                      {13, 25, "Enter --> Spiel starten", 15, 0},
                                      {16, 25, "aktives Laufwerk: C:\\", 15, 0},
                                      {17, 25, "Bitte Taste drücken...", 15, 0},
                                      {23, 50, "Neuauflage 2026, Varnok-Team", 15, 0},
                                      {4, 10, readHelp, 15, 0},
                                      {20, 10, readHelp, 15, 0},
                                  });
    for (const int row : {1, 2, 3, 5, 6, 7, 8, 10, 12, 14, 15, 18, 19, 21, 22, 24, 25})
        EXPECT_EQ(session.rowText(row), "") << "row " << row << "\n" << session.screen().dump();
    EXPECT_FALSE(session.cursorVisible());
    EXPECT_EQ(scene.settings(), settingsRecords("0", "C:\\", "Auto"));
    EXPECT_FALSE(readFile(scene.wine.driveC(), "test.lab")) << "the probe of the real C: is gone";
}

TEST_F(WindowsLauncher, TheSetupMenuSavesARealDriveLetterAndTheNativeGameStartsWithTheFiles) {
    WindowsScene scene(windowsBuild().nativeGame);
    TerminalSession session(scene.launcher());
    ASSERT_TRUE(session.waitForText("ESC   --> Setup starten", underWine));
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: ", underWine));
    expectLine(session.screen(), {2, 34, "Setupmenü", 15, 0});
    EXPECT_TRUE(arrowAt(session, 9));
    session.pressKey(VTERM_KEY_UP);
    EXPECT_TRUE(arrowAt(session, 16)) << "Up on A: wraps to H:";
    session.pressKey(VTERM_KEY_DOWN);
    for (int i = 0; i < 4; ++i) session.pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(arrowAt(session, 13)) << "E:";
    session.sendKeys("2");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: Manuel", underWine));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Aktuelles Laufwerk E:\\", underWine));
    EXPECT_EQ(scene.settings(), settingsRecords("0", "E:\\", "Manuel"));
    EXPECT_FALSE(readFile(scene.e, "test.lab")) << "the probe's file is deleted again";

    ASSERT_TRUE(session.waitForText(gameWaits, underWine));
    EXPECT_TRUE(session.screen().contains("3: Manuel")) << session.screen().dump();
    EXPECT_TRUE(session.screen().contains("Verzeichnis: D:\\")) << "the game starts where DOS stood";
    EXPECT_EQ(scene.settings(), settingsRecords("1", "E:\\", "Manuel"));
    EXPECT_EQ(readFile(scene.e, "Data.lab"), "\"lev03-\"\r\n");
    EXPECT_EQ(readFile(scene.e, "Muenze20.lab"), testing_support::coinFileRecords());
    EXPECT_FALSE(readFile(scene.e, "Pfad.lab")) << "the directory capture's file is deleted";
    session.sendKeys("\r");
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(0)) << "the game's own status";
}

TEST_F(WindowsLauncher, ADriveWithoutItsMediumIsNotWritableAndTheMenuComesAgain) {
    WindowsScene scene(windowsBuild().nativeGame);
    scene.wine.mapDrive('a', scene.scratch.path() / "no-disk"); // a removable drive without its disk
    TerminalSession session(scene.launcher());
    ASSERT_TRUE(session.waitForText("ESC   --> Setup starten", underWine));
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: ", underWine));
    session.sendKeys("\r"); // Enter on A:
    ASSERT_TRUE(session.waitForText("Datenträger nicht beschreibbar!", underWine));
    expectLine(session.screen(), {12, 14, "Datenträger nicht beschreibbar!", 12, 0});
    session.sendKeys("2");
    ASSERT_TRUE(session.waitForText("Setupmenü", underWine));
    EXPECT_TRUE(arrowAt(session, 9)) << "the selection starts again at A:";
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText(gameWaits, underWine));
    EXPECT_EQ(scene.settings(), settingsRecords("1", "C:\\", "Manuel")) << "the temp drive unchanged";
    session.sendKeys("\r");
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(0));
}

TEST_F(WindowsLauncher, ATempDriveThatIsNotReadyBringsTheDrivePromptAndATypedLetterIsSaved) {
    WindowsScene scene(windowsBuild().nativeGame);
    scene.wine.mapDrive('a', scene.scratch.path() / "no-disk");
    scene.writeSettings("0", "A:\\", "Auto");
    TerminalSession session(scene.launcher());
    ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:", underWine));
    expectLines(session.screen(), {
                                      {11, 25, "Fehler!", 7, 0},
                                      {12, 20, "Eingestelltes Laufwerk ist nicht beschreibbar!", 7, 0},
                                      {14, 20, "!!! Nur den Buchstaben !!!!", 7, 0},
                                      {16, 20, "Aktuelles Laufwerk: A:\\", 7, 0},
                                  });
    EXPECT_TRUE(session.waitForScreen([](const VtermScreen& s) { return s.cursorVisible(); }, underWine,
                                      "the line editor's cursor"));
    session.sendKeys("E");
    ASSERT_TRUE(session.waitForScreen([](const VtermScreen& s) { return s.text(13, 71, 1) == "E"; }, underWine));
    session.sendKeys("\r");
    ASSERT_TRUE(titleDrawn(session, "E:\\"));
    EXPECT_EQ(scene.settings(), "0\r\n\"E:\\\"\r\n\"Auto\"\r\n") << "three records, as on Linux";
}

// Started where there is no game, varnok.exe says so in Windows' terms; as the only program of
// its console (a double click), its window waits for a key.
TEST_F(WindowsLauncher, WithoutAGameItNamesVarnokConfAndTheWindowWaitsForAKey) {
    WindowsScene scene(windowsBuild().nativeGame);
    const fs::path empty = scene.scratch.path() / "empty";
    fs::create_directories(empty);
    scene.wine.mapDrive('f', empty);
    TerminalSession session(scene.wine.program(windowsBuild().varnok, {}, empty));
    ASSERT_TRUE(session.waitForText("Press a key to close this window.", underWine)) << session.screen().dump();
    EXPECT_TRUE(session.screen().contains("varnok: there is no game in F:\\")) << session.screen().dump();
    EXPECT_TRUE(session.screen().contains("game = FOLDER")) << session.screen().dump();
    EXPECT_FALSE(session.hasExited());
    session.sendKeys(" ");
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(1)) << "it cannot run here";
}

TEST_F(WindowsLauncher, TheDosGameGoesToTheEmulatorWithTheDrivesAsOnLinuxAndItsStatusIsTheEnd) {
    WindowsScene scene(windowsBuild().dosGame);
    scene.writeSettings("0", "E:\\", "Auto");
    const fs::path record = scene.scratch.path() / "command-line.txt";
    auto windowsPath = [](const fs::path& host) {
        std::string path = "Z:" + host.string();
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    };
    auto program = scene.launcher();
    program.environment.push_back({"VARNOK_EMULATOR", windowsPath(windowsBuild().emulator)});
    program.environment.push_back({"VARNOK_EMULATOR_RECORD", windowsPath(record)});
    program.environment.push_back({"VARNOK_EMULATOR_STATUS", "7"});
    TerminalSession session(program);
    ASSERT_TRUE(titleDrawn(session, "E:\\"));
    session.sendKeys("\r");
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(7)) << session.screen().dump();
    std::ifstream in(record);
    const std::string recorded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Every real drive but the emulator's own Z:, the place, the program, the end.
    for (const char* line : {"MOUNT C \"C:\\\"\n", "MOUNT D \"D:\\\"\n", "MOUNT E \"E:\\\"\n", "\n-c\nD:\n",
                             "D:\\MENUE.EXE\n", "-c\nEXIT\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    EXPECT_EQ(recorded.find("MOUNT Z"), std::string::npos) << recorded;
    EXPECT_EQ(readFile(scene.e, "Muenze1.lab"), testing_support::coinFileRecords()) << "the files as on Linux";
}

// Ctrl+C reaches a Windows program through the console's handler: on the title screen it ends
// the launcher at once with the status of the Linux build.
TEST_F(WindowsLauncher, CtrlCOnTheTitleScreenEndsWith130) {
    WindowsScene scene(windowsBuild().nativeGame);
    TerminalSession session(scene.launcher());
    ASSERT_TRUE(titleDrawn(session, "C:\\"));
    session.sendKeys("\x03");
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(130)) << session.screen().dump();
}

// A game program that others may change is not run, as on Linux: the DACL that lets anyone
// write it (Wine's reading of a file anyone may write) makes it untrusted.
TEST_F(WindowsLauncher, ANativeGameProgramOthersMayWriteIsNotRun) {
    WindowsScene scene(windowsBuild().nativeGame);
    fs::permissions(scene.game / "menue.exe", fs::perms::all);
    scene.writeSettings("0", "E:\\", "Auto");
    TerminalSession session(scene.launcher());
    ASSERT_TRUE(titleDrawn(session, "E:\\"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("!Programmabbruch!", underWine)) << "the start sequence's notice, as on Linux";
    EXPECT_FALSE(session.screen().contains(gameWaits));
    // The notice's key counts only after the alarm tune.
    ASSERT_TRUE(testing_support::pressUntilExit(session, " "));
    EXPECT_TRUE(session.screen().contains("menue.exe is not run")) << session.screen().dump();
    const auto status = session.waitForExit(underWine);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->code, 0);
}

// The directory capture runs the real %COMSPEC%: a stand-in interpreter records what it is given
// (only "cd >" and the capture's file in quotes) and writes nothing, so the launcher writes the
// capture itself and the setup goes on as on Linux.
TEST_F(WindowsLauncher, TheDirectoryCaptureRunsComspecWithTheFileInQuotesAlone) {
    WindowsScene scene(windowsBuild().nativeGame);
    scene.writeSettings("0", "E:\\", "Auto");
    const fs::path record = scene.scratch.path() / "interpreter.txt";
    auto windowsPath = [](const fs::path& host) {
        std::string path = "Z:" + host.string();
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    };
    scene.wine.setMachineVariable("ComSpec", windowsPath(windowsBuild().emulator)); // Wine sets COMSPEC so
    auto program = scene.launcher();
    program.environment.push_back({"VARNOK_EMULATOR_RECORD", windowsPath(record)});
    program.environment.push_back({"VARNOK_EMULATOR_STATUS", "1"});
    TerminalSession session(program);
    ASSERT_TRUE(titleDrawn(session, "E:\\"));
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText("Start der Anwendungen: ", underWine)) << "the capture read back";
    std::ifstream in(record);
    const std::string recorded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(recorded.find("\n/d\n/v:off\n/c\ncd\n>\nE:\\PFAD.LAB\n"), std::string::npos) << recorded;
    EXPECT_FALSE(readFile(scene.e, "Pfad.lab")) << "read back and deleted";
    session.sendKeys("\x1b");
    ASSERT_TRUE(session.waitForText(gameWaits, underWine)) << "the game directory found again";
    session.sendKeys("\r");
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(0));
}

// --help speaks of Windows' drives and varnok.conf, not of links.
TEST_F(WindowsLauncher, HelpNamesTheRealDrivesAndTheSettingsFile) {
    WindowsScene scene(windowsBuild().nativeGame);
    TerminalSession session(scene.launcher({"--help"}));
    EXPECT_EQ(session.waitForExit(underWine), ExitStatus::exited(0));
    EXPECT_TRUE(session.screen().contains("A: to H: are the real drives of Windows.")) << session.screen().dump();
    EXPECT_FALSE(session.screen().contains("ln -s")) << session.screen().dump();
}

} // namespace
