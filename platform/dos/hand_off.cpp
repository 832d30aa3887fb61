// The game program's header, the command that runs it, and the exec that puts it in our place.
#include "platform/dos/hand_off.h"

#include "platform/emulator/emulator_invocation.h"
#include "platform/emulator/emulator_lookup.h"
#include "platform/dos/host_errors.h"
#include "platform/host/failure.h"
#include "platform/host/host_calls.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

ProgramFile openProgramFile(const fs::path& program) {
    const auto opened = host::openExisting(program, host::Access::read);
    if (opened.error != 0) raiseFailure(failureForHostError(HostAction::openProgram, opened.error, program));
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
    if (readError != 0) raiseFailure(failureForHostError(HostAction::openProgram, readError, program));
    if (got < file.header.size()) raiseFailure(failureOnHost(FailureNumber::fileNotFound, program, ENOEXEC));
    return file;
}

HandOffCommand nativeCommand(ProgramFile file, const DosConfig& config) {
    const auto ownership = host::ownershipOf(file.fd);
    if (!ownership || !host::trustedOwner(ownership->owner) || (ownership->permissions & (S_IWGRP | S_IWOTH)) != 0) {
        raiseFailure({FailureNumber::permissionDenied,
                      HostCause{HostCause::Kind::untrustedProgram, file.path.string(), 0,
                                ownership ? host::userName(ownership->owner) : std::string()}});
    }
    HandOffCommand command{file.path.string(), {file.path.string()}, false, {}, {}};
    command.arguments.insert(command.arguments.end(), config.arguments.begin(), config.arguments.end());
    command.file = std::move(file);
    return command;
}

HandOffCommand emulatorCommand(const fs::path& program, EmulatorRun run, const DosConfig& config) {
    const std::string programPath = program.string();
    const bool display = config.hasDisplay && config.hasDisplay();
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
        if (config.announceEmulator) config.announceEmulator(command.emulator, log, logFile.error);
        if (logFile.error == 0) host::redirectOutput(static_cast<int>(logFile.value), terminalOutput);
    }
    errno = 0;
    int error = 0;
    if (config.exec) {
        config.exec(command.program.c_str(), argv.data());
        error = errno;
    } else if (command.file.fd >= 0) {
        // The file judged is the file run, whatever has been put at its name since.
        const bool script = command.file.header[0] == '#' && command.file.header[1] == '!';
        error = host::execOpenFile(command.file.fd, argv.data(), script);
    } else {
        ::execv(command.program.c_str(), argv.data());
        error = errno;
    }
    // Still here: the host refused the program before anything was lost.
    host::restoreOutput(terminalOutput);
    if (!previousDirectory.empty()) host::changeProcessDirectory(previousDirectory);
    if (config.reclaimHost) config.reclaimHost();
    raiseFailure(failureForHostError(HostAction::runProgram, error, command.program));
}

} // namespace platform
