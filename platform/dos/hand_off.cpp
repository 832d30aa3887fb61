// The game program's header, the command that runs it, and the exec that puts it in our place.
#include "platform/dos/hand_off.h"

#include "platform/dos/host_errors.h"
#include "platform/host/failure.h"
#include "platform/host/host_calls.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// DOSBox's path on the host; empty when it is not installed.
fs::path findEmulator(const DosConfig& config) {
    if (config.findProgram) return config.findProgram(emulatorName);
    const char* searchPath = std::getenv("PATH");
    return findOnSearchPath(emulatorName, searchPath != nullptr ? searchPath : "");
}

fs::path processDirectory() {
    std::error_code ec;
    return fs::current_path(ec);
}

} // namespace

std::array<char, programHeaderSize> readProgramHeader(const fs::path& program) {
    const auto opened = host::openExisting(program, host::Access::read);
    if (opened.error != 0) raiseOnHost(failureForHostError(HostAction::openProgram, opened.error), program);
    const int fd = static_cast<int>(opened.value);
    std::array<char, programHeaderSize> header{};
    std::size_t got = 0;
    int readError = 0;
    while (got < header.size()) {
        const auto r = host::readSome(fd, header.data() + got, header.size() - got);
        if (r.error != 0) readError = r.error;
        if (r.error != 0 || r.value == 0) break;
        got += static_cast<std::size_t>(r.value);
    }
    host::closeFd(fd);
    if (readError != 0) raiseOnHost(failureForHostError(HostAction::openProgram, readError), program);
    if (got < header.size()) raiseOnHost(53, program, ENOEXEC);
    return header;
}

HandOffCommand nativeCommand(const fs::path& program, const DosConfig& config) {
    HandOffCommand command{program.string(), {program.string()}, false};
    command.arguments.insert(command.arguments.end(), config.arguments.begin(), config.arguments.end());
    return command;
}

HandOffCommand emulatorCommand(const fs::path& program, const EmulatorRun& run, const DosConfig& config) {
    const std::string programPath = program.string();
    const fs::path emulator = findEmulator(config);
    if (emulator.empty()) raiseFailure(53, {HostCause::Kind::emulatorMissing, programPath, 0, {}});
    const bool display = config.hasDisplay ? config.hasDisplay()
                                           : emulatorHasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                                                std::getenv("SDL_VIDEODRIVER"));
    if (!display) raiseFailure(53, {HostCause::Kind::noDisplay, programPath, 0, {}});
    const EmulatorCommandLine line = emulatorCommandLine(run);
    if (line.failure != 0) raiseFailure(line.failure, {HostCause::Kind::emulatorUnfit, programPath, 0, {}});
    HandOffCommand command{emulator.string(), {emulator.string()}, true};
    command.arguments.insert(command.arguments.end(), line.arguments.begin(), line.arguments.end());
    return command;
}

void replaceProcess(HandOffCommand command, const fs::path& directory, const DosConfig& config) {
    const fs::path previousDirectory = processDirectory();
    if (const int error = host::changeProcessDirectory(directory); error != 0)
        raiseOnHost(failureForHostError(HostAction::openProgram, error), directory);

    std::vector<char*> argv;
    for (auto& argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (config.releaseHost) config.releaseHost();
    // DOSBox's banner and its sound system's complaints would cover the launcher's last screen.
    host::SavedOutput terminalOutput;
    if (command.dosProgram) {
        const fs::path& log = config.emulatorLog;
        const host::Result logFile = log.empty() ? host::Result{-1, ENOENT} : host::openLog(log);
        if (config.announceEmulator) config.announceEmulator(logFile.error == 0 ? log : fs::path{});
        if (logFile.error == 0) host::redirectOutput(static_cast<int>(logFile.value), terminalOutput);
    }
    errno = 0;
    if (config.exec)
        config.exec(command.program.c_str(), argv.data());
    else
        ::execv(command.program.c_str(), argv.data());
    // Still here: the host refused the program before anything was lost.
    const int error = errno;
    host::restoreOutput(terminalOutput);
    if (!previousDirectory.empty()) host::changeProcessDirectory(previousDirectory);
    if (config.reclaimHost) config.reclaimHost();
    raiseOnHost(failureForHostError(HostAction::runProgram, error), command.program, error);
}

} // namespace platform
