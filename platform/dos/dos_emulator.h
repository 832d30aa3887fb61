// The hand-off of a DOS program to a PC emulator: which programs go there, the PATH search, and
// the emulator's commands that give it the launcher's drives, its current drive and directory
// and the program to run.
#pragma once

#include "platform/dos/dos_names.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether an executable header marks a DOS program: "MZ", or "ZM" as early linkers wrote it.
bool isDosProgram(std::string_view header);

// Whether DOSBox has a graphical session to open its window in: DISPLAY or WAYLAND_DISPLAY
// set, or an SDL_VIDEODRIVER the player chose on purpose (null: unset). Without one DOSBox would
// draw the game as text art over the terminal.
bool emulatorHasDisplay(const char* display, const char* waylandDisplay, const char* sdlVideoDriver);

// The first regular, executable file called `name` in the directories of `searchPath`
// (separated by colons, as in PATH). Empty and relative entries are passed over, so that a
// program lying in the game directory is never taken for the emulator. Empty when none is found.
std::filesystem::path findOnSearchPath(std::string_view name, std::string_view searchPath);

// A drive handed to the emulator: its letter ('A'..'Z') and the host directory of its root.
struct EmulatorDrive {
    char letter = 'C';
    std::filesystem::path root;
};

// What the emulator is to do, in the launcher's terms.
struct EmulatorRun {
    std::vector<EmulatorDrive> drives;           // every usable drive, in the order to mount
    char currentDrive = 'C';
    std::vector<std::string> currentDirectory;   // components below the root (code page 437)
    DosName program;                             // the full DOS name of the program
    std::vector<std::string> arguments;          // the program's command line, word by word
    std::filesystem::path gameDirectory;         // where the game's own dosbox.conf may lie
};

// The emulator's "-c" commands, or `unfit` when the run cannot be put to the emulator so that
// every name and path stays one argument of one command. The options before them are each
// emulator's own (emulatorOptions).
struct EmulatorCommandLine {
    std::vector<std::string> arguments;
    bool unfit = false;
};

// The longest host path given to the emulator; DOSBox 0.74 overruns a buffer on longer ones.
inline constexpr std::size_t maximumEmulatorPathLength = 200;
// DOSBox 0.74 runs no more than eleven "-c" commands and silently drops the rest.
inline constexpr std::size_t maximumEmulatorCommands = 11;
// DOS passes a program at most 126 characters of command line.
inline constexpr std::size_t maximumCommandTail = 126;

// Builds the emulator's commands: one "-c" command each to mount every drive at its letter (A:
// and B: as floppy drives), to make the current drive and directory current, to run the program
// with its arguments, and to end the emulator when the program has ended. Host paths are quoted;
// every "%" is doubled, as the batch processor of DOSBox, DOSBox Staging and DOSBox-X reads them.
// Unfit for a host path that is relative, longer than maximumEmulatorPathLength or holds
// a double quote or a control character; a DOS name component not in 8.3 form, outside
// printable ASCII, or holding a blank or a character DOS refuses in names; an argument with a
// control character, a double quote, < > or |, or a command line longer than 126 characters; a
// current drive or program drive that is not handed over (drive Z: is the emulator's own and
// never is); and more commands than the emulator runs.
EmulatorCommandLine emulatorCommandLine(const EmulatorRun& run);

} // namespace platform
