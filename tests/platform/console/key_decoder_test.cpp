// The key decoder against what xterm, VTE, konsole, the Linux console, rxvt, tmux, screen and
// the kitty keyboard protocol send; every sequence also arriving in two pieces.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::Key;
using platform::KeyDecoder;
using platform::KeyOrAnswer;
using platform::Monotonic;

namespace {

// Codes such as 133 or 147 do not fit a signed char, so the cast is required inside the braces.
// The initializer list keeps the leading zero byte.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The key values of the key events, "<none>" marking a press without a key value.
std::vector<std::string> values(const std::vector<KeyOrAnswer>& events) {
    std::vector<std::string> out;
    // Answers from the terminal are passed over and keys keep their order, so a test sees a lost
    // key as well as an invented one. answerKinds below is the counterpart that looks at the
    // answers only.
    for (const auto& e : events)
        if (const auto* key = std::get_if<Key>(&e)) out.push_back(key->value.empty() ? "<none>" : key->value);
    return out;
}

// An empty list of keys is a real expectation: the key releases of the kitty protocol, for
// instance, must produce nothing. The bytes mostly come from plain literals, which would end at a
// zero byte.
struct SequenceCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Sequences : public testing::TestWithParam<SequenceCase> {};

// Feeding and taking happen at the same moment, so nothing may depend on a wait running out: each
// sequence has to be recognised as complete by its own last byte. The check of held() shows that
// no byte stays behind to be mixed with later input.
TEST_P(Sequences, DecodeAtOnce) {
    KeyDecoder decoder;
    decoder.feed(GetParam().bytes, Monotonic{0});
    EXPECT_EQ(values(decoder.take(Monotonic{0})), GetParam().keys);
    EXPECT_TRUE(decoder.held().empty());
}

TEST_P(Sequences, DecodeTheSameWhenSplitAtAnyByte) {
    const auto& bytes = GetParam().bytes;
    // Cuts run from 1 to size - 1, so both pieces hold at least one byte. For ESC d the only cut
    // is skipped, as two reads would rightly mean Esc and then d, while ESC [ A is cut after the
    // ESC as well. Cuts between ESC and P or ] are also tried, since those two open strings. A cut
    // between ESC and the closing backslash is skipped here and covered by AnswerShapes.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        // A lone ESC at the end of a read before anything but "[" or "O" is the Esc key typed on
        // its own (ReadBoundaries below).
        if (bytes[cut - 1] == '\x1b' && (cut < 2 || bytes[cut - 2] != '\x1b') &&
            std::string_view("[OP]").find(bytes[cut]) == std::string_view::npos)
            continue;
        KeyDecoder decoder;
        decoder.feed(bytes.substr(0, cut), Monotonic{0});
        // The second piece arrives 2 ms after the first, well within the 50 ms wait, so an
        // unfinished start must still be held at this point and not be given out as keys.
        auto events = decoder.take(Monotonic{1ms});
        decoder.feed(bytes.substr(cut), Monotonic{2ms});
        // What the first piece already completed comes first, so the joined list can be compared
        // in order with the expected keys.
        for (auto& e : decoder.take(Monotonic{2ms})) events.push_back(e);
        EXPECT_EQ(values(events), GetParam().keys) << "cut after byte " << cut;
    }
}

// Some literals are split after \x1b because a hex escape swallows every hex digit that follows:
// "\x1bd" would be read as one escape and not as ESC and d. The modifier parameter is 1 plus a sum
// of bits, with Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl alone, and "\x1b[1;5D" is Ctrl+Left with
// code 115 instead of 75. In the same way 65 and 129 are 1 + 64 and 1 + 128, the lock keys, which
// must leave the plain arrow's value unchanged.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Sequences,
    testing::Values(
        // Plain bytes.
        SequenceCase{"Letters", "aZ5", {"a", "Z", "5"}}, SequenceCase{"Enter", "\r", {"\r"}},
        SequenceCase{"BackspaceAsDel", "\x7f", {"\x08"}}, SequenceCase{"BackspaceAsCtrlH", "\x08", {"\x08"}},
        SequenceCase{"Tab", "\t", {"\t"}}, SequenceCase{"CtrlLetters", "\x01\x03\x1a", {"\x01", "\x03", "\x1a"}},
        SequenceCase{
            "Utf8Umlauts", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x84\xc3\x9f", {"\x84", "\x94", "\x81", "\x8e", "\xe1"}},
        SequenceCase{"Utf8OutsideTheCodePage", "\xe2\x82\xac", {"<none>"}},
        SequenceCase{"Latin1Byte", "\xe4x", {"\x84", "x"}},
        // xterm, VTE, konsole, tmux, screen.
        SequenceCase{"CursorKeys", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        SequenceCase{"CursorKeysApplicationMode", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
        SequenceCase{"HomeEnd", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        SequenceCase{"HomeEndTilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(71), ext(79), ext(71), ext(79)}},
        SequenceCase{"InsertDeletePages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(82), ext(83), ext(73), ext(81)}},
        SequenceCase{"F1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        SequenceCase{"F5ToF12",
                     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                     {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68), ext(133), ext(134)}},
        SequenceCase{"ShiftTab", "\x1b[Z", {ext(15)}},
        SequenceCase{"CtrlCursor", "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H", {ext(115), ext(116), ext(117), ext(119)}},
        SequenceCase{"ModifiedTilde", "\x1b[3;5~\x1b[15;5~\x1b[1;2P", {ext(147), ext(98), ext(84)}},
        SequenceCase{"AltLetterAsEscPrefix",
                     "\x1b"
                     "d\x1bX\x1b"
                     "1",
                     {ext(32), ext(45), ext(120)}},
        // Linux console.
        SequenceCase{
            "LinuxF1ToF5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        // rxvt.
        SequenceCase{"RxvtF1ToF4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
        SequenceCase{"RxvtCtrlCursor", "\x1bOd\x1bOc\x1b[8^\x1b[7^", {ext(115), ext(116), ext(117), ext(119)}},
        SequenceCase{"RxvtShiftMarks", "\x1b[2$\x1b[a", {ext(82), ext(72)}},
        // The kitty keyboard protocol.
        SequenceCase{"KittyEsc", "\x1b[27u", {"\x1b"}}, SequenceCase{"KittyCtrlC", "\x1b[99;5u", {"\x03"}},
        SequenceCase{"KittyAltX", "\x1b[120;3u", {ext(45)}}, SequenceCase{"KittyShiftTab", "\x1b[9;2u", {ext(15)}},
        SequenceCase{"KittyF3", "\x1b[13~", {ext(61)}},
        SequenceCase{"KittyAllKeysText", "\x1b[97u\x1b[97;2;65u\x1b[13u\x1b[127u", {"a", "A", "\r", "\x08"}},
        SequenceCase{"KittyUmlautWithText", "\x1b[228;1;228u", {"\x84"}},
        SequenceCase{"KittyShiftedKey", "\x1b[97:65;2u", {"A"}},
        SequenceCase{"KittyTextWithoutModifiers", "\x1b[97;;97u\x1b[32;;32u", {"a", " "}},
        SequenceCase{"KittyShiftedUmlautText", "\x1b[228:196;2;196u", {"\x8e"}},
        SequenceCase{"KittyAltShiftLetter", "\x1b[97:65;4u", {ext(30)}},
        // Alternate keys, the event type and the text: longer than most reads of a key split it.
        SequenceCase{
            "KittyLongestPressWithAlternatesAndText", "\x1b[228:196:97;2:1;196u\x1b[57441;2:1u", {"\x8e", "<none>"}},
        SequenceCase{"KittyLongTextOfTwoCodePoints", "\x1b[97:65:97;1:2;97:65u", {"a"}},
        SequenceCase{"KittyCtrlLetterNoText", "\x1b[97;5u\x1b[122;5u", {"\x01", "\x1a"}},
        SequenceCase{"KittyPlainFunctionKeys", "\x1b[P\x1b[1;1Q", {ext(59), ext(60)}},
        SequenceCase{"KittyKeypad", "\x1b[57399u\x1b[57414u\x1b[57419u\x1b[57426u", {"0", "\r", ext(72), ext(83)}},
        SequenceCase{"KittyModifiersAloneArePressesWithoutValue",
                     "\x1b[57441u\x1b[57442;5u\x1b[57443;3u",
                     {"<none>", "<none>", "<none>"}},
        SequenceCase{"KittyReleasesAreNoPresses", "\x1b[57441;2:3u\x1b[97;1:3u\x1b[1;1:3A\x1b[27;1:3u", {}},
        SequenceCase{"KittyRepeatIsAPress", "\x1b[97;1:2u", {"a"}},
        SequenceCase{"KittyLocksIgnoreCapsAndNum", "\x1b[1;65A\x1b[1;129D", {ext(72), ext(75)}},
        SequenceCase{"KittyCtrlPauseIsCtrlBreak", "\x1b[57362;5u", {ext(0)}},
        // Sequences that are no key of ours vanish without taking others along.
        SequenceCase{"UnknownSequenceIsDropped", "\x1b[99~x\x1b[200~y", {"x", "y"}},
        SequenceCase{"RepliesAreNoKeys", "\x1b[?1u\x1b[5;10R\x1b[?1;2ca", {"a"}},
        // A string longer than any answer of ours is none, in one read or in many, and none of
        // its bytes is a key; one of the longest length still is an answer.
        SequenceCase{
            "OverlongDeviceControlStringIsNeitherAnswerNorKeys", "\x1bP>|" + std::string(80, 'a') + "\x1b\\x", {"x"}},
        SequenceCase{"OverlongOperatingSystemCommandIsNeitherAnswerNorKeys",
                     "\x1b]4;255;rgb:" + std::string(70, 'e') + "\x07y",
                     {"y"}},
        SequenceCase{"AStringOfTheLongestLengthIsAnAnswer", "\x1bP>|" + std::string(58, 'a') + "\x1b\\z", {"z"}},
        SequenceCase{"StringRepliesAreNoKeys",
                     "\x1bP>|XTerm(379)\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\b\x1b]4;255;rgb:eeee/eeee/eeee\x07"
                     "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1bP0+r524742\x1b\\\x1bPq#0\x1b\\c",
                     {"b", "c"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyDecoder, LoneEscAfterTheWait) {
    KeyDecoder decoder;
    decoder.feed("\x1b", Monotonic{0});
    // One millisecond before the end of the wait the ESC may still become a sequence, so nothing
    // is given out. The deadline is the time of the feed plus 50 ms, and at exactly that time the
    // key is due.
    EXPECT_TRUE(decoder.take(Monotonic{49ms}).empty());
    ASSERT_EQ(decoder.holdDeadline(), Monotonic{50ms});
    EXPECT_EQ(values(decoder.take(Monotonic{50ms})), std::vector<std::string>{"\x1b"});
    // With the key given out nothing is held any more, so there must be no deadline left for a
    // caller to wait for.
    EXPECT_FALSE(decoder.holdDeadline());
}

TEST(KeyDecoder, LateBytesAfterEscAreKeysOfTheirOwn) {
    KeyDecoder decoder;
    decoder.feed("\x1b", Monotonic{0});
    // There is no take between the two feeds, so the decoder has to notice from the times of the
    // feeds alone that the wait ran out at 50 ms. Otherwise ESC and "[A" would merge into the up
    // key.
    decoder.feed("[A", Monotonic{60ms});
    EXPECT_EQ(values(decoder.take(Monotonic{60ms})), (std::vector<std::string>{"\x1b", "[", "A"}));
    decoder.feed("\x1b", Monotonic{100ms});
    decoder.feed("x", Monotonic{200ms});
    EXPECT_EQ(values(decoder.take(Monotonic{200ms})), (std::vector<std::string>{"\x1b", "x"}));
}

// Bytes as they arrive read by read, `after` ms apart: a person typing Esc and then a key makes
// two reads; a sequence sent at once makes one, or on a slow link is cut after ESC [ or ESC O.
struct Read {
    // This is the gap since the read before, not a time since the start.
    int after;
    std::string bytes;
};
struct BoundaryCase {
    const char* name;
    std::vector<Read> reads;
    std::vector<std::string> keys;
};
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

class ReadBoundaries : public testing::TestWithParam<BoundaryCase> {};

// The cases show that the split into reads decides, and not the time alone. ESC and "2" in reads
// 12 ms apart are two keys although the 50 ms have not passed, while the same bytes in one read
// are Alt+2. After a lone ESC, a read starting with "[" is still joined to it, so "[1;5D" coming 5
// ms later gives Ctrl+Left.
TEST_P(ReadBoundaries, DecideBetweenEscThenKeyAndOneSequence) {
    KeyDecoder decoder;
    std::vector<KeyOrAnswer> events;
    Monotonic now{0};
    for (const auto& read : GetParam().reads) {
        now += std::chrono::milliseconds(read.after);
        // Taking comes before feeding, so that whatever ran out in the gap leaves the decoder
        // first. In the case of the unfinished string, 80 ms have passed here: the string is
        // dropped whole, and the "x" fed next stands on its own.
        for (auto& e : decoder.take(now)) events.push_back(e);
        decoder.feed(read.bytes, now);
    }
    // 100 ms is more than the 50 ms wait, so bytes still held are settled now. ESC P needs this:
    // it could be the start of a string, and only when nothing follows is it Alt+Shift+P with code
    // 25.
    for (auto& e : decoder.take(now + 100ms)) events.push_back(e);
    EXPECT_EQ(values(events), GetParam().keys);
}

// The names become part of the test names, so they must be unique and consist of letters and
// digits. The code 121 for Alt+2 follows on from 120 for Alt+1.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, ReadBoundaries,
    testing::Values(BoundaryCase{"EscThenDigitInALaterRead", {{0, "\x1b"}, {12, "2"}}, {"\x1b", "2"}},
                    BoundaryCase{"EscThenLetterOneMillisecondLater", {{0, "\x1b"}, {1, "d"}}, {"\x1b", "d"}},
                    BoundaryCase{"EscThenEnterInALaterRead", {{0, "\x1b"}, {10, "\r"}}, {"\x1b", "\r"}},
                    BoundaryCase{"EscThenEscInALaterRead", {{0, "\x1b"}, {10, "\x1b"}}, {"\x1b", "\x1b"}},
                    BoundaryCase{"EscAndDigitInOneReadIsAlt",
                                 {{0, "\x1b"
                                      "2"}},
                                 {ext(121)}},
                    BoundaryCase{"CsiCutAfterItsStart", {{0, "\x1b["}, {5, "B"}}, {ext(80)}},
                    BoundaryCase{"Ss3CutAfterItsStart", {{0, "\x1bO"}, {5, "A"}}, {ext(72)}},
                    BoundaryCase{"CsiCutAfterTheEsc", {{0, "\x1b"}, {5, "[1;5D"}}, {ext(115)}},
                    BoundaryCase{"CsiCutInItsParameters", {{0, "\x1b[1;"}, {5, "5C"}}, {ext(116)}},
                    BoundaryCase{"StringAnswerCutBeforeItsEnd", {{0, "\x1bP>|tmux 3.3a\x1b"}, {5, "\\x"}}, {"x"}},
                    BoundaryCase{"AltShiftPAlone", {{0, "\x1bP"}}, {ext(25)}},
                    BoundaryCase{"UnfinishedStringIsDroppedWhole", {{0, "\x1bP>|abc"}, {80, "x"}}, {"x"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyDecoder, StringAnswersEndAtTheirTerminatorAndComeOutAsAnswers) {
    KeyDecoder decoder;
    decoder.feed("\x1bP>|XTerm(379)\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\\x1bP0+r524742\x1b\\"
                 "\x1b]4;255;rgb:eeee/eeee/eeee\x07x",
                 Monotonic{0});
    const auto events = decoder.take(Monotonic{0});
    // Four answers and one key; the ASSERT keeps the indexed reads below within bounds. A wrong
    // kind of event makes std::get throw, which fails the test too.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<platform::TerminalName>(std::get<platform::TerminalAnswer>(events[0])));
    EXPECT_TRUE(std::holds_alternative<platform::Capability>(std::get<platform::TerminalAnswer>(events[1])));
    // The answer that starts with 0+r comes out as a Capability just like the one that starts with
    // 1+r.
    EXPECT_TRUE(std::holds_alternative<platform::Capability>(std::get<platform::TerminalAnswer>(events[2])));
    EXPECT_TRUE(std::holds_alternative<platform::PaletteColour>(std::get<platform::TerminalAnswer>(events[3])));
    EXPECT_EQ(values(events), std::vector<std::string>{"x"});
}

// How the terminals end their string answers: ST, BEL, or (rxvt-unicode, for a question ended
// by ST) an ESC that no backslash follows, which then starts the next sequence. No byte of an
// answer comes out as a key, whether the bytes arrive in one read, in two cut at any byte, or
// one byte per read.
struct AnswerShape {
    const char* name;
    std::string bytes;
    // These are the words answerKinds gives. Answers and keys are compared as two separate lists,
    // so the order between an answer and a key is not checked by these cases.
    std::vector<std::string> answers; // the kinds, in order
    std::vector<std::string> keys;
};
void PrintTo(const AnswerShape& c, std::ostream* os) { *os << c.name; }

// Reduces the events to one word per answer, which lets a whole sequence be compared in a single
// check. Keys are left out, as values() covers them.
std::vector<std::string> answerKinds(const std::vector<KeyOrAnswer>& events) {
    std::vector<std::string> kinds;
    for (const auto& e : events) {
        const auto* answer = std::get_if<platform::TerminalAnswer>(&e);
        if (!answer) continue;
        // Kinds without a word of their own end up as "other" and are not skipped, so an
        // unexpected answer makes the comparison fail.
        if (std::holds_alternative<platform::PaletteColour>(*answer))
            kinds.push_back("palette");
        else if (std::holds_alternative<platform::DeviceAttributes>(*answer))
            kinds.push_back("attributes");
        else if (std::holds_alternative<platform::TerminalName>(*answer))
            kinds.push_back("name");
        else if (std::holds_alternative<platform::Capability>(*answer))
            kinds.push_back("capability");
        else
            kinds.push_back("other");
    }
    return kinds;
}

// A capability answer (colors=256) whose body, padded after the capability, is `body` bytes long,
// without its end.
std::string capabilityOfLength(std::size_t body) {
    // The capability itself is 22 bytes long, so a body of 60 gets 38 semicolons as padding. A
    // body below 22 must not be asked for: the unsigned subtraction would wrap round to a huge
    // length. The ESC P in front is not counted as part of the body.
    const std::string capability = "1+r636f6c6f7273=323536";
    return "\x1bP" + capability + std::string(body - capability.size(), ';');
}

class AnswerShapes : public testing::TestWithParam<AnswerShape> {
protected:
    // Checks both sides of the same events, so a byte of an answer that leaks out as a key fails
    // even when the answer itself was recognised. The text in how tells which way of cutting the
    // bytes went wrong.
    void expectDecoded(const std::vector<KeyOrAnswer>& events, const std::string& how) {
        EXPECT_EQ(answerKinds(events), GetParam().answers) << how;
        EXPECT_EQ(values(events), GetParam().keys) << how;
    }
};

TEST_P(AnswerShapes, ComeOutAsAnswersInOneRead) {
    KeyDecoder decoder;
    decoder.feed(GetParam().bytes, Monotonic{0});
    auto events = decoder.take(Monotonic{0});
    // The second take comes after the wait has run out. It brings out what had to be held at
    // first, such as a string that ends in a lone ESC with nothing after it: that must give the
    // palette answer and no Esc key.
    for (auto& e : decoder.take(Monotonic{100ms})) events.push_back(e);
    expectDecoded(events, "one read");
}

TEST_P(AnswerShapes, ComeOutTheSameCutAtAnyByte) {
    const auto& bytes = GetParam().bytes;
    // No cut is left out here, unlike in the Sequences test. Even between the ESC and the
    // backslash of a terminator, or between two ESCs, the outcome has to be the same, because an
    // ESC that arrives while a string is open is not the Esc key.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        KeyDecoder decoder;
        decoder.feed(bytes.substr(0, cut), Monotonic{0});
        // This take at 1 ms sees only the first piece and must not settle it too early. If an ESC
        // at its end were judged now, a backslash in the second piece would come out as a key.
        auto events = decoder.take(Monotonic{1ms});
        decoder.feed(bytes.substr(cut), Monotonic{2ms});
        for (auto& e : decoder.take(Monotonic{100ms})) events.push_back(e);
        expectDecoded(events, "cut after byte " + std::to_string(cut));
    }
}

TEST_P(AnswerShapes, ComeOutTheSameOneBytePerRead) {
    KeyDecoder decoder;
    std::vector<KeyOrAnswer> events;
    Monotonic now{0};
    for (const char byte : GetParam().bytes) {
        for (auto& e : decoder.take(now)) events.push_back(e);
        decoder.feed(std::string(1, byte), now);
        // At one byte per millisecond the longest answers take more than the wait: ESC P and a
        // body of 60 make 62 bytes and so about 62 ms. The 50 ms therefore have to count from the
        // latest bytes, as counting from the first ESC would give up the string before its end.
        now += 1ms;
    }
    for (auto& e : decoder.take(now + 100ms)) events.push_back(e);
    expectDecoded(events, "one byte per read");
}

// A body is what stands between the opening two bytes and the end. In the last case "4;255;rgb:"
// is 10 bytes, and 51 more make 61, one over the limit of 60. A string that is too long yields no
// answer, but the lone ESC that ends it still starts the next sequence, so the attributes after it
// must arrive.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, AnswerShapes,
    testing::Values(
        AnswerShape{"PaletteEndedByBel", "\x1b]4;255;rgb:eeee/eeee/eeee\x07\x1b[?1;2c", {"palette", "attributes"}, {}},
        AnswerShape{"PaletteEndedBySt", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?1;2c", {"palette", "attributes"}, {}},
        AnswerShape{"RxvtUnicodePaletteEndedByALoneEsc",
                    "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\x1b[?1;2c",
                    {"palette", "attributes"},
                    {}},
        AnswerShape{"NameEndedByALoneEsc", "\x1bP>|rxvt\x1b\x1b[?1;2c", {"name", "attributes"}, {}},
        AnswerShape{"TheLoneEscStartsTheNextSequence",
                    "\x1b]4;255;rgb:eeee/eeee/eeee\x1b[?1;2c",
                    {"palette", "attributes"},
                    {}},
        AnswerShape{"ALoneEscLastAndNothingAfter", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b", {"palette"}, {}},
        AnswerShape{
            "AKeyAfterTheAnswers", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\x1b[?1;2c\r", {"palette", "attributes"}, {"\r"}},
        // The longest body is 60 bytes however the string ends; one more and it is none, also
        // when its lone ESC ends a read (a fuzzer found the two reads judged apart).
        AnswerShape{
            "ALongestBodyEndedByALoneEsc", capabilityOfLength(60) + "\x1b\x1b[?1;2c", {"capability", "attributes"}, {}},
        AnswerShape{"ALongestBodyEndedBySt", capabilityOfLength(60) + "\x1b\\x", {"capability"}, {"x"}},
        AnswerShape{"ABodyOf61EndedByALoneEsc", capabilityOfLength(61) + "\x1b\x1b[?1;2c", {"attributes"}, {}},
        AnswerShape{
            "ABodyOf62EndedByALoneEscAndAKey", capabilityOfLength(62) + "\x1b\x1b[?1;2cx", {"attributes"}, {"x"}},
        AnswerShape{"ABodyOf62EndedByALoneEscLast", capabilityOfLength(62) + "\x1b", {}, {}},
        AnswerShape{"ABodyOf61EndedBySt", capabilityOfLength(61) + "\x1b\\x", {}, {"x"}},
        AnswerShape{"APaletteBodyOf61EndedByBel", "\x1b]4;255;rgb:" + std::string(51, 'e') + "\x07x", {}, {"x"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyDecoder, TwoEscsAreTwoKeys) {
    KeyDecoder decoder;
    decoder.feed("\x1b\x1b", Monotonic{0});
    // The second ESC settles the first at once, so that one is a key without any wait. The second
    // has nothing after it and is held until 50 ms.
    EXPECT_EQ(values(decoder.take(Monotonic{0})), std::vector<std::string>{"\x1b"});
    EXPECT_EQ(values(decoder.take(Monotonic{50ms})), std::vector<std::string>{"\x1b"});
}

TEST(KeyDecoder, UnfinishedUtf8IsHeldThenGivenUp) {
    KeyDecoder decoder;
    decoder.feed("\xc3", Monotonic{0});
    // The byte 0xC3 opens a two-byte UTF-8 character, so it is held and not read as Latin-1. With
    // 0xA4 it makes U+00E4, whose code page 437 value is 0x84. The case Latin1Byte shows the other
    // way: 0xE4 followed by "x" cannot be UTF-8 and is taken by itself.
    EXPECT_TRUE(decoder.take(Monotonic{10ms}).empty());
    decoder.feed("\xa4", Monotonic{20ms});
    EXPECT_EQ(values(decoder.take(Monotonic{20ms})), std::vector<std::string>{"\x84"});
}

TEST(KeyDecoder, ControlSequenceAnswersComeOutAmongTheKeysInOrder) {
    KeyDecoder decoder;
    // The four parts follow each other without a gap: an answer with flags, a cursor report for
    // row 24 and column 7, the key q, and the device attributes. The key must keep its place
    // between the answers, at index 2.
    decoder.feed("\x1b[?13u\x1b[24;7Rq\x1b[?62;22c", Monotonic{0});
    const auto events = decoder.take(Monotonic{0});
    ASSERT_EQ(events.size(), 4u);
    // std::get throws if the event at this index is a key, so a wrong order fails the test here.
    const auto answer = [&](std::size_t i) { return std::get<platform::TerminalAnswer>(events[i]); };
    EXPECT_EQ(std::get<platform::KittyFlags>(answer(0)).flags, 13);
    EXPECT_EQ(std::get<platform::CursorReport>(answer(1)).column, 7);
    // This looks at the bytes the key came from, while the other tests compare its value.
    EXPECT_EQ(std::get<Key>(events[2]).bytes, "q");
    EXPECT_TRUE(std::holds_alternative<platform::DeviceAttributes>(answer(3)));
}

} // namespace
