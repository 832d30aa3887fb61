/*
 * Checks that playing a music string hands its tones to the audio output in one piece and then
 * holds the caller until one tick is left. A fake clock stands in for real time and a recording
 * output keeps what was handed over and when, so durations can be compared exactly. The parser's
 * settings stay in the speaker between calls.
 */
#include "platform/sound/speaker.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/host/failure.h"
#include "support/fake_clock.h"
#include "support/recording_audio.h"

namespace {

using namespace std::chrono_literals;
using platform::Monotonic;
using platform::ToneQueue;

constexpr const char* alarm = "T255L50O2CBCBCBCBCBCBCBCBC";

// The clock must stay declared first: members are built in this order, and the other two take it
// in their initializers.
struct SpeakerTest : testing::Test {
    testing_support::FakeClock clock;
    testing_support::RecordingAudio audio{clock};
    platform::Speaker speaker{clock, audio};
};

TEST_F(SpeakerTest, AlarmTuneIsHandedOverAtOnceAndReturnsWhenOneTickIsLeft) {
    clock.advance(1s);
    speaker.playMusic(alarm);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].at, Monotonic{1s});
    EXPECT_EQ(audio.played[0].tones.size(), 17u);
    // 152 of the 153 ticks of 2048 / 1193182 s: 260.8957 ms.
    const Monotonic took = clock.now() - 1s;
    EXPECT_GE(took, 260'895'000ns);
    EXPECT_LE(took, 260'896'000ns);
}

TEST_F(SpeakerTest, EveryCallOfTheAlarmSoundsAndTakesTheSame) {
    speaker.playMusic(alarm);
    const Monotonic first = clock.now();
    speaker.playMusic(alarm);
    // Exactly twice, so the second call must not also wait out the tick the first one left.
    EXPECT_EQ(clock.now(), 2 * first);
    ASSERT_EQ(audio.played.size(), 2u);
    EXPECT_EQ(audio.played[0].tones, audio.played[1].tones);
}

TEST_F(SpeakerTest, MusicStateLastsFromOneCallToTheNext) {
    speaker.playMusic("O2L50");
    EXPECT_TRUE(audio.played.empty());
    EXPECT_EQ(clock.now(), Monotonic{0});
    speaker.playMusic("C");
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].tones, (ToneQueue{{262, 21}, {0, 3}}));
}

TEST_F(SpeakerTest, MalformedStringFailsBeforeAnythingSoundsOrWaits) {
    try {
        speaker.playMusic("O2C#");
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number, platform::FailureNumber::illegalFunctionCall);
    }
    EXPECT_TRUE(audio.played.empty());
    EXPECT_EQ(clock.now(), Monotonic{0});
    // Gives 1047 Hz, the C of the default octave 4; had the O2 of the failed string stuck, it
    // would be 262.
    speaker.playMusic("L64T255C");
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].tones, (ToneQueue{{1047, 6}}));
}

TEST_F(SpeakerTest, StopSilencesTheOutput) {
    speaker.playMusic(alarm);
    speaker.stop();
    EXPECT_EQ(audio.silenced, 1);
}

} // namespace
