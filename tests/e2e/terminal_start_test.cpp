// How the real launcher meets the terminal it is started in: keys typed before it took the
// terminal, a window too small at the start, and the ends.
#include "support/e2e_game.h"
#include "support/shell_run.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;
using namespace std::chrono_literals;

// The launcher in a window of `rows` x `columns` from its start.
Program inAWindowOf(Program program, int rows, int columns) {
    const std::string launcher = program.path.string();
    program.path = "/bin/sh";
    program.args = {"-c", "stty rows " + std::to_string(rows) + " cols " + std::to_string(columns) + " && exec \"$0\"",
                    launcher};
    return program;
}

// The text shown in the top `rows` x `columns` of the screen, its lines joined by blanks.
std::string shownIn(const VtermScreen& screen, int rows, int columns) {
    std::string shown;
    for (int row = 1; row <= rows; ++row) {
        std::string text = screen.text(row, 1, columns);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) continue;
        if (!shown.empty()) shown += ' ';
        shown += text;
    }
    return shown;
}

// The launcher started only once `go` exists, as a shell starts it after the command line is
// typed: what the player types before that goes through the terminal's cooked mode.
Program startedOnceThere(Program program, const fs::path& go) {
    const std::string launcher = program.path.string();
    program.path = "/bin/sh";
    program.args = {"-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exec \"$1\"", go.string(), launcher};
    return program;
}

// `varnok` Enter Enter: the second Enter, made a line feed by the cooked terminal before the
// launcher took it, is the Enter of the title screen.
TEST(TypedAhead, AnEnterTypedBeforeTheLauncherTookTheTerminalIsEnter) {
    E2eGame game{thisBuild()};
    const testing_support::TempDir scratch;
    const fs::path go = scratch.path() / "go";
    TerminalSession session(startedOnceThere(game.program(), go));
    session.sendKeys("\r");
    testing_support::writeFile(go, "");
    ASSERT_TRUE(session.waitForText("Spiel zu Ende? Weiter mit Enter...")) << "the game started";
    session.sendKeys("\r");
    testing_support::expectCleanEnd(session);
}

struct SmallWindow {
    int rows;
    int columns;
};

// A window too small at the start: asked to grow, the notice naming its size, nothing of the game
// read or written, an Enter typed meanwhile dropped; grown, the title screen comes as usual.
TEST(SmallWindowAtTheStart, IsWaitedForAndTheStartGoesOnWhenItGrows) {
    for (const SmallWindow window : {SmallWindow{24, 80}, SmallWindow{25, 79}, SmallWindow{20, 60}}) {
        for (const bool german : {false, true}) {
            SCOPED_TRACE(std::to_string(window.columns) + "x" + std::to_string(window.rows) +
                         (german ? ", German" : ""));
            E2eGame game{thisBuild()};
            game.writeSettings("1", "C:\\", "Naricht"); // a start would write the launch flag 0
            const std::string settings = game.read("Data/data.lab");
            Program program = inAWindowOf(game.program(), window.rows, window.columns);
            if (german) program.environment.push_back({"LANGUAGE", "de"});
            TerminalSession session(program);
            const std::string size = std::to_string(window.columns) + (german ? " Spalten und " : " columns and ") +
                                     std::to_string(window.rows) + (german ? " Zeilen" : " rows");
            ASSERT_TRUE(session.waitForScreen(
                [&](const VtermScreen& s) {
                    return shownIn(s, window.rows, window.columns).find(size) != std::string::npos;
                },
                testing_support::defaultTimeout, "the size notice"));
            const std::string notice = shownIn(session.screen(), window.rows, window.columns);
            EXPECT_NE(notice.find(german ? "mindestens 80 Spalten und 25 Zeilen" : "at least 80 columns and 25 rows"),
                      std::string::npos)
                << notice;
            EXPECT_NE(session.received().find("\x1b[8;25;80t"), std::string::npos) << "the window is asked to grow";

            session.sendKeys("\r");
            session.pump(300ms);
            EXPECT_FALSE(session.hasExited());
            EXPECT_EQ(game.read("Data/data.lab"), settings) << "nothing read or written while it waits";

            session.resize(25, 80);
            ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
            session.pump(300ms);
            EXPECT_TRUE(session.screen().contains("Enter --> Spiel starten")) << "the Enter typed unseen was dropped";
            EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("0", "C:\\", "Naricht"));
            session.sendKeys("\x03");
            testing_support::expectCleanEnd(session, ExitStatus::exited(130));
        }
    }
}

TEST(SmallWindowAtTheStart, CtrlCWhileItWaitsEndsWith130AndNothingWritten) {
    E2eGame game{thisBuild()};
    game.writeSettings("1", "C:\\", "Naricht");
    const std::string settings = game.read("Data/data.lab");
    TerminalSession session(inAWindowOf(game.program(), 24, 80));
    ASSERT_TRUE(session.waitForText("24 rows"));
    session.sendKeys("\x03");
    testing_support::expectCleanEnd(session, ExitStatus::exited(130));
    EXPECT_EQ(game.read("Data/data.lab"), settings);
}

TEST(SmallWindowAtTheStart, WithoutATerminalItStillEndsAtOnceWith1) {
    E2eGame game{thisBuild()};
    const auto run = testing_support::runShell("cd " + testing_support::quoted(game.directory()) + " && setsid " +
                                               testing_support::quoted(game.program().path) + " </dev/null 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Varnok needs a terminal and there is none"), std::string::npos) << run.output;
}

// What a shell showed before the launcher: two lines, the cursor on the third row.
Program afterTwoLinesOfTheShell(Program program) {
    const std::string launcher = program.path.string();
    program.path = "/bin/sh";
    program.args = {"-c", "echo shell-line-one; echo shell-line-two; exec \"$0\"", launcher};
    return program;
}

struct End {
    const char* name;
    std::function<void(E2eGame&)> prepare;
    std::function<void(TerminalSession&)> bringAbout;
    ExitStatus status;
};

// The picture is drawn on the terminal's alternate screen (xterm-256color's smcup), left at every
// end: the shell's lines stand again as they were, the cursor below them, the launcher's picture
// gone; a varnok: line follows the shell's lines.
TEST(AlternateScreen, EveryEndGivesThePlayersScreenBack) {
    const auto title = [](TerminalSession& session) { ASSERT_TRUE(session.waitForText("Enter --> Spiel starten")); };
    const std::vector<End> ends = {
        {"the cleanup",
         [](E2eGame& game) {
             game.writeSettings("1", "D:\\", "Auto");
             testing_support::leaveTempFiles(game.mapDrive('d'));
         },
         [](TerminalSession&) {}, ExitStatus::exited(0)},
        {"Ctrl+C on the title screen", [](E2eGame&) {},
         [&](TerminalSession& session) {
             title(session);
             session.sendKeys("\x03");
         },
         ExitStatus::exited(130)},
        {"Ctrl+C at the drive prompt", [](E2eGame& game) { game.writeSettings("1", "A:\\", "Naricht"); },
         [](TerminalSession& session) {
             ASSERT_TRUE(session.waitForText("Laufwerksbuchstaben an:"));
             session.sendKeys("\x03");
             ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen"));
             EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
         },
         ExitStatus::exited(130)},
        {"a fatal notice", [](E2eGame& game) { fs::remove(game.directory() / "menue.exe"); },
         [&](TerminalSession& session) {
             title(session);
             session.sendKeys("\r");
             ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
             EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
         },
         ExitStatus::exited(2)},
        {"the fatal report",
         [](E2eGame& game) {
             game.writeSettings("0", "A:\\", "Auto");
             game.makeReadOnly("Data/data.lab");
         },
         [](TerminalSession& session) {
             ASSERT_TRUE(session.waitForText("Laufwerksbuchstaben an:"));
             session.sendKeys("c\r");
             ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen"));
             EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
         },
         ExitStatus::exited(3)},
        {"SIGTERM", [](E2eGame&) {},
         [&](TerminalSession& session) {
             title(session);
             session.sendSignal(SIGTERM);
         },
         ExitStatus::killedBy(SIGTERM)},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        E2eGame game{thisBuild()};
        end.prepare(game);
        TerminalSession session(afterTwoLinesOfTheShell(game.program()));
        end.bringAbout(session);
        testing_support::expectCleanEnd(session, end.status);
        EXPECT_EQ(session.rowText(1), "shell-line-one") << session.screen().dump();
        EXPECT_EQ(session.rowText(2), "shell-line-two");
        const std::string below = session.rowText(3);
        EXPECT_TRUE(below.empty() || below.starts_with("varnok: ")) << session.screen().dump();
        EXPECT_EQ(session.cursor().col, 1);
        EXPECT_GE(session.cursor().row, 3);
        for (const char* picture : {"Spiel starten", "Varnok wird beendet", "Programmabbruch", "Beliebige Taste"})
            EXPECT_FALSE(session.screen().contains(picture)) << picture << "\n" << session.screen().dump();
        const std::string& sent = session.received();
        EXPECT_NE(sent.find("\x1b[?1049h"), std::string::npos) << "the alternate screen entered";
        EXPECT_GT(sent.rfind("\x1b[?1049l"), sent.rfind("\x1b[?1049h")) << "and left";
    }
}

// Every cell of the window, as far as `rows` reach, stands in the PC's black: a background sent,
// not the terminal's own (white in a light theme).
bool allBlackBehind(const VtermScreen& screen, int rows) {
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= 80; ++column) {
            const auto cell = screen.cell(row, column);
            if (cell.bgDefault || cell.bg != testing_support::Rgb{0, 0, 0}) return false;
        }
    return true;
}

// The alternate screen is blanked in the PC's black when it is entered, where the terminal erases
// in the colours in force (xterm-256color's bce) and where it does not (xterm-kitty): the
// farewell, drawn on the screen as the launcher found it, and the size notice stand on black too.
TEST(AlternateScreen, IsThePcsBlackBehindTheFarewellAndTheSizeNotice) {
    for (const char* term : {"xterm-256color", "xterm-kitty"}) {
        SCOPED_TRACE(term);
        {
            E2eGame game{thisBuild()};
            game.writeSettings("1", "D:\\", "Auto");
            testing_support::leaveTempFiles(game.mapDrive('d'));
            TerminalSession session(game.program(std::string("truecolor"), term));
            EXPECT_TRUE(session.waitForScreen(
                [](const VtermScreen& s) { return s.contains("Varnok wird beendet...") && allBlackBehind(s, 25); },
                testing_support::defaultTimeout, "the farewell on black"));
            testing_support::expectCleanEnd(session);
        }
        {
            E2eGame game{thisBuild()};
            TerminalSession session(game.program(std::string("truecolor"), term));
            ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
            session.resize(24, 80);
            EXPECT_TRUE(session.waitForScreen(
                [](const VtermScreen& s) { return s.contains("24 rows") && allBlackBehind(s, 24); },
                testing_support::defaultTimeout, "the size notice on black"));
            session.sendKeys("\x03");
            EXPECT_EQ(session.waitForExit(), ExitStatus::exited(130));
        }
    }
}

// Before the hand-off the alternate screen is left: the game program in the terminal goes on
// below the shell's lines.
TEST(AlternateScreen, IsLeftBeforeTheHandOff) {
    E2eGame game{thisBuild()};
    TerminalSession session(afterTwoLinesOfTheShell(game.program()));
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Spiel zu Ende? Weiter mit Enter..."));
    EXPECT_EQ(session.rowText(1), "shell-line-one") << session.screen().dump();
    EXPECT_EQ(session.rowText(2), "shell-line-two");
    EXPECT_FALSE(session.screen().contains("Spiel starten")) << session.screen().dump();
    session.sendKeys("\r");
    testing_support::expectCleanEnd(session);
}

// No game here and no link: the end with a varnok: line, in a terminal of its own.
Program withoutAGame(const testing_support::TempDir& scratch) {
    return {.path = VARNOK_BINARY,
            .environment = {{"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
                            {"XDG_STATE_HOME", (scratch.path() / "state").string()}},
            .workingDirectory = scratch.path()};
}

// Started as the first program of its terminal (a desktop entry, x-terminal-emulator -e), the
// launcher leads the terminal's session and the window closes when it ends: its varnok: line
// stays with a prompt until a key, any key (Ctrl+C too), and the status is the end's own.
TEST(DesktopStart, TheLastLineStaysUntilAKeyAndTheStatusIsTheEndsOwn) {
    struct Case {
        const char* key;
        bool german;
        const char* prompt;
    };
    for (const Case c : {Case{"x", false, "Press a key to close this window."},
                         Case{"\x03", false, "Press a key to close this window."},
                         Case{"\r", true, "Drücken Sie eine Taste, um dieses Fenster zu schließen."}}) {
        SCOPED_TRACE(c.prompt);
        const testing_support::TempDir scratch;
        Program program = withoutAGame(scratch);
        if (c.german) program.environment.push_back({"LANGUAGE", "de"});
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText(c.prompt));
        EXPECT_TRUE(session.screen().contains("varnok: ")) << session.screen().dump();
        session.pump(300ms);
        EXPECT_FALSE(session.hasExited()) << "the window stays";
        session.sendKeys(c.key);
        EXPECT_EQ(session.waitForExit(), ExitStatus::exited(1));
        EXPECT_TRUE(session.termiosUnchanged());
    }
}

TEST(DesktopStart, AnEndOfTheFlowWaitsToo) {
    E2eGame game{thisBuild()};
    fs::remove(game.directory() / "menue.exe");
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("!Programmabbruch!"));
    ASSERT_TRUE(testing_support::pressUntil(
        session, " ", [](const VtermScreen& s) { return s.contains("Press a key to close this window."); },
        "the prompt to close the window"));
    session.pump(300ms);
    EXPECT_FALSE(session.hasExited()) << "the window stays";
    EXPECT_TRUE(session.screen().contains("varnok: menue.exe, the game program, is not in the game directory"));
    session.sendKeys(" ");
    testing_support::expectCleanEnd(session, ExitStatus::exited(2));
}

// Started from a shell, it never waits: the shell goes on at once with the end's status.
TEST(DesktopStart, FromAShellItNeverWaits) {
    const testing_support::TempDir scratch;
    Program program = withoutAGame(scratch);
    program.args = {"-c", "\"$0\"; echo shell-after=$?", program.path.string()};
    program.path = "/bin/sh";
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("shell-after=1"));
    EXPECT_FALSE(session.screen().contains("Press a key")) << session.screen().dump();
    EXPECT_EQ(session.waitForExit(), ExitStatus::exited(0));
}

// Over SSH the launcher may lead its session (`ssh -t host varnok`: the login's shell hands its
// place over), but no window closes: the environment says so, and the line stands in the
// player's own terminal without a wait. Nor where a shell of the terminal started the launcher in
// a session of its own. A window opened from an SSH session's desktop does close: it waits.
TEST(DesktopStart, NoWaitOverSshOrWhereTheShellStaysOnTheTerminal) {
    struct Case {
        const char* what;
        std::string script; // run by /bin/sh -c, the launcher as $0
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        bool waits;
        bool needsRoot; // setsid -c takes the shell's terminal for the launcher's session
    };
    const Case cases[] = {
        {"ssh -t: SSH_TTY names the launcher's terminal",
         "SSH_TTY=$(tty) exec \"$0\"",
         {{"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"}, {"SSH_CLIENT", "10.0.0.1 50000 22"}},
         false,
         false},
        {"a remote login that names no terminal", "exec \"$0\"", {{"SSH_CLIENT", "10.0.0.1 50000 22"}}, false, false},
        {"a shell started it in a session of its own", "setsid -c \"$0\"; echo shell-after=$?", {}, false, true},
        {"a window opened from an SSH session's desktop",
         "exec \"$0\"",
         {{"SSH_TTY", "/dev/pts/999"}, {"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] " << c.what << ": setsid -c needs root\n";
            continue;
        }
        const testing_support::TempDir scratch;
        Program program = withoutAGame(scratch);
        program.environment.insert(program.environment.end(), c.environment.begin(), c.environment.end());
        program.args = {"-c", c.script, program.path.string()};
        program.path = "/bin/sh";
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("varnok: "));
        if (c.waits) {
            ASSERT_TRUE(session.waitForText("Press a key to close this window."));
            session.pump(300ms);
            EXPECT_FALSE(session.hasExited()) << "the window stays";
            session.sendKeys(" ");
            EXPECT_EQ(session.waitForExit(), ExitStatus::exited(1));
            continue;
        }
        const auto status = session.waitForExit();
        EXPECT_FALSE(session.screen().contains("Press a key")) << session.screen().dump();
        EXPECT_EQ(status, c.needsRoot ? ExitStatus::exited(0) : ExitStatus::exited(1));
        if (c.needsRoot) {
            EXPECT_TRUE(session.screen().contains("shell-after=1")) << session.screen().dump();
        }
    }
}

// In tmux, whose panes keep an alternate screen of their own, a fatal notice's end: the shell's
// lines stand again with the varnok: line below them, and from a shell there is no wait for a
// key; a window too small at the start (tmux's window made 80x24) is waited for there too.
TEST(Tmux, TheShellsScreenComesBackAndNoEndWaitsForAKey) {
    if (!testing_support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    E2eGame game{thisBuild()};
    fs::remove(game.directory() / "menue.exe");
    testing_support::TmuxSession tmux(afterTwoLinesOfTheShell(game.program()));
    ASSERT_TRUE(tmux.waitForText("Enter --> Spiel starten"));
    tmux.sendKeyNames({"Enter"});
    ASSERT_TRUE(tmux.waitForText("!Programmabbruch!"));
    // A key until the notice's wait for it has begun.
    std::optional<ExitStatus> ended;
    for (int attempt = 0; attempt < 50 && !ended; ++attempt) {
        tmux.sendKeyNames({"Space"});
        ended = tmux.waitForExit(200ms);
    }
    EXPECT_EQ(ended, ExitStatus::exited(2));
    EXPECT_EQ(tmux.rowText(1), "shell-line-one");
    EXPECT_EQ(tmux.rowText(2), "shell-line-two");
    EXPECT_TRUE(tmux.rowText(3).starts_with("varnok: menue.exe, the game program")) << tmux.rowText(3);
    EXPECT_FALSE(tmux.screen().contains("Press a key")) << "a shell's child never waits";
    EXPECT_FALSE(tmux.screen().contains("Programmabbruch"));
}

TEST(Tmux, ASmallWindowAtTheStartIsWaitedFor) {
    if (!testing_support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    E2eGame game{thisBuild()};
    testing_support::TmuxSession tmux(inAWindowOf(game.program(), 24, 80));
    ASSERT_TRUE(tmux.waitForText("24 rows"));
    tmux.sendKeyNames({"Enter"});
    tmux.tmux({"resize-window", "-x", "80", "-y", "25"});
    // stty made the pane's terminal 24 rows; the window's own size is told again on a resize.
    tmux.tmux({"resize-window", "-x", "80", "-y", "24"});
    tmux.tmux({"resize-window", "-x", "80", "-y", "25"});
    ASSERT_TRUE(tmux.waitForText("Enter --> Spiel starten"));
    tmux.sendKeyNames({"C-c"});
    // The harness reads a status above 128 as the signal, as shells report it: 130 is "SIGINT".
    EXPECT_EQ(tmux.waitForExit(), ExitStatus::killedBy(SIGINT));
}

} // namespace
