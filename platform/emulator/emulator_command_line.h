// The emulator's "-c" commands that give it the launcher's drives, its current drive and directory
// and the program to run, with every name and path one argument of one command or the run refused.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// A drive handed to the emulator: its letter ('A'..'Z') and the host directory of its root.
struct EmulatorDrive {
    char letter = 'C';
    std::filesystem::path root;
};

// The DOS program the emulator runs: its drive letter and the components of its full name below
// the drive's root, in capitals (code page 437), such as C: and GAMES, MENUE.EXE.
struct EmulatorProgram {
    char drive = 'C';
    std::vector<std::string> components;
};

// What the emulator is to do, in the launcher's terms.
struct EmulatorRun {
    std::vector<EmulatorDrive> drives; // every usable drive, in the order to mount
    char currentDrive = 'C';
    std::vector<std::string> currentDirectory; // components below the root (code page 437)
    EmulatorProgram program;
    std::vector<std::string> arguments;  // the program's command line, word by word
    std::filesystem::path gameDirectory; // where the game's own dosbox.conf may lie
    std::filesystem::path programFile;   // the program's host file, named in failures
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
