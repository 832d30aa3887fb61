#include "platform/sound/square_wave.h"

#include <gtest/gtest.h>

namespace {

using platform::ToneQueue;

TEST(SampleAtTick, RoundsTheMusicClockToTheNearestSample) {
    // 153 ticks of the alarm tune: 12605.38 samples at 48 kHz, 11581.19 at 44.1 kHz.
    EXPECT_EQ(platform::sampleAtTick(153, 48000), 12605);
    EXPECT_EQ(platform::sampleAtTick(153, 44100), 11581);
    EXPECT_EQ(platform::sampleAtTick(9, 48000), 741);   // 741.49
    EXPECT_EQ(platform::sampleAtTick(18, 48000), 1483); // 1482.99
    EXPECT_EQ(platform::sampleAtTick(0, 48000), 0);
}

TEST(RenderSquareWave, EachToneEndsAtItsRoundedBoundary) {
    const auto samples = platform::renderSquareWave({{262, 9}, {0, 9}, {494, 9}}, 48000, 100);
    ASSERT_EQ(samples.size(), 2224u); // round(27 ticks) = 2224.4
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool rest = i >= 741 && i < 1483;
        if (rest) {
            EXPECT_EQ(samples[i], 0) << i;
        } else {
            EXPECT_TRUE(samples[i] == 100 || samples[i] == -100) << i;
        }
    }
    EXPECT_EQ(samples[0], 100);
}

TEST(RenderSquareWave, PhaseRunsOnAcrossToneChanges) {
    // Split into two tones of the same pitch, the wave must not restart at the boundary.
    EXPECT_EQ(platform::renderSquareWave({{1000, 5}, {1000, 13}}, 48000, 7),
              platform::renderSquareWave({{1000, 18}}, 48000, 7));
}

TEST(RenderSquareWave, HalfPeriodsMatchTheFrequency) {
    const auto samples = platform::renderSquareWave({{262, 600}}, 48000, 1);
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) changes += samples[i] != samples[i - 1];
    // 600 ticks = 1.0299 s of 262 Hz: 2 changes a period.
    const double seconds = static_cast<double>(samples.size()) / 48000;
    EXPECT_NEAR(changes / seconds / 2, 262.0, 1.0);
}

} // namespace
