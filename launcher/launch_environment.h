// The launcher's environment, read in one place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/terminal.h"

namespace launcher {

// What the launcher takes from its environment, read once (readEnvironment) and handed down:
// nothing below the launcher reads a variable, but the sound system's guard of the session bus,
// which must see whether the bus library would find one.
struct LaunchEnvironment {
    std::filesystem::path home;          // HOME
    std::filesystem::path configuration; // the configuration folder (XDG_CONFIG_HOME, HOME)
    std::filesystem::path emulatorLog;   // DOSBox's log (XDG_STATE_HOME, HOME)
    platform::TerminalEnvironment terminal;
    std::string emulatorChoice; // VARNOK_EMULATOR
    std::string searchPath;     // PATH
    std::vector<std::filesystem::path> flatpakInstallations;
    bool display = false; // whether an emulator could open its window
};

// Reads the variables of the process's environment.
LaunchEnvironment readEnvironment();

} // namespace launcher
