// The one way into the PC emulator: the DOS run and the player's settings in, the program and
// arguments that start the emulator on it out, or the failure that says why it cannot run.
#pragma once

#include "platform/emulator/emulator_command_line.h"
#include "platform/emulator/emulator_lookup.h"
#include "platform/emulator/emulator_search.h"
#include "platform/host/failure.h"
#include "platform/host/host_error.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the player and the launcher's environment decide about the emulator.
struct EmulatorSettings {
    // The emulator the player chose (VARNOK_EMULATOR, or `emulator =` in varnok.conf): a program
    // name, a path or a Flatpak app id; empty: the first one found. `choiceSource` names where it
    // was chosen, for the message when it is not there.
    std::string choice;
    std::string choiceSource;
    // Where the emulators are looked for: PATH, the Flatpak installations, the Snap commands.
    EmulatorPlaces places;
    // Finds a host program by its name on PATH; empty when it is not installed. Unset: the
    // search of the directories in `places.searchPath`.
    std::function<std::filesystem::path(std::string_view name)> findProgram;
    // The player's home folder: what a Snap may read.
    std::filesystem::path home;
    // Whether the emulator can open its window (emulatorHasDisplay of the launcher's environment).
    bool display = false;
    // Where the emulator's own output (its standard output and error) goes at the hand-off;
    // empty: the terminal.
    std::filesystem::path log;
    // Called at the hand-off, once the launcher has let go of the terminal, with the emulator, the
    // log that its output goes to and why that could not be opened (the host's refusal, as
    // host::logIsLink, host::logIsSpecial; none: it was): tells the player where the game runs.
    // The emulator runs all the same, its output then on the terminal.
    std::function<void(const Emulator& emulator, const std::filesystem::path& log,
                       const std::optional<host::HostError>& logError)>
        announce;
};

// What starts the emulator: which one it is, and its program with the whole argv (its own name
// first).
struct EmulatorStart {
    Emulator emulator;
    std::vector<std::string> argv;
};

// The emulator (the player's choice, else the first found: findEmulator) running `run`, with the
// game directory's dosbox.conf (any case) as its configuration file. For a Flatpak or a Snap every
// drive's folder and the game directory are named with their links resolved. Fails with
// fileNotFound and the cause, naming `run.programFile`: without a display for its window (before
// any emulator is looked for), when no emulator or not the chosen one is installed, when the run
// cannot be put to it safely, and when its sandbox cannot reach a folder.
FailureOr<EmulatorStart> emulatorStart(EmulatorRun run, const EmulatorSettings& settings);

} // namespace platform
