// The DOS file, directory and program services on the host's file system.
#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_types.h"
#include "platform/emulator/emulator_start.h"
#include "platform/host/process.h"

namespace platform {

// Where a program shows its graphics.
enum class GraphicsScreen { terminal, emulatorWindow };

struct DosConfig {
    // The directory the launcher was started in: drive C:\ unless the drive map names c:.
    // Empty: the process's current directory.
    std::filesystem::path startDirectory;
    // The folder of drive links (a:, c:, d: ...). Empty: no drive is mapped.
    std::filesystem::path driveMapDirectory;
    // The launcher's own arguments after its name (argv[1] on), passed on to the game program,
    // which gets its own file name as argv[0].
    std::vector<std::string> arguments;
    // Called right before the game program replaces the launcher (restore the terminal, stop
    // sound), and when the host refused to run it after all (take the terminal back).
    std::function<void()> releaseHost;
    std::function<void()> reclaimHost;
    // Puts the game program or the emulator in the process's place and gives the host's refusal;
    // a test puts its own in.
    std::function<host::HostError(const host::ProcessProgram& program, char* const argv[])> exec = host::execProgram;
    // The emulator that runs a DOS program, as the player and the environment chose it.
    EmulatorSettings emulator;
};

// Every operation completes or raises one failure number (platform/host/failure.h), with the
// host's file or drive and reason (HostCause) wherever the host had a say.
// All names are DOS names in code page 437: an optional drive letter and colon, backslashes
// (or slashes), resolved against the current drive and each drive's current directory.
class Dos {
public:
    explicit Dos(DosConfig config);
    // Closes the channels still open, their data written out.
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Opens the file on `channel` (1-255). An absent file is created empty (in capitals) except
    // in mode input. Failures: badFileNameOrNumber for an empty name or a bad channel,
    // badFileName, fileAlreadyOpen for a channel in use or (output) the file open on another
    // channel, fileNotFound, pathNotFound, pathFileAccessError, permissionDenied, tooManyFiles,
    // and the drive conditions deviceUnavailable, diskNotReady. A FIFO, device or socket is
    // refused at once with pathFileAccessError, as a directory is.
    // Mode output writes a new file that takes the old one's place at closing, so that the old
    // file stays whole until then (see FileChannels::open); `durability` flushed: it reaches the
    // disk before closeFile returns. The file of the last directory capture, opened next, must be
    // the file it wrote: one put in its place meanwhile is refused with pathFileAccessError.
    void openFile(std::string_view name, OpenMode mode, int channel, Durability durability = Durability::ordinary);
    // Writes out an output channel's data and frees the channel, even when writing out fails
    // (diskFull, permissionDenied, pathFileAccessError). A channel that is not open is left alone.
    void closeFile(int channel);
    // closeFile for every open channel; raises the first failure after closing them all.
    void closeAllFiles();
    bool isOpen(int channel) const;
    // The mode a channel was opened in; nullopt when it is not open (or out of 1-255).
    std::optional<OpenMode> channelMode(int channel) const;

    // Mode output: the bytes go to the 512-byte buffer; a full buffer is written out first.
    // Failures: diskFull (the channel is closed), permissionDenied, pathFileAccessError;
    // badFileNameOrNumber not open, badFileMode another mode.
    void writeBytes(int channel, std::string_view bytes);
    // Mode input: the next byte, or nullopt at the end of the data (end of file or a byte 26).
    // Failures: permissionDenied, pathFileAccessError; badFileNameOrNumber not open, badFileMode
    // another mode.
    std::optional<unsigned char> readByte(int channel);
    // The byte last read is delivered again by the next readByte. badFileNameOrNumber,
    // badFileMode.
    void putBackByte(int channel);
    // Mode input: passes over the bytes among `bytes` up to the first other one, many at a time.
    // Failures as readByte.
    void skipBytes(int channel, const std::bitset<256>& bytes);

    // The file's length in bytes; the position stays. badFileNameOrNumber for a channel not open.
    std::int32_t fileLength(int channel);
    // Mode binary (or randomAccess): exactly `count` bytes; what the file lacks reads as zero
    // bytes. badFileNameOrNumber not open, badFileMode mode input or output.
    std::string readBytes(int channel, std::size_t count);

    // Deletes every ordinary file matching the name, whose last component may hold * and ?,
    // in the order the directory lists them. Failures: badFileName, fileNotFound nothing matches,
    // fileAlreadyOpen a match is open, pathFileAccessError a match is read-only,
    // permissionDenied, and the drive conditions deviceUnavailable, diskNotReady.
    void deleteFiles(std::string_view name);
    // Where the host holds more than one file for the DOS file `name` (spellings that differ only
    // in case, which DOS never holds side by side), removes the empty one in capitals, as openFile
    // creates a missing file, when another of them holds data; never any other, nor one that is
    // open. Raises nothing: a name DOS refuses or a removal the host refuses leaves all as it is.
    void removeEmptyTwin(std::string_view name);
    // Makes `path` the current directory of its drive; the current drive stays. Failures:
    // pathFileAccessError, pathNotFound (a directory that does not exist, a drive that cannot be
    // used).
    void changeDirectory(std::string_view path);
    // Runs a command line as DOS's command interpreter would. It knows "cd >" + file name: the
    // current drive and directory in DOS form and CR LF are written into that file, by the host's
    // own interpreter where it has the one DOS programs knew (%COMSPEC% on Windows, given only a
    // file name that fits in its quotes), else whole and as an output channel writes; no POSIX
    // shell is ever started. Any other line runs nothing. Failures: illegalFunctionCall for more than 124 characters; when the
    // file cannot be written, the failure of that (badFileName, pathNotFound, pathFileAccessError,
    // permissionDenied, diskFull, the drive conditions ...), so that what is read back afterwards
    // is only ever what was written.
    void runCommand(std::string_view commandLine);
    // The hand-off: the game program takes the launcher's place and this never returns.
    // ".EXE" is added to a name without extension; its 28-byte header must be there. A DOS
    // program ("MZ" header) is run by the PC emulator in the launcher's place, with the drives,
    // the current drive and directory and the arguments of the launcher. Before anything is
    // given up: badFileName, fileNotFound (also: no emulator installed, or the drives or names
    // cannot be handed to it safely, or there is no display for its window), tooManyFiles,
    // pathFileAccessError, and the failures of closeAllFiles. DOSBox's output goes to the
    // emulator's log. When the host then refuses to run the program, reclaimHost is called and
    // pathFileAccessError (no permission) or fileNotFound (not a program the host runs) is raised.
    [[noreturn]] void runProgram(std::string_view name);
    // Where the program `name`, found as runProgram finds it, shows its graphics: a DOS program in
    // the window of the PC emulator that runProgram would start, once that emulator is installed
    // and the display its window opens on answers (else the failure runProgram would meet is
    // raised here: fileNotFound with the cause), which runProgram then starts (what a `dosbox` is
    // when every answer would do is asked later: settleEmulator); any other program
    // on the launcher's terminal, and so does one that cannot be found or read, which runProgram
    // reports.
    GraphicsScreen graphicsScreen(std::string_view name);

    // The current drive and directory in DOS form, such as C:\GAMES.
    std::string currentDirectory() const;

    // Gives every kept directory listing its index now, for a caller with time to spend before
    // many lookups (a wait it makes anyway); else a listing gets it at the lookup that needs it.
    void indexKeptListings();
    // Settles which emulator the hand-off starts where graphicsScreen left it open (a `dosbox`
    // asked what it is), for a caller with time to spend before the hand-off (a wait it makes
    // anyway); else runProgram asks. Raises nothing: what is missing now is runProgram's to report.
    void settleEmulator();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
