// The launcher in real terminal emulators, xterm, kitty and a VTE one, on a virtual X server, driven by real
// X key events: the title drawn, the setup menu saving D:\ and Manuel, the hand-off to the game,
// Esc then a key 10 ms later, Shift alone ending a timed notice, a window shrunk and grown
// back, and the terminal left sane after the launcher's end. Skipped only where the X server or
// the terminal cannot start at all.
#include "support/e2e_game.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/x11_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::E2eGame;
using testing_support::RealTerminal;
using testing_support::Screenshot;
using testing_support::TempDir;
using testing_support::thisBuild;
using testing_support::XServer;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The script the terminal runs: the terminal's modes noted, the launcher started twice (the game
// it hands over to leaves the end marker; the second start cleans up and ends by itself), the
// modes noted again, then the first line that is not empty read as a shell reads it.
struct Scene {
    E2eGame game{thisBuild()};
    TempDir out;
    fs::path d = game.mapDrive('d');

    std::string script() const {
        const std::string o = out.path().string();
        const std::string launcher = "env XDG_CONFIG_HOME='" + game.configHome().string() +
                                     "' SDL_AUDIODRIVER=dummy '" + thisBuild().binary.string() + "'";
        // Each note is written under another name and then renamed, so that a test that sees the
        // file never reads it half written.
        const auto note = [&](const std::string& command, const std::string& name) {
            return command + " > '" + o + "/." + name + "' && mv '" + o + "/." + name + "' '" + o + "/" + name + "'; ";
        };
        // IUTF8 set first: VTE sets it on its own a moment after the start.
        return note("echo \"$TERM\"", "term") + "stty iutf8; " + note("stty -g", "before") + launcher + "; " +
               note("echo $?", "first") + launcher + "; " + note("echo $?", "second") + note("stty -g", "after") +
               "while IFS= read -r line; do [ -n \"$line\" ] && { " + note("printf '%s' \"$line\"", "typed") +
               "break; }; done";
    }
    fs::path file(const std::string& name) const { return out.path() / name; }
};

// After the setup menu's Return: the settings saved with the launch flag of the hand-off, the
// game program handed the terminal (it waits for Enter, then leaves the end marker), the second
// start's cleanup and end, and a terminal that is as it was.
void expectHandOffCleanupAndSaneEnd(RealTerminal& term, const Scene& scene) {
    ASSERT_TRUE(testing_support::pollUntil(
        [&] { return scene.game.read("Data/data.lab") == testing_support::settingsRecords("1", "D:\\", "Manuel"); },
        20s))
        << "settings: " << scene.game.read("Data/data.lab");
    // Enter for the game program; again until it has read it (a key typed before it reads is not
    // yet a line for it).
    // The script notes the game program's end; the second start deletes the marker at once.
    const auto gameEnded = [&] { return fs::exists(scene.file("first")); };
    const bool ended = testing_support::pollUntil(
        [&] {
            if (gameEnded()) return true;
            term.keys({"Return"});
            return testing_support::pollUntil(gameEnded, 1s);
        },
        30s);
    ASSERT_TRUE(ended) << "the game program did not end";
    ASSERT_TRUE(testing_support::pollUntil([&] { return fs::exists(scene.file("after")); }, 20s))
        << "the second start did not end";
    EXPECT_EQ(slurp(scene.file("first")), "0\n") << "the game program's exit code";
    EXPECT_EQ(slurp(scene.file("second")), "0\n");
    EXPECT_FALSE(testing_support::readFile(scene.d, "ende.lab")) << "the cleanup deleted the end marker";
    EXPECT_FALSE(testing_support::readFile(scene.d, testing_support::coinFileName(1))) << "and the coin files";
    EXPECT_EQ(slurp(scene.file("after")), slurp(scene.file("before"))) << "the terminal's modes as found";
    // Plain keys make a line again (no keyboard protocol left pushed, echo and line mode back).
    term.type("ok");
    term.keys({"Return"});
    // The first line that is not empty (the game program's extra Enters are): nothing the terminal
    // answered to the launcher's questions is left for the shell.
    EXPECT_TRUE(testing_support::pollUntil([&] { return fs::exists(scene.file("typed")); }, 20s))
        << "the typed line never reached the shell";
    EXPECT_EQ(slurp(scene.file("typed")), "ok");
}

constexpr std::uint32_t black = 0x000000, white = 0xFFFFFF, yellow = 0xFFFF55;
// The PC's yellow among 256 colours (entry 227).
constexpr std::uint32_t yellowOf256 = 0xFFFF5F;

// The title screen: the yellow of "Varnok" on row 9 only (24-bit colour unless said), the white
// texts, the screen blanked in the PC's black.
bool titleShown(const Screenshot& s, std::uint32_t titleYellow = yellow) {
    return s.cellHas(9, 35, titleYellow) && s.cellHas(9, 40, titleYellow) && !s.cellHas(11, 25, titleYellow) &&
           s.cellHas(11, 25, white) && s.cellHas(13, 25, white) && s.cellHas(23, 50, white) && s.cellAll(1, 1, black) &&
           s.cellAll(25, 80, black);
}

// The setup menu: "Setupmenü" on row 2, the title gone.
bool setupShown(const Screenshot& s, std::uint32_t titleYellow = yellow) {
    return s.cellHas(2, 34, white) && s.cellHas(8, 20, white) && !s.cellHas(9, 35, titleYellow) &&
           !s.cellHas(4, 10, white);
}

// The road through the title and the setup menu in a terminal read back by its pixels.
void titleEscThenTwoAndTheGame(RealTerminal& term, const Scene& scene, std::uint32_t titleYellow = yellow) {
    ASSERT_TRUE(
        term.waitForPixels([&](const Screenshot& s) { return titleShown(s, titleYellow); }, "the title screen"));
    // A person typing: Esc, and the 2 of the start mode 10 ms later. A launcher kept from reading
    // for those 10 ms (a loaded machine) gets both in one read, which is Alt+2 and leaves the
    // title as it is: then once more. A launcher that joins them always never opens the menu.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        term.keys({"Escape", "2"}, 10);
        opened =
            term.waitForPixels([&](const Screenshot& s) { return setupShown(s, titleYellow); }, "the setup menu", 5s);
    }
    ASSERT_TRUE(opened) << "Esc then 2 never opened the setup menu";
    term.keys({"Down", "Down", "Down", "Return"});
    expectHandOffCleanupAndSaneEnd(term, scene);
}

TEST(RealTerminals, XtermWithItsOwnTermDrawsTheTitleKeepsEscThenAKeyAndStartsTheGame) {
    XServer x;
    if (!x.running()) GTEST_SKIP() << x.why();
    Scene scene;
    RealTerminal term(x, RealTerminal::Kind::xterm, scene.script(), scene.game.directory());
    if (!term.started()) GTEST_SKIP() << term.why();
    titleEscThenTwoAndTheGame(term, scene);
    EXPECT_EQ(slurp(scene.file("term")), "xterm\n") << "xterm's own TERM, terminfo's eight colours";
}

// xterm as it opens without options, 80x24, and ignoring the request to grow: the launcher
// waits behind the size notice, reading and writing nothing, until the player makes the window
// larger; then the title screen comes and the road goes on.
TEST(RealTerminals, XtermAtItsDefaultSizeWaitsUntilThePlayerMakesTheWindowLarger) {
    XServer x;
    if (!x.running()) GTEST_SKIP() << x.why();
    Scene scene;
    scene.game.writeSettings("0", "C:\\", "Naricht");
    const std::string settings = scene.game.read("Data/data.lab");
    RealTerminal term(x, RealTerminal::Kind::xterm, scene.script(), scene.game.directory(), {},
                      RealTerminal::Size::terminalsDefault);
    if (!term.started()) GTEST_SKIP() << term.why();
    ASSERT_TRUE(testing_support::pollUntil([&] { return fs::exists(scene.file("before")); }, 20s));
    EXPECT_FALSE(term.waitForPixels([](const Screenshot& s) { return titleShown(s); }, "no title yet", 1500ms));
    EXPECT_EQ(scene.game.read("Data/data.lab"), settings) << "nothing written while it waits";
    term.resizeWindowCells(80, 25);
    titleEscThenTwoAndTheGame(term, scene);
}

// urxvt with TERM=xterm (terminfo's eight colours) is asked; it ends its palette answer with an
// ESC alone right before the device attributes, which is no Esc key: the title stands in 256
// colours, and the road through the setup menu goes on.
TEST(RealTerminals, UrxvtWithTermXtermAnswersAndNoByteOfItIsAKey) {
    XServer x;
    if (!x.running()) GTEST_SKIP() << x.why();
    Scene scene;
    RealTerminal term(x, RealTerminal::Kind::urxvt, scene.script(), scene.game.directory());
    if (!term.started()) GTEST_SKIP() << term.why();
    ASSERT_TRUE(term.waitForPixels([](const Screenshot& s) { return titleShown(s, yellowOf256); },
                                   "the title screen in 256 colours"));
    EXPECT_FALSE(term.waitForPixels([](const Screenshot& s) { return setupShown(s, yellowOf256); },
                                    "no setup menu opened by itself", 1s));
    titleEscThenTwoAndTheGame(term, scene, yellowOf256);
    EXPECT_EQ(slurp(scene.file("term")), "xterm\n");
}

TEST(RealTerminals, VteTerminalDrawsTheTitleKeepsEscThenAKeyAndStartsTheGame) {
    XServer x;
    if (!x.running()) GTEST_SKIP() << x.why();
    Scene scene;
    RealTerminal term(x, RealTerminal::Kind::vte, scene.script(), scene.game.directory());
    if (!term.started()) GTEST_SKIP() << term.why();
    titleEscThenTwoAndTheGame(term, scene);
}

// kitty's screen as rows.
std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) rows.push_back(line);
    return rows;
}

bool showsAt(const std::string& screen, int row, int column, const std::string& text) {
    const auto rows = rowsOf(screen);
    return static_cast<int>(rows.size()) >= row && rows[row - 1].size() >= column - 1 + text.size() &&
           rows[row - 1].compare(column - 1, text.size(), text) == 0;
}

TEST(RealTerminals, KittyTitleResizeShiftEndsTheNoticeAndTheGameStarts) {
    XServer x;
    if (!x.running()) GTEST_SKIP() << x.why();
    Scene scene;
    RealTerminal term(x, RealTerminal::Kind::kitty, scene.script(), scene.game.directory());
    if (!term.started()) GTEST_SKIP() << term.why();

    const auto title = [](const std::string& s) {
        return showsAt(s, 9, 35, "Varnok") && showsAt(s, 13, 25, "Enter --> Spiel starten") &&
               s.find("needs a terminal") == std::string::npos;
    };
    ASSERT_TRUE(term.waitForScreenText(title, "the title screen"));

    term.resizeCells(60, 20);
    ASSERT_TRUE(term.waitForText("this one has 60 columns"));
    term.resizeCells(80, 25);
    ASSERT_TRUE(term.waitForScreenText(title, "the title screen drawn again"));

    term.keys({"Escape"});
    ASSERT_TRUE(term.waitForText("Verf\xC3\xBCgbare Laufwerke:"));
    // A: has no disk: the notice stands five seconds unless a key ends it; Shift alone does.
    term.keys({"Return"});
    const std::string notice = "Datentr\xC3\xA4ger nicht beschreibbar!";
    ASSERT_TRUE(term.waitForText(notice));
    term.keys({"Shift_L"});
    EXPECT_TRUE(term.waitForScreenText([&](const std::string& s) { return s.find(notice) == std::string::npos; },
                                       "the end of the notice well before its five seconds", 3500ms));
    ASSERT_TRUE(term.waitForText("Start der Anwendungen:"));

    term.keys({"Down", "Down", "Down", "2", "Return"});
    ASSERT_TRUE(term.waitForText("Weiter mit Enter")) << "the game program in the launcher's place";
    expectHandOffCleanupAndSaneEnd(term, scene);
}

TEST(RealTerminals, TmuxWithTermScreenNamesItselfAndTheGameStarts) {
    if (!testing_support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
    // terminfo's screen has eight colours; tmux answers the name question and shows 256.
    Scene scene;
    testing_support::TmuxSession tmux(scene.game.program(std::nullopt, "screen"));
    ASSERT_TRUE(tmux.waitForText("Enter --> Spiel starten"));
    tmux.sendKeyNames({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Spiel zu Ende? Weiter mit Enter...")) << "no graphics notice: the game started";
}

} // namespace
