// The real audio path: SDL's disk driver captures what a device would have sounded.
#include "platform/sound/posix/sdl_audio.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/speaker.h"
#include "support/fake_clock.h"
#include "support/sound_library_environment.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* alarm = "T255L50O2CBCBCBCBCBCBCBCBC";
constexpr double rate = platform::SdlAudio::sampleRate;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Catches everything written to file descriptor 2 while it lives.
class StderrCapture {
public:
    explicit StderrCapture(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text() {
        restore();
        return readFile(path_);
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

// Before any test of this file has loaded SDL: an output that sounded nothing loads nothing.
TEST(SdlAudioLoading, NoTuneLoadsNoLibrary) {
    const auto loaded = [] {
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (sdl != nullptr) dlclose(sdl);
        return sdl != nullptr;
    };
    if (loaded()) GTEST_SKIP() << "SDL was loaded by an earlier test in this process";
    {
        platform::SdlAudio audio;
        audio.silence();
        audio.close();
        EXPECT_FALSE(audio.deviceOpen());
        EXPECT_TRUE(audio.drained());
    }
    EXPECT_FALSE(loaded());
}

struct SdlAudioTest : testing::Test {
    // The capture, the caught stderr and the sound libraries' own folders stay in here.
    testing_support::TempDir scratch;
    testing_support::SoundLibraryScratch sound{scratch.path()};

    std::string scratchFile(const char* name) const { return (scratch.path() / name).string(); }

    void SetUp() override {
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (sdl == nullptr) GTEST_SKIP() << "libSDL2-2.0.so.0 cannot be loaded: " << dlerror();
        dlclose(sdl);
        unsetenv("SDL_DISKAUDIODELAY");
        unsetenv("ALSA_CONFIG_PATH");
    }

    // Plays the alarm tune through the disk driver in real time and returns the samples written.
    std::vector<std::int16_t> captureAlarm() {
        const std::string file = scratchFile("capture");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        platform::SystemClock clock;
        platform::SdlAudio audio;
        platform::Speaker speaker(clock, audio);
        speaker.playMusic(alarm);
        EXPECT_TRUE(audio.deviceOpen());
        // The last tick may still be queued; then closing writes the driver's file out.
        const auto giveUp = clock.now() + 2s;
        while (!audio.drained() && clock.now() < giveUp) clock.sleepUntil(clock.now() + 1ms);
        EXPECT_TRUE(audio.drained());
        audio.close();
        const std::string bytes = readFile(file);
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::copy(bytes.begin(), bytes.begin() + static_cast<long>(samples.size() * 2),
                  reinterpret_cast<char*>(samples.data()));
        return samples;
    }
};

// One tone of the capture, told apart from its neighbours by the length of its half-periods.
struct CapturedTone {
    bool high;        // half-periods shorter than 70 samples: B at 494 Hz, else C at 262 Hz
    long samples = 0; // from the first to the last of its half-periods
    std::vector<long> halfPeriods;
};

TEST_F(SdlAudioTest, CapturedAlarmTuneIsSeventeenAlternatingTonesOf262And494Hz) {
    const std::vector<std::int16_t> samples = captureAlarm();
    long first = -1, last = -1;
    for (long i = 0; i < static_cast<long>(samples.size()); ++i) {
        if (samples[static_cast<std::size_t>(i)] == 0) continue;
        if (first < 0) first = i;
        last = i;
    }
    ASSERT_GE(first, 0) << "nothing sounded";
    // 153 ticks = 262.61 ms, without a gap.
    EXPECT_EQ(last - first + 1, 12605);
    for (long i = first; i <= last; ++i) {
        const int s = samples[static_cast<std::size_t>(i)];
        ASSERT_TRUE(s == 8192 || s == -8192) << "sample " << i << " is " << s;
    }

    // Half-periods: runs of one sign. The first and the last are not classified on their own
    // (the last is cut short by the end); a run across a tone change joins either tone.
    std::vector<long> runs;
    long start = first;
    for (long i = first + 1; i <= last + 1; ++i) {
        if (i == last + 1 ||
            (samples[static_cast<std::size_t>(i)] > 0) != (samples[static_cast<std::size_t>(i - 1)] > 0)) {
            runs.push_back(i - start);
            start = i;
        }
    }
    std::vector<CapturedTone> tones;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const bool high = runs[r] < 70;
        if (tones.empty() || (r + 1 < runs.size() && tones.back().high != high)) {
            tones.push_back({high, 0, {}});
        }
        tones.back().samples += runs[r];
        tones.back().halfPeriods.push_back(runs[r]);
    }

    ASSERT_EQ(tones.size(), 17u);
    for (std::size_t t = 0; t < tones.size(); ++t) {
        SCOPED_TRACE("tone " + std::to_string(t + 1));
        EXPECT_EQ(tones[t].high, t % 2 == 1);
        // 9 ticks = 15.45 ms; a boundary found by half-periods is good to about one of them.
        EXPECT_NEAR(static_cast<double>(tones[t].samples) / rate * 1000, 15.45, 2.0);
        // The frequency from the inner half-periods, which lie wholly inside the tone.
        const auto& h = tones[t].halfPeriods;
        ASSERT_GE(h.size(), 4u);
        long inner = 0;
        for (std::size_t i = 1; i + 1 < h.size(); ++i) inner += h[i];
        const double hz = rate * static_cast<double>(h.size() - 2) / (2.0 * static_cast<double>(inner));
        EXPECT_NEAR(hz, t % 2 == 0 ? 262.0 : 494.0, 3.0);
    }
}

TEST_F(SdlAudioTest, OpeningTheDeviceKeepsStderrQuietAndInstallsNoSignalHandlers) {
    struct sigaction intBefore {
    }, termBefore{}, intAfter{}, termAfter{};
    sigaction(SIGINT, nullptr, &intBefore);
    sigaction(SIGTERM, nullptr, &termBefore);
    StderrCapture captured(scratchFile("stderr"));
    // The disk driver announces itself as a critical log message; it must not reach stderr.
    captureAlarm();
    EXPECT_EQ(captured.text(), "");
    sigaction(SIGINT, nullptr, &intAfter);
    sigaction(SIGTERM, nullptr, &termAfter);
    EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);
    EXPECT_EQ(termAfter.sa_handler, termBefore.sa_handler);
}

struct NoDevice {
    const char* name;
    const char* driver;
    bool emptyAlsaConfig;
};

void PrintTo(const NoDevice& device, std::ostream* os) { *os << device.name; }

class SdlAudioWithoutDevice : public SdlAudioTest, public testing::WithParamInterface<NoDevice> {};

TEST_P(SdlAudioWithoutDevice, IsSilentOnStderrAndKeepsTheTiming) {
    if (IsSkipped()) return;
    scratch.write("alsa.conf", ""); // an empty configuration
    const std::string config = scratchFile("alsa.conf");
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    // alsa-lib with an empty configuration knows no PCM "default" and says so on stderr.
    if (GetParam().emptyAlsaConfig) setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    testing_support::FakeClock clock;
    StderrCapture captured(scratchFile("stderr"));
    {
        platform::SdlAudio audio;
        platform::Speaker speaker(clock, audio);
        speaker.playMusic(alarm);
        EXPECT_FALSE(audio.deviceOpen());
        EXPECT_TRUE(audio.drained());
        // 152 ticks, as with a device.
        EXPECT_GE(clock.now(), 260'895'000ns);
        EXPECT_LE(clock.now(), 260'896'000ns);
        speaker.playMusic(alarm);
        speaker.stop();
    }
    EXPECT_EQ(captured.text(), "");
    unsetenv("ALSA_CONFIG_PATH");
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlAudioWithoutDevice,
                         testing::Values(NoDevice{"UnknownDriver", "no-such-driver", false},
                                         NoDevice{"AlsaWithoutPcm", "alsa", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
