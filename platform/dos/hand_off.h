// The hand-off: the game program takes the launcher's place. Its header is read, the command that
// runs it is formed (the program itself, or the PC emulator for a DOS program), and the process
// replaced.
#pragma once

#include "platform/dos/dos.h"
#include "platform/emulator/emulator_start.h"
#include "platform/host/descriptor.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The executable header's length: a program file shorter than it is no program.
inline constexpr std::size_t programHeaderSize = 28;

// Whether an executable header marks a DOS program: "MZ", or "ZM" as early linkers wrote it.
bool isDosProgram(std::string_view header);

// Whether the bytes found where an MZ header's e_lfanew leads are the signature of a Windows
// program ("PE" and two zero bytes): every Windows program begins with MZ too.
bool isPortableExecutableSignature(std::string_view bytes);

// The game program's file, opened once: its executable header, and the open file that a native
// program is judged on and run from (closed with it).
struct ProgramFile {
    std::filesystem::path path;
    std::array<char, programHeaderSize> header{};
    host::Descriptor file;
    // An MZ file with a Windows program's header, looked for where the host runs such programs.
    bool windowsProgram = false;
};

// Whether the game program is run by the PC emulator: a DOS program, unless the host runs it
// itself (a Windows program on Windows).
bool runsInTheEmulator(const ProgramFile& file);

// Opens the host file `program` and reads its executable header (and where the host runs
// Windows programs, whether an MZ file is one). Fails with pathFileAccessError, tooManyFiles or
// fileNotFound when the host refuses to open or read it, fileNotFound for a file shorter than
// the header.
FailureOr<ProgramFile> readProgramFile(const std::filesystem::path& program);
// The same, raising the failure.
ProgramFile openProgramFile(const std::filesystem::path& program);

// What takes the launcher's place: the host program and its whole argv (its own name first).
struct HandOffCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::optional<Emulator> emulator;  // the emulator, when it runs a DOS program
    ProgramFile file{};                // a native program: run from its descriptor
    EmulatorInheritance inheritance{}; // what the emulator's process takes over
};

// A host program run as it is, with the launcher's arguments, from the descriptor it was judged
// on: only a file of the player's or root's that nobody else may write is run with the player's
// rights (as a key file is judged), so that another user who can write in the game directory
// cannot run a program of theirs as the player. Otherwise permissionDenied, naming the file and its owner.
HandOffCommand nativeCommand(ProgramFile file, const DosConfig& config);
// The emulator running the DOS program as `run` says (emulatorStart). Like a missing program,
// what the emulator lacks is found out here, while the launcher is whole: raises emulatorStart's
// failure.
HandOffCommand emulatorCommand(EmulatorRun run, const EmulatorSettings& settings);

// Replaces the process by `command` (through config.exec), started in the host directory
// `directory`: releaseHost first, the emulator's output into its log, its inheritance handed
// over. Returns only when the host refuses: then the inheritance, the terminal output, the process
// directory and the host (reclaimHost) are taken back, and pathFileAccessError (no permission) or
// fileNotFound (not a program the host runs) is raised.
[[noreturn]] void replaceProcess(HandOffCommand command, const std::filesystem::path& directory,
                                 const DosConfig& config);

} // namespace platform
