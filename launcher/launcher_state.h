// The one record that the whole flow shares, alive from start to end.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/clock/clock.h"

namespace launcher {

// One entry of the FX table: 30 bytes exactly as the sound file holds them.
using FxRecord = std::array<unsigned char, 30>;

struct LauncherState {
    float launchFlag = 0;
    std::string tempDrive;
    std::string startMode;
    std::string gameDirectory;
    std::string key;
    std::array<std::string, 8> driveTable;
    int selection = 0;
    // Records 1 ... n; index 0 stays unused so that the numbering is the file's.
    std::vector<FxRecord> fxTable;
    float soundSetting = 0;
    // The time of day when the current wait began, and the same moment on the monotonic clock,
    // which measures the wait's length (the time of day falls back to 0 at midnight).
    float clockMark = 0;
    platform::Monotonic clockMarkMonotonic{0};
};

} // namespace launcher
