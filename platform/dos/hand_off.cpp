// The game program's header, the command that runs it, and the exec that puts it in our place.
#include "platform/dos/hand_off.h"

#include "platform/dos/host_errors.h"
#include "platform/host/directories.h"
#include "platform/host/executable.h"
#include "platform/host/failure.h"
#include "platform/host/files.h"
#include "platform/host/process.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

bool isDosProgram(std::string_view header) { return header.starts_with("MZ") || header.starts_with("ZM"); }

// The length 4 is given because a string_view made from the bare literal would stop at the first
// zero and hold only "PE". The comparison then needs exactly four bytes.
bool isPortableExecutableSignature(std::string_view bytes) { return bytes == std::string_view("PE\0\0", 4); }

namespace {

// Where an MZ header keeps the offset of a newer program's header (e_lfanew).
constexpr std::int64_t newHeaderOffsetAt = 0x3C;

// Whether the MZ file open on `file` leads to a Windows program's header.
bool leadsToWindowsHeader(const host::Descriptor& file) {
    char offset[4] = {};
    // Fewer than four bytes here means the file ends before the offset field is complete, so it
    // counts as no Windows program, as a failed read does.
    const auto got = host::readSome(file, offset, sizeof offset, newHeaderOffsetAt);
    if (got.failed() || got.value() != sizeof offset) return false;
    std::int64_t at = 0;
    // The offset is stored low byte first, so the loop starts from the last byte: 00 01 00 00
    // gives 0, 0, 1 and then 256. Without the cast, a byte from 0x80 up could count as negative
    // where char is signed.
    for (int i = 3; i >= 0; --i) at = at * 256 + static_cast<unsigned char>(offset[i]);
    char signature[4] = {};
    const auto read = host::readSome(file, signature, sizeof signature, at);
    return !read.failed() && read.value() == sizeof signature &&
           isPortableExecutableSignature({signature, sizeof signature});
}

} // namespace

// The windowsProgram flag is set only on a host that runs Windows programs. Elsewhere it stays
// false, and any file with an MZ header goes to the emulator.
bool runsInTheEmulator(const ProgramFile& file) {
    return isDosProgram({file.header.data(), file.header.size()}) && !file.windowsProgram;
}

FailureOr<ProgramFile> readProgramFile(const fs::path& program) {
    auto opened = host::openExisting(program, host::Access::read);
    if (opened.failed()) return failureForHostError(HostAction::openProgram, opened.error(), program);
    ProgramFile file;
    file.path = program;
    file.file = std::move(opened->descriptor);
    std::size_t got = 0;
    // One read may give fewer bytes than asked for, so reading goes on behind what has arrived:
    // after 20 bytes the next call asks for the other 8. Zero bytes mean the end of the file.
    while (got < file.header.size()) {
        const auto r = host::readSome(file.file, file.header.data() + got, file.header.size() - got);
        if (r.failed()) return failureForHostError(HostAction::openProgram, r.error(), program);
        if (r.value() == 0) break;
        got += r.value();
    }
    if (got < file.header.size())
        return failureOnHost(FailureNumber::fileNotFound, program, host::HostCondition::notExecutable);
    if (host::runsWindowsPrograms() && isDosProgram({file.header.data(), file.header.size()}))
        file.windowsProgram = leadsToWindowsHeader(file.file);
    return file;
}

ProgramFile openProgramFile(const fs::path& program) { return valueOrRaise(readProgramFile(program)); }

HandOffCommand nativeCommand(ProgramFile file, const DosConfig& config) {
    // Ownership is asked of the open descriptor, not of the path, so the answer concerns the very
    // file that is later run. When it cannot be found out, the program is refused with an empty
    // owner name.
    const auto ownership = host::ownershipOf(file.file);
    if (!ownership || !ownership->owner().trusted() || ownership->othersMayWrite()) {
        raiseFailure({FailureNumber::permissionDenied,
                      UntrustedProgram{file.path.string(), ownership ? ownership->owner().name() : std::string()}});
    }
    // The path is copied twice, as program and as argv[0], before the file is moved into the
    // command below.
    HandOffCommand command{file.path.string(), {file.path.string()}, std::nullopt, {}};
    command.arguments.insert(command.arguments.end(), config.arguments.begin(), config.arguments.end());
    command.file = std::move(file);
    return command;
}

HandOffCommand emulatorCommand(EmulatorRun run, const EmulatorSettings& settings) {
    EmulatorStart start = valueOrRaise(emulatorStart(std::move(run), settings));
    // Braced initializers are evaluated left to right, so front() is copied before argv is moved
    // away; the program must stay ahead of the arguments.
    return {start.argv.front(), std::move(start.argv), std::move(start.emulator), {}, std::move(start.inheritance)};
}

void replaceProcess(HandOffCommand command, const fs::path& directory, const DosConfig& config) {
    const fs::path previousDirectory = host::processDirectory();
    // A refused directory is raised before the host is released or any output redirected, so
    // nothing has to be undone.
    if (const auto entered = host::changeProcessDirectory(directory); entered.failed())
        raiseFailure(failureForHostError(HostAction::openProgram, entered.error(), directory));

    // These pointers lead into the strings of command.arguments, which must not be changed or
    // moved until exec has been called. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (config.releaseHost) config.releaseHost();
    // The emulator's banner and its sound system's complaints would cover the launcher's last
    // screen.
    host::SavedOutput terminalOutput;
    if (command.emulator) {
        const fs::path& log = config.emulator.log;
        // An empty log path becomes a notFound result: announce is told of that error, and the
        // output is not redirected. A log that cannot be opened does not stop the start either.
        auto logFile =
            log.empty() ? host::HostResult<host::Descriptor>(host::HostCondition::notFound) : host::openLog(log);
        if (config.emulator.announce) config.emulator.announce(*command.emulator, log, logFile.errorIfAny());
        if (!logFile.failed()) host::redirectOutput(std::move(logFile.value()), terminalOutput);
    }
    // A native program runs from the descriptor it was judged on: the file judged is the file
    // run, whatever has been put at its name since.
    const ProgramFile& file = command.file;
    const bool script = file.file.isOpen() && file.header[0] == '#' && file.header[1] == '!';
    // Handed over last, directly before exec, and taken back first when exec returns.
    command.inheritance.handOver();
    const host::HostError error = config.exec({command.program, &file.file, script}, argv.data());
    // Still here: the host refused the program before anything was lost.
    command.inheritance.takeBack();
    host::restoreOutput(terminalOutput);
    // A failure to go back is dropped, so that the error raised at the end is still the one exec
    // gave. An empty path means the earlier directory was not known.
    if (!previousDirectory.empty()) static_cast<void>(host::changeProcessDirectory(previousDirectory));
    if (config.reclaimHost) config.reclaimHost();
    raiseFailure(failureForHostError(HostAction::runProgram, error, command.program));
}

} // namespace platform
