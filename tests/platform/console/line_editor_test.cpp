// The line input: scripted keys give the text returned and what the screen shows.
#include "platform/console/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/console/console.h"
#include "support/fake_terminal.h"

using testing_support::FakeClock;
using testing_support::FakeTerminal;
namespace keys = testing_support::keys;

namespace {

// Feeds scripted key bytes through a fake terminal into a real console and checks what the line
// input returns and what it leaves on the screen model. The parameterised cases compare only text,
// bell count and leftover script; the tests with their own fixture look at rows, cursor, colours
// and interruption, and the last one calls the item parser directly. In each input test the keys
// are queued before inputLine is called, because that call runs until Enter or an interrupt. Every
// test gets its own clock, terminal and console, so no screen or queue state passes between them.
std::string k(std::string_view bytes) { return std::string(bytes); }

struct EntryCase {
    const char* name;
    std::string typed;
    std::string result;
    // The default counts as an expectation too: a case that names no number fails if a bell
    // sounds, so a refused comma must stay silent.
    int bells = 0;
};

// GoogleTest finds this through the argument's namespace and shows a failing case by its name.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class Entry : public testing::TestWithParam<EntryCase> {
protected:
    // The order of these three matters: members are built as declared, and the terminal takes the
    // clock, the console both.
    FakeClock clock;
    FakeTerminal terminal{clock};
    platform::Console console{terminal, clock};
};

TEST_P(Entry, GivesTheText) {
    terminal.send(GetParam().typed);
    console.locate(10, 1);
    EXPECT_EQ(console.inputLine("Pfad: "), GetParam().result);
    EXPECT_EQ(terminal.bells(), GetParam().bells);
    // Without this a case could pass although the input ended at an earlier Enter and left keys
    // unread; a refused line and its retry must both be used up.
    EXPECT_FALSE(terminal.scriptLeft());
}

// Some literals are split because a hex escape takes every hex digit that follows: "\x15d" would
// be one escape, not Ctrl+U and a d. The names become test names, so they must be unique and hold
// only letters and digits. Tab, for example, moves from offset 2 to 8, so "ab" is followed by six
// blanks before the c. A line holds 255 characters; one more beeps and is dropped, and Enter still
// returns the rest.
INSTANTIATE_TEST_SUITE_P(
    Keys, Entry,
    testing::Values(
        EntryCase{"OneLetter", "D\r", "D"}, EntryCase{"BlanksAroundAreSkipped", "  D  \r", "D"},
        EntryCase{"EnterAlone", "\r", ""}, EntryCase{"OnlyBlanks", "   \r", ""},
        EntryCase{"QuotedCommaIsKept", "\"C,D\"\r", "C,D"}, EntryCase{"QuoteWithoutEnd", "\"a b\r", "a b"},
        EntryCase{"BlanksAfterTheQuote", "\"a b\"  \t\r", "a b"}, EntryCase{"CommaIsRefusedThenAgain", "C,D\rE\r", "E"},
        EntryCase{"TextAfterTheQuoteIsRefused", "\"a\"b\rok\r", "ok"},
        EntryCase{"OverwriteIsTheStartMode", "abc" + k(keys::home) + "X\r", "Xbc"},
        EntryCase{"InsertKeySwitchesMode", "abc" + k(keys::home) + k(keys::insert) + "X\r", "Xabc"},
        EntryCase{"CtrlRSwitchesMode", "abc\x0b\x12X\x12Y\r", "XYbc"},
        EntryCase{"BackspaceDeletesLeft", "abc" + k(keys::backspace) + "\r", "ab"},
        EntryCase{"BackspaceAtTheStartDeletesUnder", "abc" + k(keys::home) + k(keys::backspace) + "\r", "bc"},
        EntryCase{"DeleteUnderTheCursor", "abc" + k(keys::home) + k(keys::right) + k(keys::del) + "\r", "ac"},
        EntryCase{"EscErasesTheEntry", "abc" + k(keys::esc) + "d\r", "d"},
        EntryCase{"CtrlUErasesTheEntry",
                  "abc\x15"
                  "d\r",
                  "d"},
        EntryCase{"CtrlEndErasesToTheEnd", "abcdef" + k(keys::home) + k(keys::right) + k(keys::right) + "\x1b[1;5F\r",
                  "ab"},
        EntryCase{"CtrlEErasesToTheEnd", "abcdef\x0b\x1b[C\x05\r", "a"},
        EntryCase{"EndAndCtrlN",
                  "abc" + k(keys::home) + k(keys::end) +
                      "d\x0b\x0e"
                      "e\r",
                  "abcde"},
        EntryCase{"RightAtTheEndAddsABlank", "ab" + k(keys::right) + "c\r", "ab c"},
        EntryCase{"LeftStopsAtTheStart", "ab" + k(keys::left) + k(keys::left) + k(keys::left) + "X\r", "Xb"},
        EntryCase{"CtrlLeftToThePreviousWord", "one two" + k("\x1b[1;5D") + "X\r", "one Xwo"},
        EntryCase{"CtrlBToThePreviousWord", "one two\x02\x02X\r", "Xne two"},
        EntryCase{"CtrlRightToTheNextWord", "one  two" + k(keys::home) + "\x1b[1;5C" + "X\r", "one  Xwo"},
        EntryCase{"CtrlFToTheNextWord", "a.b\x0b\x06X\r", "a.X"},
        EntryCase{"TabToTheNextMultipleOf8", "ab\tc\r", "ab      c"},
        EntryCase{"UpDownAndPagesBeep", "a" + k(keys::up) + k(keys::down) + "\x1b[5~\x1b[6~b\r", "ab", 4},
        EntryCase{"AltLetterBeeps",
                  "a\x1b"
                  "xb\r",
                  "ab", 1},
        EntryCase{"FunctionKeysChangeNothing", "a" + k(keys::f1) + "\x1b[24~b\r", "ab"},
        EntryCase{"OtherControlCharactersArePassedOver",
                  "a\x01\x07"
                  "b\r",
                  "ab"},
        EntryCase{"UmlautsInCodePage437", "\xc3\xa4\xc3\x9f\r", "\x84\xe1"},
        EntryCase{"The256thCharacterIsRefused", std::string(256, 'x') + "\r", std::string(255, 'x'), 1},
        EntryCase{"InsertIntoAFullLineIsRefused", std::string(255, 'x') + "\x0b\x12y\r", std::string(255, 'x'), 1}),
    [](const auto& p) { return std::string(p.param.name); });

class LineInput : public testing::Test {
protected:
    FakeClock clock;
    FakeTerminal terminal{clock};
    platform::Console console{terminal, clock};

    std::string row(int r) { return console.screen().rowText(r); }
};

TEST_F(LineInput, PromptAsPassedAndCursorBelowTheEntry) {
    terminal.send("abc\r");
    console.locate(10, 5);
    console.inputLine("Laufwerk");
    // Column 5 is offset 4 in the row's text. Eight prompt characters and three typed ones make
    // 11, so an added question mark or blank would show here.
    EXPECT_EQ(row(10).substr(4, 11), "Laufwerkabc");
    EXPECT_EQ(console.screen().cursorRow(), 11);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
    // The cursor shows while the line is typed and is hidden again afterwards.
    EXPECT_GT(terminal.presentsWithCursor(), 0);
    EXPECT_FALSE(console.screen().cursorVisible());
}

TEST_F(LineInput, EchoShowsEditsInTheCurrentColours) {
    console.setColor(14, 1);
    terminal.send("abcdef" + k(keys::home) + k(keys::del) + k(keys::del) + "\r");
    console.locate(3, 1);
    console.inputLine("> ");
    // After two deletions "cdef" is left; the blanks behind it prove that the old cells of e and f
    // were cleared.
    EXPECT_EQ(row(3).substr(0, 10), "> cdef    ");
    // Column 3 is the first cell after the two-column prompt. Background 1 is the high half of the
    // attribute and foreground 14 the low half, hence 0x1E.
    EXPECT_EQ(console.screen().cell(3, 3).attribute, 0x1E);
}

TEST_F(LineInput, EnterFromTheMiddleEndsTheLineOnTheEditingRow) {
    terminal.send(std::string(100, 'x') + k(keys::home) + "\r");
    console.locate(3, 1);
    console.inputLine("");
    // The 100 characters fill row 3 and 20 cells of row 4. Home brings the cursor back to row 3,
    // so Enter goes to row 4 and must leave the text there standing.
    EXPECT_EQ(row(4).substr(0, 20), std::string(20, 'x'));
    EXPECT_EQ(console.screen().cursorRow(), 4);
}

TEST_F(LineInput, EntryEndingInColumn80LeavesTheCursorOneRowBelow) {
    terminal.send(std::string(78, 'x') + "\r");
    console.locate(3, 1);
    console.inputLine("> ");
    // Two prompt columns and 78 characters fill the row exactly; the wrap at column 80 and Enter
    // together may move the cursor down one row, not two.
    EXPECT_EQ(console.screen().cursorRow(), 4);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(LineInput, LongEntryOnRow24ScrollsTheArea) {
    console.locate(1, 1);
    console.printLine("first");
    console.locate(25, 1);
    console.printLine("");
    console.locate(24, 1);
    terminal.send(std::string(85, 'x') + "\r");
    const auto text = console.inputLine("> ");
    EXPECT_EQ(text.size(), 85u);
    // Prompt and entry take 87 columns, 80 on one row and 7 on the next. Begun on row 24, the
    // entry ends up on rows 22 and 23: one scroll for the overflow, one for Enter.
    EXPECT_EQ(row(22).substr(0, 4), "> xx");
    EXPECT_EQ(row(23).substr(0, 8), "xxxxxxx ");
    EXPECT_EQ(console.screen().cursorRow(), 24);
    EXPECT_NE(row(1).substr(0, 5), "first");
}

TEST_F(LineInput, RefusalPassesARowAndAsksAgain) {
    console.locate(5, 1);
    console.printLine("");
    console.locate(6, 1);
    console.printLine("bleibt");
    terminal.send("C,D\rE\r");
    console.locate(5, 1);
    EXPECT_EQ(console.inputLine("P: "), "E");
    EXPECT_EQ(row(5).substr(0, 6), "P: C,D");
    // The refused entry's Enter leads to row 6, which is passed over with its text intact; the
    // message goes to row 7 and the new prompt to row 8.
    EXPECT_EQ(row(6).substr(0, 6), "bleibt");
    EXPECT_EQ(row(7).substr(0, 27), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(row(8).substr(0, 4), "P: E");
    EXPECT_EQ(console.screen().cursorRow(), 9);
}

TEST_F(LineInput, CtrlCWritesUnterbrochenAndEmptiesTheQueue) {
    terminal.send("abc" + k(keys::home) + k(keys::ctrlC) + "more keys");
    console.locate(4, 1);
    EXPECT_THROW(console.inputLine("> "), platform::Interrupted);
    // Home had put the cursor on the a, so the mark must be written after the end of the entry,
    // not at the cursor, where it would overwrite the text.
    EXPECT_EQ(row(4).substr(0, 19), "> abc*Unterbrochen*");
    EXPECT_EQ(console.pollKey(), "");
    // Leaving by the exception must hide the cursor just as a normal return does.
    EXPECT_FALSE(console.screen().cursorVisible());
}

TEST_F(LineInput, KittyCtrlCAndCtrlBreakInterruptToo) {
    // In the first sequence 99 is the letter c, and modifier 5 is 1 plus 4 for Ctrl. Both rounds
    // use the same console, so it must accept a new input after an interrupt.
    for (const char* bytes : {"\x1b[99;5u", "\x1b[57362;5u"}) {
        terminal.send(bytes);
        console.locate(4, 1);
        EXPECT_THROW(console.inputLine("> "), platform::Interrupted) << bytes;
    }
}

TEST(ReadItem, RulesOfTheItem) {
    EXPECT_EQ(platform::readItem("\n\t  x y  "), "x y");
    // A refusal is nullopt, distinct from an empty text, which is a valid entry.
    EXPECT_EQ(platform::readItem("x,"), std::nullopt);
    EXPECT_EQ(platform::readItem("\"x\""), "x");
    EXPECT_EQ(platform::readItem("\"x\","), std::nullopt);
    // Trailing blanks are dropped but a trailing tab is kept. The string is passed directly
    // because a Tab typed in the editor turns into blanks.
    EXPECT_EQ(platform::readItem("x\t"), "x\t");
}

} // namespace
