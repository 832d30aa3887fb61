// What the real launcher tells the player beside the game's screens: after a start abandoned or
// a fatal report, the host's cause and its fix on standard error, in English or German as the
// locale says; where it finds the game; how it hands a DOS program to DOSBox.
#include "support/e2e_game.h"
#include "support/listening_socket.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::ScratchMount;
using testing_support::TempDir;
using testing_support::TerminalSession;
using testing_support::thisBuild;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The languages a player may ask for. C.UTF-8 is the sessions' own locale: under it gettext
// takes LANGUAGE; LANG alone needs the locale generated (tools/deps.sh does).
const Environment english = {};
const Environment germanByLanguage = {{"LANGUAGE", "de"}};
// LC_ALL outranks LANG wherever it is set, so it has to go before LANG can choose the language.
const Environment germanByLang = {{"LC_ALL", std::nullopt}, {"LANG", "de_DE.UTF-8"}};

// Asks the C library by trying: setlocale returns null for a locale that is not generated and then
// changes nothing. The locale in force before is put back, so the answer has no effect on this
// process.
bool germanLocaleGenerated() {
    // A copy, since the next setlocale call may overwrite the string that the returned pointer
    // leads to.
    const std::string before = std::setlocale(LC_MESSAGES, nullptr);
    const bool there = std::setlocale(LC_MESSAGES, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_MESSAGES, before.c_str());
    return there;
}

// A file that readFile gives no value for reads as an empty string, so a caller cannot tell it
// from an empty file. The tests compare with text that is not empty, which fails for both.
std::string readAll(const fs::path& path) {
    return testing_support::readFile(path.parent_path(), path.filename().string()).value_or("");
}

// A DOS program's file as the game program: "MZ" and the rest of a header.
void makeDosGame(const E2eGame& game) {
    // The old entry goes first, so that the write makes a new file and cannot reach another one
    // through a link at this name.
    fs::remove(game.directory() / "menue.exe");
    game.write("menue.exe", "MZ" + std::string(62, '\x01'));
}

// A stand-in for DOSBox (or the emulator `name`) in `bin`: records its arguments beside itself,
// writes a banner and a sound error as DOSBox does, and ends with status 7.
void writeStandInEmulator(const fs::path& bin, const std::string& name = "dosbox") {
    // Each argument goes on a line of its own, so a test can look for neighbours with a line break
    // between them. "$0" holds the path under which the script was found, hence the record lands
    // in `bin` whatever the current directory is. Status 7 differs from the 1, 2 and 3 that the
    // launcher itself ends with in these tests, so it can only be the emulator's.
    testing_support::writeFile(bin / name, "#!/bin/sh\n"
                                           "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                                           "echo 'DOSBox version 0.74-3'\n"
                                           "echo 'ALSA lib: cannot open the audio device' >&2\n"
                                           "exit 7\n");
    // Without the right to execute, a search along PATH would pass the script over.
    fs::permissions(bin / name, fs::perms::owner_all);
}

// A display server's socket that answers, in `folder`: the value of DISPLAY that names it.
std::string answeringDisplay(const fs::path& folder, std::optional<testing_support::ListeningSocket>& server) {
    // The socket is handed to the caller through `server`, because it has to go on answering after
    // this function returns: the caller keeps it until the launcher has run.
    server.emplace(testing_support::ListeningSocket::atPath(folder / "X0"));
    return (folder / "X0").string();
}

// One way for a start to fail, with what the player must then be told. runToTheEnd uses `prepare`,
// `throughDrivePrompt` and `status`; the two texts are compared by the tests that call it.
struct CauseCase {
    const char* name;
    // Runs before the launcher is started, so it may change both the game's files and the way the
    // program is called. The scratch folder lasts until runToTheEnd returns.
    std::function<void(E2eGame&, Program&, const fs::path& scratch)> prepare;
    // Where the road ends: the drive prompt's entry leads to the fatal report.
    bool throughDrivePrompt;
    // The launcher's exit status: 3 in the table's cases of the read-only settings file and the
    // empty sound setting, 2 in its other cases.
    int status;
    // A function, because several messages name the game directory, which is known only once the
    // case's game exists. The result is a part of the message to search for, not the whole of it.
    std::function<std::string(const E2eGame&)> english;
    const char* german;
};

// The table of causes. An expected text that ends in a line break also fixes how the message ends:
// nothing may follow the advice. The others stop early or start late where the rest is not
// compared.
std::vector<CauseCase> causeCases() {
    return {
        {"no game program",
         [](E2eGame& game, Program&, const fs::path&) { fs::remove(game.directory() / "menue.exe"); }, false, 2,
         [](const E2eGame& game) {
             return "varnok: menue.exe, the game program, is not in the game directory (" + game.directory().string() +
                    "). Copy the whole game there.";
         },
         "menue.exe, das Spielprogramm, fehlt im Spielverzeichnis"},
        {"no DOSBox",
         [](E2eGame& game, Program& program, const fs::path&) {
             makeDosGame(game);
             // Hides an emulator installed on the machine, which would otherwise be found and make
             // this case depend on where it runs.
             program.environment.push_back({"PATH", "/nonexistent"});
             // The emulator is looked for only where it could open its window.
             program.environment.push_back({"DISPLAY", ":99"});
         },
         false, 2,
         [](const E2eGame&) {
             return std::string("is a DOS program, and DOSBox is needed to run it (DOSBox Staging, DOSBox-X or "
                                "DOSBox). Install Debian's package dosbox");
         },
         "ist ein DOS-Programm, und DOSBox wird gebraucht"},
        {"no display",
         [](E2eGame& game, Program& program, const fs::path& scratch) {
             makeDosGame(game);
             // The emulator is there to be found, so the display is the one thing lacking. The
             // system folders stay in PATH because the script itself calls dirname.
             writeStandInEmulator(scratch);
             program.environment.push_back({"PATH", scratch.string() + ":/usr/bin:/bin"});
         },
         false, 2,
         [](const E2eGame&) {
             return std::string("varnok: DOSBox needs a graphical session for the game's window, and neither "
                                "DISPLAY nor WAYLAND_DISPLAY is set.");
         },
         "DOSBox braucht für das Fenster des Spiels eine grafische Sitzung"},
        {"a display that does not answer",
         [](E2eGame& game, Program& program, const fs::path& scratch) {
             makeDosGame(game);
             writeStandInEmulator(scratch);
             program.environment.push_back({"PATH", scratch.string() + ":/usr/bin:/bin"});
             // Nothing is ever created at X9, so the variable is set but no server answers there.
             // That parts this case from the one before it, where the variable is not set at all.
             program.environment.push_back({"DISPLAY", (scratch / "X9").string()});
         },
         false, 2,
         [](const E2eGame&) {
             // The text stops at the equals sign, since the value after it is a path in a scratch
             // folder that changes with each run.
             return std::string("varnok: DOSBox cannot open the game's window: no display that it can use answers "
                                "(DISPLAY=");
         },
         "DOSBox kann das Fenster des Spiels nicht öffnen"},
        {"eight colours",
         [](E2eGame&, Program& program, const fs::path&) {
             program.term = "xterm";
             // COLORTERM has to go as well: set to truecolor it is the very remedy the message
             // names, and the start would not fail.
             program.colorTerm.reset();
         },
         false, 2,
         [](const E2eGame&) {
             return std::string(
                 "varnok: the terminal shows fewer than 256 colours (TERM=xterm). Set COLORTERM=truecolor");
         },
         "das Terminal zeigt weniger als 256 Farben (TERM=xterm)"},
        {"screen's few colours",
         [](E2eGame&, Program& program, const fs::path&) {
             program.term = "screen";
             program.colorTerm.reset();
         },
         false, 2, [](const E2eGame&) { return std::string("or use a 256-colour terminal (TERM=screen-256color).\n"); },
         "Terminal mit 256 Farben (TERM=screen-256color)"},
        {"control bytes in TERM",
         [](E2eGame&, Program& program, const fs::path&) {
             // ESC ] 2 ; text BEL is the sequence that sets a terminal's window title. The message
             // has to show both control bytes as four printable characters each, \x1B and \x07, so
             // that printing the value does not carry the sequence out.
             program.term = "xterm\x1b]2;owned\x07";
             program.colorTerm.reset();
         },
         false, 2, [](const E2eGame&) { return std::string("(TERM=xterm\\x1B]2;owned\\x07)"); },
         "(TERM=xterm\\x1B]2;owned\\x07)"},
        {"read-only settings file",
         [](E2eGame& game, Program&, const fs::path&) {
             // With A: as the drive in the settings the launcher comes to its drive prompt. The
             // entry typed there makes it save the settings, and only then does the
             // write-protected file matter, which is why this case takes the road through the
             // prompt.
             game.writeSettings("0", "A:\\", "Auto");
             game.makeReadOnly("Data/data.lab");
         },
         true, 3,
         [](const E2eGame& game) {
             const fs::path file = game.directory() / "Data/data.lab";
             // The advice repeats both paths in single quotes, so the chmod command can be pasted
             // into a shell even when a folder's name holds blanks.
             return "varnok: " + file.string() +
                    ": Permission denied. Give your user the right to write the file and its folder (chmod u+w '" +
                    file.string() + "' '" + file.parent_path().string() + "').\n";
         },
         "Geben Sie Ihrem Benutzer das Recht, die Datei und ihren Ordner zu schreiben"},
        {"no Data folder", [](E2eGame& game, Program&, const fs::path&) { fs::remove_all(game.directory() / "Data"); },
         false, 2,
         [](const E2eGame& game) {
             return "varnok: the game directory " + game.directory().string() +
                    " has no Data folder, where the game keeps its settings. Copy the game's files again, complete.\n";
         },
         "fehlt der Ordner Data"},
        {"empty sound setting",
         [](E2eGame& game, Program&, const fs::path&) {
             fs::remove(game.directory() / "Menue.snd");
             // The file exists but holds no bytes, so the message must speak of an empty or
             // damaged setting and not of a missing file.
             game.write("Data/Sound.lab", "");
         },
         false, 3,
         [](const E2eGame& game) {
             return "varnok: " + (game.directory() / "Data/Sound.lab").string() +
                    ", the sound setting, is empty or damaged.";
         },
         "die Sound-Einstellung, ist leer oder beschädigt"},
    };
}

// Runs the launcher to the end of the case's road; its standard error's text.
std::string runToTheEnd(const CauseCase& c, const Environment& language, E2eGame& game) {
    // Declared before the session, so it is destroyed after it: the launcher's standard error has
    // its file for as long as the launcher runs.
    const TempDir scratch;
    Program program = game.program();
    // The preparation and the language must be in place before the session is made, since making
    // it starts the program.
    c.prepare(game, program, scratch.path());
    program.environment.insert(program.environment.end(), language.begin(), language.end());
    program.standardError = scratch.path() / "stderr";
    TerminalSession session(program);
    if (c.throughDrivePrompt) {
        // EXPECT and not ASSERT, here and below: an ASSERT returns without a value, which a
        // function that returns a string does not allow. A text that never comes is recorded as a
        // failure and the run goes on to its end.
        EXPECT_TRUE(session.waitForText("Laufwerksbuchstaben an:"));
        session.sendKeys("c\r");
    } else {
        EXPECT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
    }
    // Keys are pressed until the launcher is gone, not a fixed number of times, so that one road
    // serves cases whose reports differ.
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    testing_support::expectCleanEnd(session, ExitStatus::exited(c.status));
    EXPECT_FALSE(session.screen().contains("varnok:")) << "standard error is not the screen";
    // Read only after the launcher has ended, when its whole output is in the file.
    return readAll(program.standardError);
}

TEST(CauseOnStandardError, EachEndNamesTheHostsCauseAndTheFixInEnglish) {
    for (const CauseCase& c : causeCases()) {
        SCOPED_TRACE(c.name);
        // A fresh game for each case, as the preparations delete, replace or write-protect its
        // files.
        E2eGame game{thisBuild()};
        const std::string said = runToTheEnd(c, english, game);
        EXPECT_NE(said.find(c.english(game)), std::string::npos) << said;
        // The first line break must also be the last character: for "abc\n" that is 3 == 4 - 1.
        // For an empty text both sides come to npos, so it is the search before this one that
        // demands a message at all.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << "no byte from outside acts on the terminal: " << said;
        EXPECT_EQ(said.find("temp drive"), std::string::npos) << "no other temp drive helps: " << said;
    }
}

TEST(CauseOnStandardError, AndInGermanWhenTheLocaleAsksForIt) {
    const bool byLang = germanLocaleGenerated();
    for (const CauseCase& c : causeCases()) {
        // The loop goes over addresses, so the checks below can tell which of the two ways is in
        // use by comparing pointers instead of contents.
        for (const Environment* language : {&germanByLanguage, &germanByLang}) {
            if (language == &germanByLang && !byLang) continue;
            SCOPED_TRACE(std::string(c.name) + (language == &germanByLang ? ", LANG" : ", LANGUAGE"));
            E2eGame game{thisBuild()};
            const std::string said = runToTheEnd(c, *language, game);
            EXPECT_NE(said.find(c.german), std::string::npos) << said;
        }
    }
    // Stands at the end so that the LANGUAGE runs are done by then. A failure among them still
    // counts, as GoogleTest reports a test that both failed and skipped as failed.
    if (!byLang) GTEST_SKIP() << "the locale de_DE.UTF-8 is not generated (tools/deps.sh does it): LANG not tried";
}

TEST(CauseOnStandardError, AFullTempDriveNamesTheFileAndTheFullDisk) {
    E2eGame game{thisBuild()};
    const fs::path full = game.driveFolder("full");
    // The limit of 4k is 4096 bytes and the filler takes all of them, so no room is left for the
    // data of the file the launcher writes there.
    ScratchMount disk(full, "size=4k", false, [](const fs::path& root) {
        testing_support::writeFile(root / "FILLER", std::string(4096, 'x'));
    });
    // Mounting takes rights that not every machine gives a test, and without the small disk there
    // is nothing to fill.
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    game.mapDrive('d', full);
    for (const Environment* language : {&english, &germanByLanguage}) {
        // Written anew in each round, because both languages use the same game and the launcher
        // writes this file too.
        game.writeSettings("0", "D:\\", "Auto");
        // Nothing to prepare beyond the mapped drive. The two texts stay empty because runToTheEnd
        // does not read them; calling the empty `english` would throw.
        const CauseCase c{"full", [](E2eGame&, Program&, const fs::path&) {}, false, 2, {}, ""};
        const std::string said = runToTheEnd(c, *language, game);
        const std::string fix =
            language == &english ? "No space left on device. Free some space there" : "Schaffen Sie dort Platz";
        EXPECT_NE(said.find("DATA.LAB: "), std::string::npos) << said;
        EXPECT_NE(said.find(fix), std::string::npos) << said;
    }
}

// The stand-in DOSBox gets the game; its own output goes to the log, the terminal shows one line.
// Its window would open on an X server or a Wayland compositor that answers, or where the player's
// own SDL_VIDEODRIVER says (DOSBox opens on X only, DOSBox-X on Wayland too).
TEST(DosboxHandOff, WithADisplayTheGameGoesToDosboxAndItsOutputToTheLog) {
    // Each row pairs the variable that promises a window with the command that must be found in
    // PATH and the name the player must read on the terminal.
    const struct {
        const char* variable;
        const char* emulator;
        const char* title;
    } displays[] = {{"DISPLAY", "dosbox", "DOSBox"},
                    {"WAYLAND_DISPLAY", "dosbox-x", "DOSBox-X"},
                    {"SDL_VIDEODRIVER", "dosbox", "DOSBox"}};
    for (const auto& d : displays) {
        SCOPED_TRACE(d.variable);
        E2eGame game{thisBuild()};
        const TempDir bin, sockets;
        std::optional<testing_support::ListeningSocket> server;
        // SDL_VIDEODRIVER names a driver and not a place, so no socket is made for it and `server`
        // stays empty. For the other two the value is the path of a socket that answers.
        const std::string value = std::string(d.variable) == "SDL_VIDEODRIVER"
                                      ? std::string("dummy")
                                      : answeringDisplay(sockets.path(), server);
        makeDosGame(game);
        writeStandInEmulator(bin.path(), d.emulator);
        Program program = game.program();
        program.environment.push_back({"PATH", bin.path().string() + ":/usr/bin:/bin"});
        program.environment.push_back({d.variable, value});
        // The log holds the last run only: an earlier one's is gone.
        const fs::path log = game.stateHome() / "varnok" / "dosbox.log";
        fs::create_directories(log.parent_path());
        testing_support::writeFile(log, "an earlier run's messages\n");
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        EXPECT_EQ(session.waitForExit(), ExitStatus::exited(7)) << "the game's status: " << session.screen().dump();
        EXPECT_TRUE(session.screen().contains("varnok: the game runs in " + std::string(d.title) +
                                              "'s window; its messages go to"))
            << session.screen().dump();
        EXPECT_NE(session.received().find(log.string()), std::string::npos) << "the log named (wrapped on screen)";
        EXPECT_FALSE(session.screen().contains("DOSBox version")) << "DOSBox's output is in the log";
        EXPECT_FALSE(session.screen().contains("ALSA lib"));
        // An exact comparison, which shows three things at once: the earlier run's line is gone,
        // standard output and standard error both arrive, and they keep their order.
        EXPECT_EQ(readAll(log), "DOSBox version 0.74-3\nALSA lib: cannot open the audio device\n");
        const std::string arguments = readAll(bin.path() / "arguments");
        // The folder is named through an open descriptor, and /proc/self is whichever process
        // reads it. The descriptor therefore has to stay open in DOSBox itself. Its number is left
        // out of the comparison.
        EXPECT_NE(arguments.find("-noautoexec\n-c\nMOUNT C \"/proc/self/fd/"), std::string::npos) << arguments;
        EXPECT_NE(arguments.find("C:\\MENUE.EXE\n"), std::string::npos) << arguments;
        EXPECT_TRUE(session.termiosUnchanged());
    }
}

// Where the log should be stands something Varnok must not write into: a FIFO (which would hold
// the hand-off at "Bitte Warten..." for ever), a link to a file of the player's (which DOSBox's
// output would overwrite), or the log's folder as a link. DOSBox runs without a log, its output
// on the terminal, and the line says why.
TEST(DosboxHandOff, AFifoOrALinkAtTheLogsPlaceIsNeverWrittenAndNeverWaitedFor) {
    // One obstacle at the log's place. `plant` is called when the log's folder exists and is still
    // empty and the player's file is written; the third case relies on both.
    struct Case {
        const char* name;
        std::function<void(const fs::path& log, const fs::path& precious)> plant;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const fs::path& log, const fs::path&) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }},
        {"a link to the player's file",
         [](const fs::path& log, const fs::path& precious) { fs::create_symlink(precious, log); }},
        {"its folder a link",
         [](const fs::path& log, const fs::path& precious) {
             // This removes only an empty folder, which it is at this point. The link then takes
             // its place, so the log's path leads to a dosbox.log in the player's folder, written
             // next with text that must survive.
             fs::remove(log.parent_path());
             fs::create_directory_symlink(precious.parent_path(), log.parent_path());
             testing_support::writeFile(precious.parent_path() / "dosbox.log", "the player's own dosbox.log\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eGame game{thisBuild()};
        const TempDir bin, home, sockets;
        std::optional<testing_support::ListeningSocket> server;
        makeDosGame(game);
        writeStandInEmulator(bin.path());
        Program program = game.program();
        program.environment.push_back({"PATH", bin.path().string() + ":/usr/bin:/bin"});
        program.environment.push_back({"DISPLAY", answeringDisplay(sockets.path(), server)});
        const fs::path log = game.stateHome() / "varnok" / "dosbox.log";
        fs::create_directories(log.parent_path());
        const fs::path precious = home.path() / "notes.txt";
        testing_support::writeFile(precious, "the player's notes\n");
        // The last step before the start: the links need a target that exists, and the launcher
        // must meet the obstacle on its first look.
        c.plant(log, precious);
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        EXPECT_EQ(session.waitForExit(), ExitStatus::exited(7)) << "DOSBox ran: " << session.screen().dump();
        EXPECT_NE(session.received().find("its messages are not kept, as a link or a special file (a FIFO, a device) "
                                          "stands at " +
                                          log.string()),
                  std::string::npos)
            << session.screen().dump();
        EXPECT_TRUE(session.screen().contains("DOSBox version")) << "DOSBox's output on the terminal";
        EXPECT_EQ(readAll(precious), "the player's notes\n");
        // Only the case with the linked folder puts a dosbox.log there; in the other two there is
        // normally nothing to compare.
        if (fs::exists(precious.parent_path() / "dosbox.log")) {
            EXPECT_EQ(readAll(precious.parent_path() / "dosbox.log"), "the player's own dosbox.log\n");
        }
        EXPECT_TRUE(session.termiosUnchanged());
    }
}

TEST(DosboxHandOff, WithoutADisplayDosboxIsNeverStarted) {
    E2eGame game{thisBuild()};
    const TempDir bin;
    makeDosGame(game);
    writeStandInEmulator(bin.path());
    Program program = game.program();
    program.environment.push_back({"PATH", bin.path().string() + ":/usr/bin:/bin"});
    program.environment.push_back({"SDL_VIDEODRIVER", ""}); // set, but not to a driver
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    // The game's graphics have no window to appear in: the graphics proof fails.
    ASSERT_TRUE(session.waitForText("Grafikmodus 13h konnte nicht gestartet werden!")) << session.screen().dump();
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    testing_support::expectCleanEnd(session, ExitStatus::exited(2));
    EXPECT_FALSE(fs::exists(bin.path() / "arguments"));
    EXPECT_FALSE(fs::exists(game.stateHome())) << "no log without DOSBox";
    // Standard error is not redirected in this test, so the cause appears on the terminal, unlike
    // in runToTheEnd, where the same text on the screen is a failure.
    EXPECT_TRUE(session.screen().contains("DOSBox needs a graphical session")) << session.screen().dump();
}

// The game directory: the current directory when it holds a game, else the link.
// A varnok.conf line the launcher does not understand is named before the title, which covers
// it: the line stands again once the terminal is given back, below the picture, and from a
// desktop start it waits with the closing prompt even where the end has no cause to tell.
// The screen's rows end to end: a line wrapped at column 80 reads whole, wherever the folder's
// path makes it wrap.
std::string rowsEndToEnd(const TerminalSession& session) {
    // The rows are joined without a line break. A message of 100 characters fills columns 1 to 80
    // of one row and 1 to 20 of the next, and is whole again in the result, where a search row by
    // row would miss it.
    std::string text;
    for (int row = 1; row <= 25; ++row) text += session.text(row, 1, 80);
    return text;
}

TEST(VarnokConfWarning, StandsAgainAtTheEndAndAtTheClosingWait) {
    const std::string warning = "varnok.conf, line 2: the setting \"fullscreen\" is unknown";
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "a desktop start" : "from a shell, without an alternate screen");
        E2eGame game{thisBuild()};
        testing_support::writeFile(game.configHome() / "varnok" / "varnok.conf", "# mine\nfullscreen = yes\n");
        Program program = game.program(std::string("truecolor"), desktop ? "xterm-256color" : "vt100");
        if (!desktop) {
            // For sh -c, the argument after the script becomes $0, so the launcher's path reaches
            // the shell without being quoted into the script. The arguments are set before `path`
            // is replaced, since they still need the old value. The echo shows the launcher's
            // status, which the session itself would not see, as its own program is now the shell.
            program.args = {"-c", "\"$0\"; echo shell-after=$?", program.path.string()};
            program.path = "/bin/sh";
        }
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        EXPECT_EQ(rowsEndToEnd(session).find(warning), std::string::npos) << "covered by the title";
        session.sendKeys("\x03");
        if (desktop) {
            ASSERT_TRUE(session.waitForText("Press a key to close this window."));
            EXPECT_NE(rowsEndToEnd(session).find(warning), std::string::npos) << session.screen().dump();
            // Time for a launcher that does not wait for the key to end; without it the next check
            // could pass merely because it came too early.
            session.pump(std::chrono::milliseconds(300));
            EXPECT_FALSE(session.hasExited()) << "the window stays";
            session.sendKeys(" ");
            // 130 is 128 + 2, the customary status after SIGINT, the signal of Ctrl+C. The key
            // that closes the window must not replace it.
            EXPECT_EQ(session.waitForExit(), ExitStatus::exited(130));
        } else {
            // The shell prints this only after the launcher has ended, so the screen looked at
            // next is the one the player is left with.
            ASSERT_TRUE(session.waitForText("shell-after=130"));
            EXPECT_NE(rowsEndToEnd(session).find(warning), std::string::npos) << session.screen().dump();
            EXPECT_FALSE(session.screen().contains("Press a key")) << session.screen().dump();
        }
    }
}

TEST(GameDirectory, TheLinkInTheConfigurationLeadsToTheGameFromAnyDirectory) {
    E2eGame game{thisBuild()};
    const TempDir elsewhere;
    fs::create_directory_symlink(game.directory(), game.configHome() / "varnok" / "game");
    Program program = game.program();
    // An empty folder without a game, so the link is the only way to one. That it is still empty
    // at the end shows that the launcher worked in the game directory and left nothing where it
    // was called.
    program.workingDirectory = elsewhere.path();
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Spiel zu Ende? Weiter mit Enter..."));
    EXPECT_TRUE(testing_support::readFile(game.directory(), "Muenze20.lab")) << "C: is the game directory";
    EXPECT_EQ(game.read("Data/data.lab"), testing_support::settingsRecords("1", "C:\\", "Auto"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    session.sendKeys("\r");
    testing_support::expectCleanEnd(session);
}

TEST(GameDirectory, WithoutAGameTheLauncherRefusesBeforeTouchingAnything) {
    for (const Environment* language : {&english, &germanByLanguage}) {
        const TempDir elsewhere;
        const TempDir scratch;
        const fs::path config = scratch.path() / "config";
        // Put together by hand and not taken from an E2eGame, which would bring a game along. Both
        // XDG folders are named but not created, so one that exists afterwards would be the
        // launcher's doing.
        Program program{.path = VARNOK_BINARY,
                        .environment = {{"XDG_CONFIG_HOME", config.string()},
                                        {"XDG_STATE_HOME", (scratch.path() / "state").string()}},
                        .colorTerm = "truecolor",
                        .workingDirectory = elsewhere.path(),
                        .standardError = scratch.path() / "stderr"};
        program.environment.insert(program.environment.end(), language->begin(), language->end());
        TerminalSession session(program);
        // Status 1 sets this refusal apart from the 2 and 3 of the starts that fail once a game
        // has been found.
        EXPECT_EQ(session.waitForExit(), ExitStatus::exited(1));
        EXPECT_EQ(session.received(), "") << "nothing sent to the terminal";
        EXPECT_TRUE(session.termiosUnchanged());
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        EXPECT_FALSE(fs::exists(config));
        const std::string said = readAll(scratch.path() / "stderr");
        const fs::path link = config / "varnok" / "game";
        // The message has to offer a command to paste. It makes the link's folder first, because
        // that does not exist yet here and ln -s would fail without it.
        EXPECT_NE(said.find(elsewhere.path().string()), std::string::npos) << said;
        EXPECT_NE(said.find("mkdir -p " + link.parent_path().string() + " && ln -s"), std::string::npos) << said;
        EXPECT_NE(said.find(link.string()), std::string::npos) << said;
        EXPECT_NE(said.find(language == &english ? "there is no game in" : "ist kein Spiel"), std::string::npos)
            << said;
    }
}

} // namespace
