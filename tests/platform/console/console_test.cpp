// The console's operations on the scripted terminal: ranges, modes, key polls and the waits.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/host/failure.h"
#include "platform/console/key_queue.h"
#include "platform/console/key_values.h"
#include "platform/console/screen.h"
#include "support/failure_of.h"
#include "support/fake_terminal.h"

using namespace std::chrono_literals;
using platform::Monotonic;
using testing_support::FakeClock;
using testing_support::FakeTerminal;
namespace keys = testing_support::keys;

namespace {

using testing_support::failureOf;

class ConsoleTest : public testing::Test {
protected:
    // The order of these members matters: the terminal is handed the clock, and the console is
    // handed both, so each must be built before its user. They are destroyed in reverse, so the
    // console goes first.
    FakeClock clock;
    FakeTerminal terminal{clock};
    platform::Console console{terminal, clock};
};

TEST_F(ConsoleTest, OutOfRangeArgumentsFailWith5AndChangeNothing) {
    // A position away from the home corner makes a wrongly moved cursor visible in the checks
    // below.
    console.locate(5, 6);
    // The rejected values sit right at the edges: rows 0 and 26 and column 81 around a screen of
    // 25 rows by 80 columns, and foreground 32, where 31 is accepted in the next test.
    EXPECT_EQ(failureOf([&] { console.locate(26, 1); }), 5);
    EXPECT_EQ(failureOf([&] { console.locate(0, 1); }), 5);
    EXPECT_EQ(failureOf([&] { console.locate(1, 81); }), 5);
    EXPECT_EQ(failureOf([&] { console.locate(1, 1, 2); }), 5);
    EXPECT_EQ(failureOf([&] { console.setColor(32); }), 5);
    EXPECT_EQ(failureOf([&] { console.setColor(7, 16); }), 5);
    EXPECT_EQ(failureOf([&] { console.setColor(-1, 0); }), 5);
    EXPECT_EQ(console.screen().cursorRow(), 5);
    EXPECT_EQ(console.screen().cursorColumn(), 6);
    EXPECT_EQ(console.screen().foreground(), 7);
    // The cursor must also stay hidden: the refused call with the third argument 2 may not have
    // taken effect in part.
    EXPECT_FALSE(console.screen().cursorShown());
}

// The background fills the high four bits of the attribute and the foreground the low four. With
// background 4 kept and foreground 10 set, the result is 4 * 16 + 10 = 74, which is 0x4A.
TEST_F(ConsoleTest, ForegroundAloneKeepsTheBackground) {
    console.setColor(14, 0);
    console.setColor(15);
    EXPECT_EQ(console.screen().attribute(), 0x0F);
    console.setColor(31, 4);
    console.setColor(10);
    EXPECT_EQ(console.screen().attribute(), 0x4A);
}

TEST_F(ConsoleTest, TextModeInTextModeKeepsTheScreen) {
    console.locate(3, 4);
    console.printLine("Varnok");
    console.setTextMode();
    // Screen columns count from 1 and string offsets from 0, so text printed at column 4 starts at
    // offset 3. The line end then moved the cursor from row 3 to row 4.
    EXPECT_EQ(console.screen().rowText(3).substr(3, 6), "Varnok");
    EXPECT_EQ(console.screen().cursorRow(), 4);
}

TEST_F(ConsoleTest, Mode13WithoutTheColoursFailsWith5AndChangesNothing) {
    // This has to come before the switch is tried, since the refusal depends on what the terminal
    // can show at that moment.
    terminal.setCanShow256Colours(false);
    console.setColor(12, 0);
    console.locate(7, 9);
    EXPECT_EQ(failureOf([&] { console.setGraphicsMode13(); }), 5);
    EXPECT_FALSE(console.screen().graphicsMode());
    // The top left cell still counts as taken over from before the start, which shows that the
    // refused switch did not clear the screen on its way.
    EXPECT_TRUE(console.screen().takenOver(1, 1));
    EXPECT_EQ(console.screen().cursorRow(), 7);
    EXPECT_EQ(console.screen().foreground(), 12);
}

TEST_F(ConsoleTest, Mode13ThenTextModeEndsBlankAtHomeIn7On0) {
    // Colour, position and text all differ from the expected end state, so each of the checks for
    // blank rows, home position and attribute 0x07 can fail if the reset leaves something behind.
    console.setColor(14, 1);
    console.locate(7, 9);
    console.printLine("Titel");
    console.setGraphicsMode13();
    EXPECT_TRUE(console.screen().graphicsMode());
    console.setTextMode();
    EXPECT_FALSE(console.screen().graphicsMode());
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(console.screen().rowText(row), std::string(80, ' '));
    EXPECT_EQ(console.screen().cell(7, 9).attribute, 0x07);
    EXPECT_EQ(console.screen().cursorRow(), 1);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
    EXPECT_EQ(console.screen().attribute(), 0x07);
}

TEST_F(ConsoleTest, PollKeyNeverWaitsAndGivesKeysInOrder) {
    EXPECT_EQ(console.pollKey(), "");
    terminal.send(std::string(keys::down) + std::string(keys::f1) + "1" + std::string(keys::esc));
    // The length is given because the value begins with a zero byte, at which a plain literal
    // would end. The second byte is the code as a character: 'P' is 80 for the down key and ';' is
    // 59 for F1.
    EXPECT_EQ(console.pollKey(), std::string("\0P", 2));
    EXPECT_EQ(console.pollKey(), std::string("\0;", 2));
    EXPECT_EQ(console.pollKey(), "1");
    EXPECT_EQ(console.pollKey(), platform::keys::esc);
    EXPECT_EQ(console.pollKey(), "");
    // The clock has not moved, so no poll waited, not even the one that gave Esc.
    EXPECT_EQ(clock.now(), Monotonic{0});
}

TEST_F(ConsoleTest, APasteLongerThanTheQueueReachesAFlowThatPollsWhole) {
    // The queued keys are taken before the terminal is read again: nothing is dropped.
    terminal.send(std::string(10'000, 'a') + "\r");
    std::size_t keysTaken = 0;
    std::string key;
    // An empty value means that nothing is left, so the loop also ends if the Enter got lost. The
    // check after the loop then fails instead of the test running on forever.
    while (!(key = console.pollKey()).empty()) {
        ++keysTaken;
        if (key == platform::keys::enter) break;
    }
    EXPECT_EQ(key, platform::keys::enter);
    // 10,000 letters and the Enter make 10,001 keys; a single dropped key would show here.
    EXPECT_EQ(keysTaken, 10'001u);
}

TEST_F(ConsoleTest, KeysThatFindTheQueueFullAreDroppedButCountAsPresses) {
    // Two bytes more than the queue has room for, and nobody polls between the two reads, so the
    // last two presses find no place.
    terminal.send(std::string(platform::KeyQueue::capacity, 'a') + "bc");
    console.pumpInput(); // one read, as many bytes as the queue holds keys
    console.pumpInput(); // b and c find it full
    EXPECT_EQ(console.keyPresses(), platform::KeyQueue::capacity + 2);
    for (std::size_t i = 0; i < platform::KeyQueue::capacity; ++i) ASSERT_EQ(console.pollKey(), "a") << i;
    // After the full queue has been emptied nothing follows: b and c were counted as presses but
    // not kept for later.
    EXPECT_EQ(console.pollKey(), "");
}

TEST_F(ConsoleTest, LoneEscComesAfterItsWait) {
    terminal.send(keys::loneEsc, 1s);
    console.waitForKey();
    EXPECT_EQ(console.pollKey(), platform::keys::esc);
    // The byte arrives at 1 s and may still be the start of a sequence, so the key is only certain
    // 50 ms later, at 1.05 s.
    EXPECT_EQ(clock.now(), Monotonic{1s + 50ms});
}

TEST_F(ConsoleTest, WaitForKeyUntilEndsAtTheKeyOrTheDeadline) {
    terminal.send("x", 1s);
    EXPECT_TRUE(console.waitForKeyUntil(Monotonic{5s}));
    EXPECT_EQ(clock.now(), Monotonic{1s});
    // The wait only reports the key and leaves it in the queue. It is taken here, so the second
    // wait starts with nothing queued and runs to its deadline at 5 s.
    EXPECT_EQ(console.pollKey(), "x");
    EXPECT_FALSE(console.waitForKeyUntil(Monotonic{5s}));
    EXPECT_EQ(clock.now(), Monotonic{5s});
}

// The Shift press at 1 s raises the count of presses but does not end the wait, which lasts until
// the letter at 2 s. Hence two presses and only one key to poll.
TEST_F(ConsoleTest, WaitForKeyPassesOverPressesWithoutAValue) {
    terminal.send(keys::leftShift, 1s);
    terminal.send("a", 2s);
    console.waitForKey();
    EXPECT_EQ(clock.now(), Monotonic{2s});
    EXPECT_EQ(console.keyPresses(), 2u);
    EXPECT_EQ(console.pollKey(), "a");
}

// The clock is a fake one, so a wait that nothing can end would loop forever; the exception turns
// that into a failed test.
TEST_F(ConsoleTest, WaitingWithNoKeyLeftFailsTheTestInsteadOfHanging) {
    EXPECT_THROW(console.waitForKey(), testing_support::NoMoreKeys);
}

// The fixture is not used because its console already exists when a test begins, and the start
// cursor has to be set before the console is constructed.
TEST(ConsoleStart, TakesOverTheCursorWithRow25AsRow24) {
    FakeClock clock;
    FakeTerminal terminal{clock};
    terminal.setStartCursor(platform::CursorPosition{25, 12});
    platform::Console console{terminal, clock};
    EXPECT_EQ(console.screen().cursorRow(), 24);
    EXPECT_EQ(console.screen().cursorColumn(), 12);
    // Nothing is cleared and the text cursor is hidden.
    EXPECT_TRUE(console.screen().takenOver(24, 1));
    EXPECT_EQ(terminal.presentsWithCursor(), 0);
}

TEST_F(ConsoleTest, StandardOutputGoesToTheScreenOrPlainlyElsewhere) {
    console.setColor(12, 0);
    console.locate(5, 1);
    console.printLine("abc");
    // printLine leaves the cursor on row 6, so the carriage return and line feed lead to row 7,
    // where the X lands in column 1.
    console.writeStandardOutput("\r\nX");
    EXPECT_EQ(console.screen().cell(7, 1).character, 'X');
    EXPECT_EQ(console.screen().cursorRow(), 7);
    terminal.setStandardStreamsAreTerminal(false);
    // With the streams redirected, the text goes out byte for byte, and the cursor stays on row 7
    // because the screen takes no part.
    console.writeStandardOutput("\r\nY\r\n");
    EXPECT_EQ(terminal.standardOutput(), "\r\nY\r\n");
    EXPECT_EQ(console.screen().cursorRow(), 7);
}

TEST_F(ConsoleTest, DrawingIsSentAsOneFrameWhenTheFlowWaits) {
    // The count is taken as a baseline, so frames sent while the console was being constructed do
    // not disturb the comparisons.
    const int before = terminal.presents();
    console.clearScreen();
    console.locate(3, 4);
    console.printLine("eins");
    console.pollKey();
    console.printLine("zwei");
    EXPECT_EQ(terminal.presents(), before) << "a poll does not wait";
    // The deadline is the present moment, so this returns without time passing, yet it counts as a
    // wait and sends everything drawn so far as one frame.
    console.waitForKeyUntil(clock.now());
    EXPECT_EQ(terminal.presents(), before + 1);
    console.waitForKeyUntil(clock.now());
    EXPECT_EQ(terminal.presents(), before + 1) << "nothing new, nothing sent";
    console.printLine("drei");
    console.release();
    EXPECT_EQ(terminal.presents(), before + 2) << "the terminal is given up with everything shown";
}

TEST_F(ConsoleTest, BeepAndCode7RingTheBell) {
    console.beep();
    // Character 7 inside printed text rings the bell just as beep does, which makes two bells in
    // all.
    console.printLine("\x07");
    console.flush(); // bells go out with the frame they belong to
    EXPECT_EQ(terminal.bells(), 2);
}

TEST_F(ConsoleTest, ReleaseLeavesTheTextAndSwitchesBackFromGraphics) {
    console.locate(2, 1);
    console.printLine("bleibt");
    console.release();
    EXPECT_TRUE(terminal.released());
    EXPECT_EQ(console.screen().rowText(2).substr(0, 6), "bleibt");
    // The console has to take the terminal back before it can go on drawing and be released a
    // second time.
    console.reclaim();
    console.setGraphicsMode13();
    console.release();
    EXPECT_FALSE(console.screen().graphicsMode());
    // Leaving graphics ends in a blank text screen: the line that survived the first release is
    // not brought back by the second.
    EXPECT_EQ(console.screen().rowText(2), std::string(80, ' '));
}

} // namespace
