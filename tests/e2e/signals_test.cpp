// The launcher killed by SIGTERM, SIGHUP or SIGINT on each of its screens: it dies of that
// signal, leaves the terminal as it found it (modes, cursor shown) and leaves a settings file
// that a next start reads whole.
#include "support/temp_dir.h"
#include "support/vterm_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TempDir;
using testing_support::TerminalSession;

enum class Screen { title, setupMenu, drivePrompt, graphicsNotice };

const char* nameOf(Screen screen) {
    switch (screen) {
    case Screen::title: return "TitleScreen";
    case Screen::setupMenu: return "SetupMenu";
    case Screen::drivePrompt: return "DrivePrompt";
    case Screen::graphicsNotice: return "GraphicsNotice";
    }
    return "";
}

// The settings file as the start-up rewrites it: five records.
std::string settingsRecords(const std::string& tempDrive) {
    return "0\r\n\"" + tempDrive + "\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n";
}

class KilledOnAScreen : public testing::TestWithParam<std::tuple<int, Screen>> {
protected:
    KilledOnAScreen() {
        fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", game_.path(), fs::copy_options::recursive);
        fs::create_directories(config_.path() / "varnok" / "dosdevices");
    }

    Program launcher(std::optional<std::string> term = std::nullopt) const {
        return {.path = VARNOK_BINARY,
                .environment = {{"XDG_CONFIG_HOME", config_.path().string()}, {"SDL_AUDIODRIVER", "dummy"}},
                .term = term,
                .workingDirectory = game_.path()};
    }

    TempDir scratch_;
    TempDir game_{scratch_, "game"};
    TempDir config_{scratch_, "config"};
};

TEST_P(KilledOnAScreen, DiesOfTheSignalAndLeavesTerminalAndSettingsWhole) {
    const auto [sig, screen] = GetParam();
    // An unmapped A: is a floppy drive without a disk: the drive probe fails and the prompt comes.
    const std::string tempDrive = screen == Screen::drivePrompt ? "A:\\" : "C:\\";
    game_.write("Data/data.lab", settingsRecords(tempDrive));

    // A vt100 cannot show 256 colours: the start sequence fails its graphics proof.
    TerminalSession session(screen == Screen::graphicsNotice ? launcher("vt100") : launcher());
    switch (screen) {
    case Screen::title: ASSERT_TRUE(session.waitForText("Enter --> Spiel starten")); break;
    case Screen::setupMenu:
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\x1b");
        ASSERT_TRUE(session.waitForText("Start der Anwendungen:"));
        break;
    case Screen::drivePrompt:
        ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
        session.sendKeys("d"); // a letter half typed
        ASSERT_TRUE(session.waitForText("an: d"));
        break;
    case Screen::graphicsNotice:
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        ASSERT_TRUE(session.waitForText("Grafikmodus 13h konnte nicht gestartet werden!"));
        break;
    }

    session.sendSignal(sig);
    EXPECT_EQ(session.waitForExit(), ExitStatus::killedBy(sig)) << session.screen().dump();
    EXPECT_TRUE(session.termiosUnchanged());
    EXPECT_TRUE(session.cursorVisible()) << "the cursor is shown again";
    EXPECT_EQ(game_.read("Data/data.lab"), settingsRecords(tempDrive));
    EXPECT_EQ(game_.read("Data/Sound.lab"), "2\r\n");

    // A next start reads the settings whole: the title names drive C:, or the probe of the
    // A: they hold fails again.
    TerminalSession next(launcher());
    EXPECT_TRUE(next.waitForText(screen == Screen::drivePrompt ? "Fehler!" : "aktives Laufwerk: C:\\"));
}

INSTANTIATE_TEST_SUITE_P(EachSignalOnEachScreen, KilledOnAScreen,
                         testing::Combine(testing::Values(SIGTERM, SIGHUP, SIGINT),
                                          testing::Values(Screen::title, Screen::setupMenu, Screen::drivePrompt,
                                                          Screen::graphicsNotice)),
                         [](const testing::TestParamInfo<std::tuple<int, Screen>>& param) {
                             return std::string(sigabbrev_np(std::get<0>(param.param))) + "_" +
                                    nameOf(std::get<1>(param.param));
                         });

} // namespace
