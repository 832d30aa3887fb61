// How exactly the host keeps the PC's timing: sleeps on the monotonic clock, the return of
// playMusic, and what the audio device costs at the first tune.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/music.h"
#include "platform/sdl_audio.h"
#include "platform/speaker.h"

namespace {

using platform::Monotonic;

constexpr const char* alarmTune = "T255L50O2CBCBCBCBCBCBCBCBC";

// Monotonic counts nanoseconds, so clockTicks(36) prints as 1977.314 ms and clockTicks(91) as
// 4998.211 ms.
double ms(Monotonic d) { return static_cast<double>(d.count()) / 1e6; }

// Clock ticks of the PC's time-of-day clock, 65536 / 1193182 s each.
Monotonic clockTicks(long long n) { return Monotonic{n * 65536LL * 1'000'000'000LL / 1193182LL}; }

// Linux gives ru_maxrss in KiB, and it is the highest value so far, which never falls. A
// difference of two readings therefore shows only growth beyond the earlier peak.
double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void benchSleeps(platform::SystemClock& clock) {
    std::printf("sleepUntil on CLOCK_MONOTONIC\n");
    std::printf("  %-22s %12s %12s %10s\n", "wait", "exact ms", "measured ms", "off ms");
    const struct {
        const char* name;
        Monotonic length;
    } waits[] = {{"1 s (time-of-day wait)", std::chrono::seconds(1)},
                 {"36 ticks (sleep 2)", clockTicks(36)},
                 {"91 ticks (sleep 5)", clockTicks(91)}};
    for (const auto& w : waits) {
        const Monotonic start = clock.now();
        // The wake-up time is absolute, so whatever passes between reading the clock and going to
        // sleep does not lengthen the wait.
        clock.sleepUntil(start + w.length);
        const Monotonic took = clock.now() - start;
        std::printf("  %-22s %12.3f %12.3f %+10.3f\n", w.name, ms(w.length), ms(took),
                    ms(took - w.length));
    }
}

void benchPlayMusic(platform::SystemClock& clock, const char* label) {
    // One device object and one speaker serve all three calls, so a cost paid only once shows in
    // call 1 and not in 2 and 3. Each benchPlayMusic starts with a new pair.
    platform::SdlAudio audio;
    platform::Speaker speaker(clock, audio);
    for (int call = 1; call <= 3; ++call) {
        const Monotonic start = clock.now();
        speaker.playMusic(alarmTune);
        const Monotonic took = clock.now() - start;
        std::printf("  %-28s %d %12.3f %+10.3f  device %s\n", label, call, ms(took),
                    ms(took) - 260.896, audio.deviceOpen() ? "open" : "none");
    }
    // playMusic is expected back after 260.896 ms of a tune that sounds 262.61 ms, so the third
    // call can leave a last bit of tone behind.
    speaker.stop();
}

} // namespace

int main() {
    platform::SystemClock clock;
    benchSleeps(clock);

    // The first tune on the host's own device (or the driver SDL_AUDIODRIVER names): the cost of
    // loading SDL and opening the device, paid once per run.
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    std::printf("\nOpening the audio device (%s)\n", chosen ? chosen : "host default");
    {
        platform::MusicState music;
        // Parsed before the timer starts, and played on the device object without a Speaker, so
        // that neither the parsing nor the wait for the tune's end is in the measured time.
        const platform::ToneQueue tones = platform::parseMusic(alarmTune, music);
        const double rssBefore = peakRssMb();
        platform::SdlAudio audio;
        const Monotonic start = clock.now();
        audio.play(tones);
        const Monotonic took = clock.now() - start;
        audio.silence();
        const double rssAfter = peakRssMb();
        std::printf("  load + init + open + queue %10.3f ms, device %s\n", ms(took),
                    audio.deviceOpen() ? "open" : "none");
        std::printf("  peak RSS %.1f MB before, %.1f MB after (+%.1f MB)\n", rssBefore, rssAfter,
                    rssAfter - rssBefore);
        const Monotonic closing = clock.now();
        audio.close();
        std::printf("  close %.3f ms\n", ms(clock.now() - closing));
    }

    std::printf("\nplayMusic of the alarm tune: return after 152 ticks = 260.896 ms "
                "(the tune sounds 262.61 ms)\n");
    std::printf("  %-28s %s %12s %10s\n", "output", "#", "measured ms", "off ms");
    benchPlayMusic(clock, chosen ? chosen : "host default");
    // This comes last because the variable is not put back, and because `chosen` points into the
    // environment: setenv may make that pointer invalid, so it must have been printed before.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    benchPlayMusic(clock, "no device");
    return 0;
}
