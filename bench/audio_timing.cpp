// The alarm tune's timing and the cost of the audio device: see audio_timing.h.
#include "bench/audio_timing.h"

#include <sys/resource.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/music.h"
#include "platform/sdl_audio.h"
#include "platform/speaker.h"

namespace bench {
namespace {

constexpr const char* alarmTune = "T255L50O2CBCBCBCBCBCBCBCBC";

double ms(platform::Monotonic d) { return static_cast<double>(d.count()) / 1e6; }

double peakRssMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double ticksMs(long long ticks) {
    return static_cast<double>(ticks * platform::musicClockDivisor) * 1000.0 / platform::musicClockHz;
}

} // namespace

double alarmTuneMs() { return ticksMs(153); }
double alarmTuneReturnMs() { return ticksMs(152); }

AudioFigures measureAudio(const std::string& driver) {
    if (driver.empty()) ::unsetenv("SDL_AUDIODRIVER");
    else ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    AudioFigures figures;
    figures.output = driver.empty() ? "host default" : driver;
    platform::SystemClock clock;
    platform::SdlAudio audio;
    platform::Speaker speaker(clock, audio);

    // The first tune loads SDL and opens the device: its cost on its own, then the whole call.
    platform::MusicState music;
    const platform::ToneQueue tones = platform::parseMusic(alarmTune, music);
    figures.peakBeforeMib = peakRssMib();
    const auto opening = clock.now();
    audio.play(tones);
    figures.openMs = ms(clock.now() - opening);
    figures.peakAfterMib = peakRssMib();
    figures.deviceOpened = audio.deviceOpen();
    audio.silence();

    for (int call = 0; call < 3; ++call) {
        const auto start = clock.now();
        speaker.playMusic(alarmTune);
        figures.playMusicMs.push_back(ms(clock.now() - start));
    }
    speaker.stop();
    audio.close();
    ::unsetenv("SDL_AUDIODRIVER");
    return figures;
}

} // namespace bench
