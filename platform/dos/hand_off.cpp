// The game program's header, the command that runs it, and the exec that puts it in our place.
#include "platform/dos/hand_off.h"

#include "platform/dos/host_errors.h"
#include "platform/host/failure.h"
#include "platform/host/host_calls.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

bool isDosProgram(std::string_view header) {
    return header.starts_with("MZ") || header.starts_with("ZM");
}

ProgramFile::ProgramFile(ProgramFile&& other) noexcept
    : path(std::move(other.path)), header(other.header), fd(std::exchange(other.fd, -1)) {}

ProgramFile& ProgramFile::operator=(ProgramFile&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) host::closeFd(fd);
        path = std::move(other.path);
        header = other.header;
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

ProgramFile::~ProgramFile() {
    if (fd >= 0) host::closeFd(fd);
}

FailureOr<ProgramFile> readProgramFile(const fs::path& program) {
    const auto opened = host::openExisting(program, host::Access::read);
    if (opened.error != 0) return failureForHostError(HostAction::openProgram, opened.error, program);
    ProgramFile file;
    file.path = program;
    file.fd = static_cast<int>(opened.value);
    std::size_t got = 0;
    int readError = 0;
    while (got < file.header.size()) {
        const auto r = host::readSome(file.fd, file.header.data() + got, file.header.size() - got);
        if (r.error != 0) readError = r.error;
        if (r.error != 0 || r.value == 0) break;
        got += static_cast<std::size_t>(r.value);
    }
    if (readError != 0) return failureForHostError(HostAction::openProgram, readError, program);
    if (got < file.header.size()) return failureOnHost(FailureNumber::fileNotFound, program, ENOEXEC);
    return file;
}

ProgramFile openProgramFile(const fs::path& program) { return valueOrRaise(readProgramFile(program)); }

HandOffCommand nativeCommand(ProgramFile file, const DosConfig& config) {
    const auto ownership = host::ownershipOf(file.fd);
    if (!ownership || !host::trustedOwner(ownership->owner) || (ownership->permissions & (S_IWGRP | S_IWOTH)) != 0) {
        raiseFailure({FailureNumber::permissionDenied,
                      HostCause{HostCause::Kind::untrustedProgram, file.path.string(), 0,
                                ownership ? host::userName(ownership->owner) : std::string()}});
    }
    HandOffCommand command{file.path.string(), {file.path.string()}, std::nullopt, {}};
    command.arguments.insert(command.arguments.end(), config.arguments.begin(), config.arguments.end());
    command.file = std::move(file);
    return command;
}

HandOffCommand emulatorCommand(EmulatorRun run, const EmulatorSettings& settings) {
    EmulatorStart start = valueOrRaise(emulatorStart(std::move(run), settings));
    return {start.argv.front(), std::move(start.argv), std::move(start.emulator), {}, std::move(start.inheritance)};
}

void replaceProcess(HandOffCommand command, const fs::path& directory, const DosConfig& config) {
    const fs::path previousDirectory = host::processDirectory();
    if (const int error = host::changeProcessDirectory(directory); error != 0)
        raiseFailure(failureForHostError(HostAction::openProgram, error, directory));

    std::vector<char*> argv;
    for (auto& argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (config.releaseHost) config.releaseHost();
    // The emulator's banner and its sound system's complaints would cover the launcher's last
    // screen.
    host::SavedOutput terminalOutput;
    if (command.emulator) {
        const fs::path& log = config.emulator.log;
        const host::Result logFile = log.empty() ? host::Result{-1, ENOENT} : host::openLog(log);
        if (config.emulator.announce) config.emulator.announce(*command.emulator, log, logFile.error);
        if (logFile.error == 0) host::redirectOutput(static_cast<int>(logFile.value), terminalOutput);
    }
    // A native program runs from the descriptor it was judged on: the file judged is the file
    // run, whatever has been put at its name since.
    const ProgramFile& file = command.file;
    const bool script = file.fd >= 0 && file.header[0] == '#' && file.header[1] == '!';
    command.inheritance.handOver();
    const int error = config.exec({command.program, file.fd, script}, argv.data());
    // Still here: the host refused the program before anything was lost.
    command.inheritance.takeBack();
    host::restoreOutput(terminalOutput);
    if (!previousDirectory.empty()) host::changeProcessDirectory(previousDirectory);
    if (config.reclaimHost) config.reclaimHost();
    raiseFailure(failureForHostError(HostAction::runProgram, error, command.program));
}

} // namespace platform
