// The real launcher's FX sound check in a terminal: the not-found, wrong-format and FX-failure
// notices over the "Bitte Warten..." screen, the switch of the sound setting from FX sound (2)
// to speaker sound (1), and the game program started after them.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::fxSoundFile;
using testing_support::Placed;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;

const Placed speakerLine{14, 24, "Sound wird auf Speaker-Sound gestellt!", 4, 0};

struct FxCase {
    const char* id;   // the test's name
    const char* name; // what the case shows, printed as its parameter
    std::function<void(const E2eGame&)> prepare;
    std::string soundSetting;      // Data/Sound.lab before
    std::vector<Placed> notice;    // the first notice, as it stands when it waits
    std::string soundSettingAfter; // Data/Sound.lab when the game starts
};

void PrintTo(const FxCase& c, std::ostream* out) { *out << c.name; }

const std::vector<Placed> notFound = {
    {11, 20, "! E R R O R !", 12, 0},
    {12, 14, "Datei Menue.snd nicht gefunden!", 4, 0},
    {13, 14, "FX-Sound kann nicht benutzt werden!", 4, 0},
};

std::vector<Placed> wrongFormat(const std::string& file) {
    return {
        {10, 20, "! E R R O R !", 12, 0},
        {11, 14, file + " hat ein falsches", 4, 0},
        {12, 14, "Dateiformat.", 4, 0},
        {13, 14, "FX-Sound kann nicht benutzt werden!", 4, 0},
    };
}

const std::vector<Placed> fxFailure = {
    {10, 20, "! E R R O R !", 12, 0},
    {11, 14, "Schwerer Fehler beim Laden", 4, 0},
    {12, 14, "der Sound-Fx Dateien. Bitte den", 4, 0},
    {13, 14, "Sound nicht auf Sound-FX stellen!", 4, 0},
};

std::vector<Placed> with(std::vector<Placed> lines, const Placed& more) {
    lines.push_back(more);
    return lines;
}

// Each case is a test of its own, so that CTest runs them side by side.
const FxCase fxCases[] = {
    {"MenueSndMissing", "Menue.snd missing: created empty, not found, sound 2 becomes 1",
     [](const E2eGame& g) { fs::remove(g.directory() / "Menue.snd"); }, "2\r\n", with(notFound, speakerLine), "1\r\n"},
    {"MagicInLowerCase", "magic in lower case, sound setting 1: no speaker line",
     [](const E2eGame& g) { g.write("Menue.snd", fxSoundFile(3, 3, "sl")); }, "1\r\n", wrongFormat("Menue.snd"),
     "1\r\n"},
    {"BigscoreVersion11", "version 11 in Bigscore.snd",
     [](const E2eGame& g) { g.write("Bigscore.snd", fxSoundFile(2, 2, "SL", "11")); }, "2\r\n",
     with(wrongFormat("Bigscore.snd"), speakerLine), "1\r\n"},
    {"TooManyRecords", "a record count of 2185: the table cannot take it",
     [](const E2eGame& g) { g.write("Menue.snd", fxSoundFile(2185, 1)); }, "2\r\n",
     with(wrongFormat("Menue.snd"), speakerLine), "1\r\n"},
    {"BothFilesBad", "both files bad: only the first notice switches the sound",
     [](const E2eGame& g) {
         g.write("Menue.snd", "");
         g.write("Bigscore.snd", "S");
     },
     "2\r\n", with(notFound, speakerLine), "1\r\n"},
    {"MenueSndIsADirectory", "Menue.snd cannot be opened (a directory): the FX-failure notice, retried",
     [](const E2eGame& g) {
         fs::remove(g.directory() / "Menue.snd");
         fs::create_directory(g.directory() / "MENUE.SND");
     },
     "2\r\n", with(fxFailure, speakerLine), "1\r\n"},
};

class FxNotice : public testing::TestWithParam<FxCase> {};

TEST_P(FxNotice, ShowsAndTheSpeakerFallbackSwitchesFxSoundOnce) {
    const FxCase& c = GetParam();
    E2eGame game{thisBuild()};
    c.prepare(game);
    game.write("Data/Sound.lab", c.soundSetting);
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    const Placed& last = c.notice.back();
    ASSERT_TRUE(session.waitForText(last.text));
    expectLines(session.screen(), c.notice);

    // A key ends each notice's wait; after the last one the game program starts.
    ASSERT_TRUE(testing_support::pressUntil(
        session, " ", [](const VtermScreen& s) { return s.contains("Spiel zu Ende?"); }, "the game program"));
    EXPECT_EQ(game.read("Data/Sound.lab"), c.soundSettingAfter);
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("1", "C:\\", "Auto"));
    EXPECT_EQ(testing_support::reportedProcessId(session.screen()), session.pid());
    session.sendKeys("\r");
    expectCleanEnd(session);
}

INSTANTIATE_TEST_SUITE_P(FxNotices, FxNotice, testing::ValuesIn(fxCases),
                         [](const auto& test) { return std::string(test.param.id); });

TEST(FxNotices, ANoticeWithoutTheSoundSettingFileEndsInTheFatalReport) {
    E2eGame game{thisBuild()};
    fs::remove(game.directory() / "Menue.snd");
    fs::remove(game.directory() / "Data/Sound.lab");
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen drücken"));
    // The FX-failure notice over the not-found notice, whose speaker fallback failed.
    expectLines(session.screen(), fxFailure);
    EXPECT_TRUE(session.screen().contains("Datei nicht gefunden in Zeile 0 von Modul START    an Adresse 0006:0040"))
        << session.screen().dump();
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    expectCleanEnd(session, testing_support::ExitStatus::exited(3));
    EXPECT_EQ(testing_support::readFile(game.directory(), "Menue.snd"), "") << "created empty by the check";
    EXPECT_FALSE(game.exists("Data/Sound.lab")) << "the sound setting file is not created";
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "C:\\", "Auto"));
}

} // namespace
