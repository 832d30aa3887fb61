/*
 * Checks parseMusic, which turns a music string into a queue of tones, each a frequency in hertz
 * and a length in ticks, while a MusicState carries tempo, note length and octave from call to
 * call. One table compares strings, parsed from a fresh state, with the exact queue expected.
 * Another test passes two strings through one state, and a second table holds strings that must
 * throw and leave the state untouched.
 */
#include "platform/sound/music.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/host/failure.h"

namespace {

using platform::MusicState;
using platform::ToneQueue;

// Even places are C and odd ones B, so the tune starts and ends on C: 17 tones of 9 ticks, 153 in
// all, without rests.
ToneQueue alarmTune() {
    ToneQueue tones;
    for (int i = 0; i < 17; ++i) tones.push_back({i % 2 == 0 ? 262 : 494, 9});
    return tones;
}

struct ParseCase {
    const char* music;
    ToneQueue tones;
};

// GoogleTest finds this by argument-dependent lookup and names the failing case by its string.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.music << '"'; }

class MusicParse : public testing::TestWithParam<ParseCase> {};

TEST_P(MusicParse, GivesTheToneQueueOfThePcSpeaker) {
    MusicState state;
    EXPECT_EQ(platform::parseMusic(GetParam().music, state), GetParam().tones);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, MusicParse,
    testing::Values(
        // 96000 div 12750 = 7 units: 6 sounding = 9 ticks, no rest since 7 div 8 = 0.
        ParseCase{"T255L50O2CBCBCBCBCBCBCBCBC", alarmTune()}, ParseCase{"t255\tl50 o2 cbcbcbcb cbcbcbcbc", alarmTune()},
        ParseCase{"", {}}, ParseCase{"T200 L8 O3", {}},
        // Defaults T120 L4 O4: 200 units, 175 sounding = 262 ticks, rest 25 units = 37 ticks;
        // C of octave 4 is 4186 / 4 = 1046.5, a half rounding up.
        ParseCase{"C", {{1047, 262}, {0, 37}}}, ParseCase{"T32L1C", {{1047, 3937}, {0, 562}}},
        ParseCase{"L64T255c", {{1047, 6}}}, ParseCase{"L8T200D", {{1175, 78}, {0, 10}}},
        ParseCase{"T255L64O0A O0B O1F O3E O5D O6G", {{110, 6}, {123, 6}, {175, 6}, {659, 6}, {2350, 6}, {6272, 6}}},
        // Leading zeros and blanks before the number.
        ParseCase{"T0255 L 50 O\t2 C", {{262, 9}}}));

TEST(MusicState, CarriesOverToTheNextString) {
    MusicState state;
    EXPECT_TRUE(platform::parseMusic("O2L50", state).empty());
    // The fields are tempo, length and octave. The string sounded nothing but still set two of
    // them, and the tempo kept its default of 120.
    EXPECT_EQ(state, (MusicState{120, 50, 2}));
    // 96000 div 6000 = 16 units: 14 sounding = 21 ticks, rest 2 = 3 ticks.
    EXPECT_EQ(platform::parseMusic("C", state), (ToneQueue{{262, 21}, {0, 3}}));
}

class MalformedMusic : public testing::TestWithParam<std::string> {};

TEST_P(MalformedMusic, FailsWithFiveAndLeavesTheStateAsItWas) {
    // All three values differ from the defaults 120, 4 and 4, so a state reset to defaults is
    // caught as well as one changed halfway.
    const MusicState before{200, 16, 3};
    MusicState state = before;
    try {
        platform::parseMusic(GetParam(), state);
        FAIL() << "no failure for " << GetParam();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number, platform::FailureNumber::illegalFunctionCall);
    }
    EXPECT_EQ(state, before);
}

INSTANTIATE_TEST_SUITE_P(Strings, MalformedMusic,
                         testing::Values("X", "T", "Tx", "T31", "T256", "L", "L0", "L65", "O", "O7", "O-1",
                                         "T99999999999999999999", "C#", "C+", "C-", "C4", "C.", "P4", "N40", ">", "<",
                                         "MB", "ML", "X5", "C;D", "\xFF",
                                         // Commands before the fault must not take effect.
                                         "T255L50O2CX", "O6L64 T"));

} // namespace
