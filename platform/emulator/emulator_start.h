// The one way into the PC emulator: the DOS run and the player's settings in, the program and
// arguments that start the emulator on it out, or the failure that says why it cannot run.
#pragma once

#include "platform/emulator/display_sockets.h"
#include "platform/emulator/emulator_command_line.h"
#include "platform/emulator/emulator_inheritance.h"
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
    // The player's home folder: what a Snap may read, where DOSBox keeps the player's settings.
    std::filesystem::path home;
    // XDG_CONFIG_HOME as set (empty: unset): where DOSBox Staging and DOSBox-X keep them.
    std::filesystem::path configHome;
    // The variables that name the display the emulator's window opens on.
    DisplayNames display;
    // The emulator found for this start already (by the graphics proof); unset: looked for.
    std::optional<Emulator> found;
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

// The emulator that would run a DOS program, and how its window is opened.
struct EmulatorWindow {
    Emulator emulator;
    std::string videoDriver; // SDL_VIDEODRIVER set for it; empty: SDL's own choice
};

// The emulator (`settings.found`, else the player's choice, else the first found: findEmulator),
// once the display its window opens on answers (windowDisplay; each socket given displayDeadline). Fails with
// fileNotFound and the cause, naming `programFile`: when no display is named at all (before any
// emulator is looked for: noDisplay), when no emulator or not the chosen one is installed, and
// when no display it can use answers (displayNotAnswering, the variables looked at in `detail`).
FailureOr<EmulatorWindow> emulatorWindow(const EmulatorSettings& settings, const std::filesystem::path& programFile);

// What starts the emulator: which one it is, its program with the whole argv (its own name
// first), and what its process takes over besides.
struct EmulatorStart {
    Emulator emulator;
    std::vector<std::string> argv;
    EmulatorInheritance inheritance;
};

// The emulator of emulatorWindow running `run`, with the player's own settings file
// (playerConfigFile) and the game directory's (gameConfigFile) on top. A native emulator reaches
// every drive's folder and the game's file through what it inherits, so that any path works and
// the folder looked at is the folder used; SDL is held to the display that answered. A Flatpak or
// a Snap may not see what it inherits: it is given every drive's folder and the game directory by
// their paths, links resolved. Fails as emulatorWindow does, and with fileNotFound and the cause,
// naming `run.programFile`, when the run cannot be put to it safely and when its sandbox cannot
// reach a folder; with the host's refusal when a folder or file cannot be opened.
FailureOr<EmulatorStart> emulatorStart(EmulatorRun run, const EmulatorSettings& settings);

} // namespace platform
