// The end-to-end harness itself: small known programs in a pty read back through libvterm, and
// in tmux, must show exactly the cells, colours, cursor, exit status and terminal state they made.
#include "support/tmux_session.h"
#include "support/vterm_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace {

using testing_support::Cell;
using testing_support::defaultTimeout;
using testing_support::ExitStatus;
using testing_support::Position;
using testing_support::Program;
using testing_support::Rgb;
using testing_support::TerminalSession;
using testing_support::TmuxSession;
using testing_support::VtermScreen;

// printf copies its format to the output; these bytes hold no '%' or '\'.
Program printfProgram(std::string bytes) { return {.path = "/usr/bin/printf", .args = {bytes}}; }

// The script goes to sh as one argument, so only sh interprets it. A backslash is doubled in the
// C++ literal so that it reaches the script's own printf, tr or od: "\\033" arrives there as \033.
Program shell(std::string script) { return {.path = "/bin/sh", .args = {"-c", script}}; }

// Each piece of text is drawn at its place with its colours; a table of the cells that result.
const std::string colourScreen = "\x1b[5;10H\x1b[0;5;38;2;170;85;0;48;5;19mAB" // truecolor fg, 256-colour bg, blink
                                 "\x1b[6;1H\x1b[0;38;5;130;48;5;248mC"         // cube and grey ramp
                                 "\x1b[6;2H\x1b[0;38;5;231;48;2;1;2;3mD"
                                 "\x1b[7;1H\x1b[0;94;44mE"                           // 16-colour bright fg, normal bg
                                 "\x1b[7;3H\x1b[0;1;33mF"                            // bold keeps index 3
                                 "\x1b[7;5H\x1b[0;7mG"                               // reverse
                                 "\x1b[8;1H\x1b[0m\xC3\x84\xE2\x86\x92\xE6\x97\xA5x" // "Ä→日x": UTF-8, a wide character
                                 "\x1b[25;80H\x1b[0;31mZ";                           // the last cell, no scrolling

// Rows and columns count from 1, as in the escape sequences that place the text. The three flags
// come last with defaults, so a table entry names them only up to the last one it needs: "G" has
// to spell out blink and bold as false to reach reverse.
struct ExpectedCell {
    int row;
    int col;
    std::string text;
    Rgb fg;
    // Empty for a truecolor foreground and also for the default one, since neither came from a
    // palette. The RGB value beside it is then what the check rests on.
    std::optional<int> fgIndex;
    Rgb bg;
    std::optional<int> bgIndex;
    bool blink = false;
    bool bold = false;
    bool reverse = false;
};

// The foreground that a cell reports when the program chose none. Reverse video does not swap it
// with the background: "G" keeps this colour and only carries the reverse flag.
const Rgb defaultFg{0xE5, 0xE5, 0xE5};
const Rgb black{0, 0, 0};

// The RGB values follow the 256-colour scheme. Index 130 is 16 + 3*36 + 1*6 + 0, cube levels 3, 1,
// 0, hence AF 5F 00; index 19 is level 3 of blue alone, 00 00 AF; index 248 is the grey 8 + 10 *
// (248 - 232) = 168, A8. Code 94 is bright blue, index 8 + 4 = 12. The wide character in row 8
// fills columns 3 and 4, so column 4 has empty text, while the untouched cell at 1, 1 reads as a
// blank.
const std::vector<ExpectedCell> colourCells = {
    {5, 10, "A", {0xAA, 0x55, 0x00}, std::nullopt, {0x00, 0x00, 0xAF}, 19, true},
    {5, 11, "B", {0xAA, 0x55, 0x00}, std::nullopt, {0x00, 0x00, 0xAF}, 19, true},
    {6, 1, "C", {0xAF, 0x5F, 0x00}, 130, {0xA8, 0xA8, 0xA8}, 248},
    {6, 2, "D", {0xFF, 0xFF, 0xFF}, 231, {1, 2, 3}, std::nullopt},
    {7, 1, "E", {0x5C, 0x5C, 0xFF}, 12, {0x00, 0x00, 0xEE}, 4},
    {7, 3, "F", {0xCD, 0xCD, 0x00}, 3, black, std::nullopt, false, true},
    {7, 5, "G", defaultFg, std::nullopt, black, std::nullopt, false, false, true},
    {8, 1, "\xC3\x84", defaultFg, std::nullopt, black, std::nullopt},
    {8, 2, "\xE2\x86\x92", defaultFg, std::nullopt, black, std::nullopt},
    {8, 3, "\xE6\x97\xA5", defaultFg, std::nullopt, black, std::nullopt},
    {8, 4, "", defaultFg, std::nullopt, black, std::nullopt},
    {8, 5, "x", defaultFg, std::nullopt, black, std::nullopt},
    {25, 80, "Z", {0xCD, 0x00, 0x00}, 1, black, std::nullopt},
    {1, 1, " ", defaultFg, std::nullopt, black, std::nullopt},
};

// Shared by the direct pty test and the tmux test, so both routes must yield identical cells. The
// checks are EXPECTs: one run reports every cell that differs.
void expectColourCells(const VtermScreen& screen) {
    for (const auto& e : colourCells) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << ", col " << e.col);
        const Cell cell = screen.cell(e.row, e.col);
        EXPECT_EQ(cell.text, e.text);
        EXPECT_EQ(cell.fg, e.fg);
        EXPECT_EQ(cell.fgIndex, e.fgIndex);
        EXPECT_EQ(cell.bg, e.bg);
        EXPECT_EQ(cell.bgIndex, e.bgIndex);
        EXPECT_EQ(cell.blink, e.blink);
        EXPECT_EQ(cell.bold, e.bold);
        EXPECT_EQ(cell.reverse, e.reverse);
    }
    // The empty second half of the wide character adds nothing, and the blanks after the last
    // character are dropped: five columns in use give four characters.
    EXPECT_EQ(screen.rowText(8), "\xC3\x84\xE2\x86\x92\xE6\x97\xA5x");
    // Columns 9 to 12 with "AB" in 10 and 11. Unlike rowText, text keeps the blank at its end.
    EXPECT_EQ(screen.text(5, 9, 4), " AB ");
}

// --- TerminalSession -------------------------------------------------------------------------

TEST(TerminalSession, CellsCarryTheCharactersColoursAndAttributesSent) {
    TerminalSession session(printfProgram(colourScreen));
    // "Z" is the last thing the program draws, so once it shows, all the other cells have been
    // drawn too.
    ASSERT_TRUE(session.waitForText("Z"));
    ASSERT_EQ(session.waitForExit(), ExitStatus::exited(0));
    expectColourCells(session.screen());
    // The flag tells a colour that was never set from an explicit one that happens to have the
    // same RGB value.
    EXPECT_TRUE(session.cell(1, 1).fgDefault);
    EXPECT_TRUE(session.cell(1, 1).bgDefault);
    EXPECT_FALSE(session.cell(5, 10).fgDefault);
    // The byte count and the copy can match exactly because the sequence holds no newline; the
    // terminal would turn each one into CR LF on output.
    EXPECT_EQ(session.bytesReceived(), colourScreen.size());
    EXPECT_EQ(session.received(), colourScreen);
}

TEST(TerminalSession, CursorPositionAndVisibilityFollowTheProgram) {
    TerminalSession hidden(printfProgram("\x1b[7;33H\x1b[?25l"));
    // Only asks that the program ended, whatever its status. The output has then been read and the
    // cursor can be checked.
    ASSERT_TRUE(hidden.waitForExit());
    EXPECT_EQ(hidden.cursor(), (Position{7, 33}));
    EXPECT_FALSE(hidden.cursorVisible());

    TerminalSession shownAgain(printfProgram("\x1b[?25l\x1b[2;3Hab\x1b[?25h"));
    ASSERT_TRUE(shownAgain.waitForExit());
    // Printing "ab" from column 3 moves the cursor on by two, to column 5.
    EXPECT_EQ(shownAgain.cursor(), (Position{2, 5}));
    EXPECT_TRUE(shownAgain.cursorVisible());
}

TEST(TerminalSession, ProgramSeesXterm256ColorTerminalOf80x25) {
    // tput looks the sequences up for $TERM; stty asks the pty for its size.
    TerminalSession tput({.path = "/usr/bin/tput", .args = {"civis"}});
    ASSERT_TRUE(tput.waitForExit());
    // tput prints the hiding sequence only if it finds a terminfo entry for $TERM, so a hidden
    // cursor also proves that TERM was usable.
    EXPECT_FALSE(tput.cursorVisible());

    TerminalSession stty({.path = "/bin/stty", .args = {"size"}});
    EXPECT_TRUE(stty.waitForText("25 80"));
}

TEST(TerminalSession, EnvironmentIsCleanWithTheAdditions) {
    TerminalSession plain({.path = "/usr/bin/env"});
    ASSERT_TRUE(plain.waitForExit());
    const std::string& out = plain.received();
    // env ends each line with a newline, which the pty sends as CR LF. Searching for it as well
    // pins the end of the value, so a longer value with the same beginning would not match.
    EXPECT_NE(out.find("TERM=xterm-256color\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("LANG=C.UTF-8\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("LC_ALL=C.UTF-8\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("COLORTERM="), std::string::npos) << out;

    // A variable given as nullopt is removed, even one that the session sets by default as it does
    // LC_ALL.
    TerminalSession added({.path = "/usr/bin/env",
                           .environment = {{"VARNOK_TEST", "a b"}, {"LC_ALL", std::nullopt}},
                           .colorTerm = "truecolor",
                           .term = "linux"});
    ASSERT_TRUE(added.waitForExit());
    const std::string& out2 = added.received();
    EXPECT_NE(out2.find("COLORTERM=truecolor\r\n"), std::string::npos) << out2;
    EXPECT_NE(out2.find("VARNOK_TEST=a b\r\n"), std::string::npos) << out2;
    EXPECT_NE(out2.find("TERM=linux\r\n"), std::string::npos) << out2;
    EXPECT_EQ(out2.find("LC_ALL="), std::string::npos) << out2;
}

TEST(TerminalSession, WholeEnvironmentIsAllTheProgramGets) {
    TerminalSession session({.path = "/usr/bin/env",
                             .colorTerm = "truecolor",
                             .wholeEnvironment = std::vector<std::string>{"A=1", "TERM=xterm"}});
    ASSERT_EQ(session.waitForExit(), ExitStatus::exited(0));
    // Compares the complete output: the default variables are gone, and the colorTerm given above
    // adds nothing once a whole environment is set.
    EXPECT_EQ(session.received(), "A=1\r\nTERM=xterm\r\n");
}

TEST(TerminalSession, ArgumentsAndWorkingDirectoryReachTheProgramUntouched) {
    // A shell anywhere on the way would replace $(echo no) and the backquotes, expand the * and
    // split at the ; and the |.
    TerminalSession literal(printfProgram("$(echo no) `x` * ; |"));
    EXPECT_TRUE(literal.waitForText("$(echo no) `x` * ; |"));

    TerminalSession pwd({.path = "/bin/pwd", .workingDirectory = "/usr/share"});
    EXPECT_TRUE(pwd.waitForText("/usr/share"));
}

TEST(TerminalSession, KeysReachTheProgramAndItsEchoShows) {
    TerminalSession cat({.path = "/bin/cat"});
    cat.sendKeys("hello\r");
    // "hello" is on the screen as soon as the terminal echoes it, so waiting for the text would
    // not prove that cat ran. Row 2 fills only when cat has received the line and written it back.
    ASSERT_TRUE(cat.waitForScreen([](const VtermScreen& s) { return s.rowText(2) == "hello"; }));
    EXPECT_EQ(cat.rowText(1), "hello"); // the terminal's echo, then cat's copy
    cat.sendKeys("\x04");               // Ctrl+D at the start of a line: end of input
    EXPECT_EQ(cat.waitForExit(), ExitStatus::exited(0));
}

TEST(TerminalSession, PressedKeysAreEncodedForTheModeTheProgramSet) {
    // ECHOCTL shows ESC as ^[. Application cursor mode turns Up into SS3 A.
    TerminalSession normal({.path = "/bin/cat"});
    // No Enter follows, so cat never receives these keys. What shows is the terminal's echo alone.
    normal.pressKey(VTERM_KEY_UP);
    normal.typeChar(U'\u00E4');
    EXPECT_TRUE(normal.waitForText("^[[A\xC3\xA4"));

    // The mode arrives with the program's output: the marker shows it has been read.
    TerminalSession marked(shell("printf '\\033[?1hready'; exec cat"));
    ASSERT_TRUE(marked.waitForText("ready"));
    marked.pressKey(VTERM_KEY_UP);
    // The marker ends without a newline, so the echo of the key stands directly behind it.
    EXPECT_TRUE(marked.waitForText("ready^[OA"));
}

TEST(TerminalSession, QueriesAreAnsweredLikeARealTerminal) {
    // The program asks where the cursor is and prints the answer's bytes in hex.
    TerminalSession session(shell("stty -icanon -echo min 1; printf '\\033[5;10H\\033[6n'; "
                                  "head -c 7 | od -An -tx1"));
    EXPECT_TRUE(session.waitForText("1b 5b 35 3b 31 30 52")); // ESC [ 5 ; 1 0 R
}

TEST(TerminalSession, AnswersAreThoseOfTheTerminalPlayed) {
    // The program asks for the keyboard protocol and the cursor, then prints in hex what its
    // terminal sent up to the key typed after the questions were read.
    struct Case {
        testing_support::TerminalAnswers answers;
        // How many bytes head reads before it ends: 7 for the cursor answer, 5 more for the
        // keyboard answer, and 1 for the typed key, so 8, 13 and 1. A count above what the
        // terminal sends would leave head waiting. All fit in one od line of 16 bytes.
        int bytes;
        const char* sent;
    };
    const Case cases[] = {
        {testing_support::TerminalAnswers::xterm, 8, "1b 5b 35 3b 31 30 52 78"},                 // ESC [ 5 ; 1 0 R x
        {testing_support::TerminalAnswers::kitty, 13, "1b 5b 3f 30 75 1b 5b 35 3b 31 30 52 78"}, // ESC [ ? 0 u first
        {testing_support::TerminalAnswers::none, 1, "78"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        TerminalSession session(shell("stty -icanon -echo min 1; printf '\\033[5;10H\\033[?u\\033[6nasked'; "
                                      "head -c " +
                                      std::to_string(c.bytes) + " | od -An -tx1"),
                                c.answers);
        ASSERT_TRUE(session.waitForText("asked"));
        // Typed only after the marker that follows the questions, so the answers are in the input
        // ahead of it. With no answers, this key is all that head gets.
        session.sendKeys("x");
        ASSERT_EQ(session.waitForExit(), ExitStatus::exited(0));
        // od starts its line with a blank, right behind the marker. The line end closes the match,
        // so extra bytes after the expected ones would fail it.
        EXPECT_NE(session.received().find(std::string("asked ") + c.sent + "\r\n"), std::string::npos)
            << session.received();
    }
}

TEST(TerminalSession, ReadsOneAtATimeWithTheirTimes) {
    TerminalSession session(printfProgram("one read"));
    // The argument is a point in time, not a duration. The result is the time of the read, or
    // empty if there was none.
    const auto first = session.readOnce(std::chrono::steady_clock::now() + defaultTimeout);
    ASSERT_TRUE(first);
    EXPECT_GE(*first, session.startedAt());
    // An empty result can mean the deadline or the end of the output; hungUp tells which of the
    // two it was.
    while (session.readOnce(std::chrono::steady_clock::now() + defaultTimeout)) {}
    EXPECT_TRUE(session.hungUp());
    EXPECT_EQ(session.received(), "one read");
    EXPECT_EQ(session.rowText(1), "one read");

    TerminalSession quiet({.path = "/bin/sleep", .args = {"30"}});
    // The deadline has passed at once and sleep writes nothing: an empty result without a hang-up.
    EXPECT_EQ(quiet.readOnce(std::chrono::steady_clock::now()), std::nullopt);
    EXPECT_FALSE(quiet.hungUp());
}

TEST(TerminalSession, ExitStatusIsTheProgramsCodeOrSignal) {
    struct Case {
        Program program;
        ExitStatus status;
    };
    const std::vector<Case> cases = {
        {{.path = "/bin/true"}, ExitStatus::exited(0)},
        {{.path = "/bin/false"}, ExitStatus::exited(1)},
        {shell("exit 42"), ExitStatus::exited(42)},
        {shell("kill -SEGV $$"), ExitStatus::killedBy(SIGSEGV)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.args.empty() ? c.program.path.string() : c.program.args.back());
        TerminalSession session(c.program);
        EXPECT_EQ(session.waitForExit(), c.status);
    }
}

TEST(TerminalSession, SignalsComeFromTheSessionOrTheTerminalsKeys) {
    TerminalSession term({.path = "/bin/sleep", .args = {"30"}});
    // An empty result means that the program still runs. The short wait leaves the session usable
    // for the signal that follows.
    EXPECT_EQ(term.waitForExit(std::chrono::milliseconds{20}), std::nullopt);
    term.sendSignal(SIGTERM);
    EXPECT_EQ(term.waitForExit(), ExitStatus::killedBy(SIGTERM));

    // Ctrl+C on a terminal in cooked mode interrupts its foreground program.
    TerminalSession interrupted({.path = "/bin/sleep", .args = {"30"}});
    interrupted.sendKeys("\x03");
    EXPECT_EQ(interrupted.waitForExit(), ExitStatus::killedBy(SIGINT));
}

TEST(TerminalSession, WaitingFailsWithTheScreenWhenTextNeverComes) {
    TerminalSession ended(printfProgram("something else"));
    // The wait ends when the output does and need not use up its time, and the message says so.
    // The screen dump in it puts a row number and a bar before each row.
    const auto early = ended.waitForText("never");
    EXPECT_FALSE(early);
    EXPECT_NE(std::string(early.message()).find("output ended"), std::string::npos);
    EXPECT_NE(std::string(early.message()).find(" 1|something else"), std::string::npos);

    TerminalSession running({.path = "/bin/sleep", .args = {"30"}});
    const auto late = running.waitForText("never", std::chrono::milliseconds{30});
    EXPECT_FALSE(late);
    EXPECT_NE(std::string(late.message()).find("after 30 ms"), std::string::npos);
}

TEST(TerminalSession, ProgramThatCannotStartIsReported) {
    // A failed start throws from the constructor, so it cannot be mistaken for a program that ran
    // and exited with an error code. The same holds for a working directory that cannot be
    // entered.
    EXPECT_THROW(TerminalSession({.path = "/no/such/program"}), std::runtime_error);
    EXPECT_THROW(TerminalSession({.path = "/bin/true", .workingDirectory = "/no/such/dir"}), std::runtime_error);
}

TEST(TerminalSession, TermiosCheckSeesSettingsLeftChanged) {
    // stty -g prints the settings in a form that stty reads back. Only the state at the end
    // counts: a change that was undone passes.
    TerminalSession restored(shell("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
    ASSERT_EQ(restored.waitForExit(), ExitStatus::exited(0));
    EXPECT_TRUE(restored.termiosUnchanged());

    // The settings belong to the terminal, not to the process, so they outlast stty and can still
    // be compared after its exit.
    TerminalSession leftRaw({.path = "/bin/stty", .args = {"raw", "-echo"}});
    ASSERT_EQ(leftRaw.waitForExit(), ExitStatus::exited(0));
    const auto result = leftRaw.termiosUnchanged();
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("-ECHO"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("-ICANON"), std::string::npos) << result.message();
    EXPECT_EQ(leftRaw.termiosNow().c_lflag & ECHO, 0u);
}

TEST(TerminalSession, CountsEveryByteOfLargeOutput) {
    // Far more than the pty holds: the program only finishes if the session keeps reading.
    TerminalSession session(shell("head -c 200000 /dev/zero | tr '\\0' x"));
    ASSERT_EQ(session.waitForExit(), ExitStatus::exited(0));
    EXPECT_EQ(session.bytesReceived(), 200000u);
    EXPECT_EQ(session.received(), std::string(200000, 'x'));
    // 200000 characters fill exactly 2500 rows of 80, so the last row on the screen is a full one.
    EXPECT_EQ(session.rowText(25), std::string(80, 'x'));
}

// --- TmuxSession -----------------------------------------------------------------------------

class Tmux : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no TmuxSession is created where
        // tmux is missing.
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
        }
    }
};

TEST_F(Tmux, ScreenCarriesTheCharactersColoursAndAttributesSent) {
    TmuxSession tmux(printfProgram(colourScreen));
    // The screen is read after the program's end, so it must still be there then.
    ASSERT_EQ(tmux.waitForExit(), ExitStatus::exited(0));
    expectColourCells(tmux.screen());
    EXPECT_EQ(tmux.rowText(5), "         AB");
}

TEST_F(Tmux, CursorAndTerminalAreTmuxs) {
    // The shell puts $TERM into printf's format, so the name appears in row 2, below the size. The
    // exec of sleep keeps the program alive while the screen is examined.
    TmuxSession tmux(shell("stty size; printf \"$TERM\\033[9;4H\\033[?25l\"; exec sleep 30"));
    ASSERT_TRUE(tmux.waitForText("tmux-256color"));
    EXPECT_EQ(tmux.rowText(1), "25 80");
    // The hiding sequence comes after the text, so the text may show before it has taken effect.
    // The cursor was moved before it was hidden, so a hidden cursor also means that the position
    // is final.
    ASSERT_TRUE(tmux.waitForScreen([](const VtermScreen& s) { return !s.cursorVisible(); }));
    EXPECT_EQ(tmux.screen().cursor(), (Position{9, 4}));
}

TEST_F(Tmux, KeysReachTheProgramAsBytesAndAsKeyNames) {
    TmuxSession tmux({.path = "/bin/cat"});
    tmux.sendKeys("h\xC3\xA4\r");
    ASSERT_TRUE(tmux.waitForScreen([](const VtermScreen& s) { return s.rowText(2) == "h\xC3\xA4"; }));
    // tmux turns the names into the bytes of the keys. Enter also finishes the line, because the
    // C-d below counts as end of input only at the start of one.
    tmux.sendKeyNames({"Up", "Enter"});
    EXPECT_TRUE(tmux.waitForText("^[[A"));
    tmux.sendKeyNames({"C-d"});
    EXPECT_EQ(tmux.waitForExit(), ExitStatus::exited(0));
}

TEST_F(Tmux, ArgumentsAndWorkingDirectoryReachTheProgramUntouched) {
    // The double quotes and $s add a variable to the shell characters of the direct test: a shell
    // in between would drop the quotes and expand it.
    TmuxSession literal(printfProgram("$(echo no) `x` * ; | \"$s\""));
    EXPECT_TRUE(literal.waitForText("$(echo no) `x` * ; | \"$s\""));

    TmuxSession pwd({.path = "/bin/pwd", .workingDirectory = "/usr/share"});
    EXPECT_TRUE(pwd.waitForText("/usr/share"));
}

TEST_F(Tmux, ExitStatusIsTheProgramsCodeOrSignal) {
    TmuxSession code(shell("exit 42"));
    EXPECT_EQ(code.waitForExit(), ExitStatus::exited(42));

    TmuxSession killed({.path = "/bin/sleep", .args = {"30"}});
    // As with the direct session, an empty result means still running, and the signal can be sent
    // afterwards.
    EXPECT_EQ(killed.waitForExit(std::chrono::milliseconds{20}), std::nullopt);
    killed.sendSignal(SIGTERM);
    EXPECT_EQ(killed.waitForExit(), ExitStatus::killedBy(SIGTERM));

    TmuxSession interrupted({.path = "/bin/sleep", .args = {"30"}});
    interrupted.pid(); // waits until sleep runs
    interrupted.sendKeyNames({"C-c"});
    // The signal reported is the one that ended sleep inside tmux, raised by the pane's terminal
    // on Ctrl+C.
    EXPECT_EQ(interrupted.waitForExit(), ExitStatus::killedBy(SIGINT));
}

} // namespace
