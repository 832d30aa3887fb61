// The speaker's side of the benchmarks, measured in this process on the launcher's own
// classes: how long playMusic of the alarm tune takes to return, and what opening the audio
// device costs the first time.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct AudioFigures {
    std::string output;           // the SDL driver used ("host default", "disk", ...)
    bool deviceOpened = false;    // whether the first tune found a device
    double openMs = 0;            // loading SDL, initialising it and opening the device
    double residentBeforeMib = 0; // resident memory before and after that
    double residentAfterMib = 0;
    std::vector<double> playMusicMs; // three calls of playMusic with the alarm tune
};

// Plays the alarm tune through SdlAudio and the Speaker on `driver` (empty: SDL's choice); the
// environment's SDL_AUDIODRIVER is set for it. Needs no device: without one the timing stays.
AudioFigures measureAudio(const std::string& driver);

// The exact lengths: the tune sounds 153 music-clock ticks, playMusic returns after 152.
double alarmTuneMs();
double alarmTuneReturnMs();

} // namespace bench
