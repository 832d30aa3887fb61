// The game program's header, the command that runs it, and the exec that puts it in our place.
#include "platform/dos/hand_off.h"

#include "platform/dos/emulator_invocation.h"
#include "platform/dos/emulator_lookup.h"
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

// The game directory's own emulator settings, in any case: dosbox.conf, DOSBOX.CONF ...; empty
// when there are none.
fs::path gameConfigFile(const fs::path& gameDirectory) {
    std::error_code ec;
    for (fs::directory_iterator it(gameDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        std::error_code typeError;
        if (name == "dosbox.conf" && it->is_regular_file(typeError)) return it->path();
    }
    return {};
}

// Where the links of `path` lead; `path` itself when it cannot be resolved.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

fs::path processDirectory() {
    std::error_code ec;
    return fs::current_path(ec);
}

} // namespace

std::array<char, programHeaderSize> readProgramHeader(const fs::path& program) {
    const auto opened = host::openExisting(program, host::Access::read);
    if (opened.error != 0) raiseFailure(failureForHostError(HostAction::openProgram, opened.error, program));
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
    if (readError != 0) raiseFailure(failureForHostError(HostAction::openProgram, readError, program));
    if (got < header.size()) raiseFailure(failureOnHost(FailureNumber::fileNotFound, program, ENOEXEC));
    return header;
}

HandOffCommand nativeCommand(const fs::path& program, const DosConfig& config) {
    HandOffCommand command{program.string(), {program.string()}, false, {}};
    command.arguments.insert(command.arguments.end(), config.arguments.begin(), config.arguments.end());
    return command;
}

HandOffCommand emulatorCommand(const fs::path& program, EmulatorRun run, const DosConfig& config) {
    const std::string programPath = program.string();
    const bool display = config.hasDisplay ? config.hasDisplay()
                                           : emulatorHasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                                                std::getenv("SDL_VIDEODRIVER"));
    if (!display) raiseFailure({FailureNumber::fileNotFound, HostCause{HostCause::Kind::noDisplay, programPath, 0, {}}});
    const auto emulator =
        findEmulator(config.emulatorChoice, hostEmulatorLookup(config.emulatorPlaces, config.findProgram));
    if (!emulator && config.emulatorChoice.empty())
        raiseFailure({FailureNumber::fileNotFound, HostCause{HostCause::Kind::emulatorMissing, programPath, 0, {}}});
    if (!emulator)
        raiseFailure({FailureNumber::fileNotFound, HostCause{HostCause::Kind::emulatorNotThere, config.emulatorChoice, 0,
                                                      config.emulatorChoiceSource}});

    // A sandbox sees the folders it is given, and no link out of them: the mounts and the shared
    // folders name where the links lead (a drive link in the home to a stick under /media).
    if (emulator->installation != EmulatorInstallation::native) {
        for (auto& drive : run.drives) drive.root = resolved(drive.root);
        run.gameDirectory = resolved(run.gameDirectory);
    }
    std::vector<fs::path> folders;
    if (!run.gameDirectory.empty()) folders.push_back(run.gameDirectory);
    for (const auto& drive : run.drives) {
        if (drive.letter >= 'A' && drive.letter < 'Z') folders.push_back(drive.root);
    }
    const EmulatorCommandLine line = emulatorCommandLine(run);
    if (line.unfit) raiseFailure({FailureNumber::fileNotFound, HostCause{HostCause::Kind::emulatorUnfit, programPath, 0, {}}});
    // The home resolved too, as the folders are (on some systems /home is a link to /var/home).
    const EmulatorInvocation invocation = emulatorInvocation(
        *emulator, line.arguments, gameConfigFile(run.gameDirectory), folders, resolved(config.home));
    if (invocation.refused()) {
        const auto kind = emulator->installation == EmulatorInstallation::snap ? HostCause::Kind::snapCannotRead
                                                                                : HostCause::Kind::flatpakCannotShare;
        raiseFailure({FailureNumber::fileNotFound,
                      HostCause{kind, invocation.hiddenFolder.string(), 0, std::string(emulatorTitle(emulator->kind))}});
    }
    return {invocation.argv.front(), invocation.argv, true, *emulator};
}

void replaceProcess(HandOffCommand command, const fs::path& directory, const DosConfig& config) {
    const fs::path previousDirectory = processDirectory();
    if (const int error = host::changeProcessDirectory(directory); error != 0)
        raiseFailure(failureForHostError(HostAction::openProgram, error, directory));

    std::vector<char*> argv;
    for (auto& argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (config.releaseHost) config.releaseHost();
    // The emulator's banner and its sound system's complaints would cover the launcher's last
    // screen.
    host::SavedOutput terminalOutput;
    if (command.dosProgram) {
        const fs::path& log = config.emulatorLog;
        const host::Result logFile = log.empty() ? host::Result{-1, ENOENT} : host::openLog(log);
        if (config.announceEmulator) config.announceEmulator(command.emulator, logFile.error == 0 ? log : fs::path{});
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
    raiseFailure(failureForHostError(HostAction::runProgram, error, command.program));
}

} // namespace platform
