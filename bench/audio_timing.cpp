// The alarm tune's timing and the cost of the audio device: see audio_timing.h.
#include "bench/audio_timing.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/clock/clock.h"
#include "platform/sound/music.h"
#include "platform/sound/posix/sdl_audio.h"
#include "platform/sound/speaker.h"

namespace bench {
namespace {

constexpr const char* alarmTune = "T255L50O2CBCBCBCBCBCBCBCBC";

double ms(platform::Monotonic d) { return static_cast<double>(d.count()) / 1e6; }

// The resident memory now (VmRSS), in MiB.
double residentMib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

double ticksMs(long long ticks) {
    return static_cast<double>(ticks * platform::musicClockDivisor) * 1000.0 / platform::musicClockHz;
}

} // namespace

double alarmTuneMs() { return ticksMs(153); }
double alarmTuneReturnMs() { return ticksMs(152); }

AudioFigures measureAudio(const std::string& driver) {
    if (driver.empty())
        ::unsetenv("SDL_AUDIODRIVER");
    else
        ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    AudioFigures figures;
    figures.output = driver.empty() ? "host default" : driver;
    platform::SystemClock clock;
    platform::SdlAudio audio;
    platform::Speaker speaker(clock, audio);

    // The first tune loads SDL and opens the device: its cost on its own, then the whole call.
    platform::MusicState music;
    const platform::ToneQueue tones = platform::parseMusic(alarmTune, music);
    figures.residentBeforeMib = residentMib();
    const auto opening = clock.now();
    audio.play(tones);
    figures.openMs = ms(clock.now() - opening);
    figures.residentAfterMib = residentMib();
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
