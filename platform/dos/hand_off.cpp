// The game program's header, the command that runs it, and the exec that puts it in our place.
#include "platform/dos/hand_off.h"

#include "platform/dos/emulator_invocation.h"
#include "platform/dos/emulator_lookup.h"
#include "platform/dos/host_errors.h"
#include "platform/host/directories.h"
#include "platform/host/failure.h"
#include "platform/host/files.h"
#include "platform/host/process.h"

#include <optional>
#include <string_view>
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

ProgramFile openProgramFile(const fs::path& program) {
    auto opened = host::openExisting(program, host::Access::read);
    if (opened.failed()) raiseFailure(failureForHostError(HostAction::openProgram, opened.error(), program));
    ProgramFile file;
    file.path = program;
    file.file = std::move(opened->descriptor);
    std::size_t got = 0;
    while (got < file.header.size()) {
        const auto r = host::readSome(file.file, file.header.data() + got, file.header.size() - got);
        if (r.failed()) raiseFailure(failureForHostError(HostAction::openProgram, r.error(), program));
        if (r.value() == 0) break;
        got += r.value();
    }
    if (got < file.header.size())
        raiseFailure(failureOnHost(FailureNumber::fileNotFound, program, host::HostCondition::notExecutable));
    return file;
}

HandOffCommand nativeCommand(ProgramFile file, const DosConfig& config) {
    const auto ownership = host::ownershipOf(file.file);
    if (!ownership || !ownership->owner().trusted() || ownership->othersMayWrite()) {
        raiseFailure({FailureNumber::permissionDenied,
                      UntrustedProgram{file.path.string(), ownership ? ownership->owner().name() : std::string()}});
    }
    HandOffCommand command{file.path.string(), {file.path.string()}, false, {}, {}};
    command.arguments.insert(command.arguments.end(), config.arguments.begin(), config.arguments.end());
    command.file = std::move(file);
    return command;
}

HandOffCommand emulatorCommand(const fs::path& program, EmulatorRun run, const DosConfig& config) {
    const std::string programPath = program.string();
    const bool display = config.hasDisplay && config.hasDisplay();
    if (!display) raiseFailure({FailureNumber::fileNotFound, NoDisplay{}});
    const auto emulator =
        findEmulator(config.emulatorChoice, hostEmulatorLookup(config.emulatorPlaces, config.findProgram));
    if (!emulator && config.emulatorChoice.empty())
        raiseFailure({FailureNumber::fileNotFound, EmulatorMissing{programPath}});
    if (!emulator)
        raiseFailure({FailureNumber::fileNotFound, ChosenEmulatorMissing{config.emulatorChoice,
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
    if (line.unfit) raiseFailure({FailureNumber::fileNotFound, EmulatorUnfit{programPath}});
    // The home resolved too, as the folders are (on some systems /home is a link to /var/home).
    const EmulatorInvocation invocation = emulatorInvocation(
        *emulator, line.arguments, gameConfigFile(run.gameDirectory), folders, resolved(config.home));
    if (invocation.refused()) {
        std::string title(emulatorTitle(emulator->kind));
        std::string folder = invocation.hiddenFolder.string();
        if (emulator->installation == EmulatorInstallation::snap)
            raiseFailure({FailureNumber::fileNotFound, SnapCannotRead{std::move(title), std::move(folder)}});
        raiseFailure({FailureNumber::fileNotFound, FlatpakCannotShare{std::move(title), std::move(folder)}});
    }
    return {invocation.argv.front(), invocation.argv, true, *emulator};
}

void replaceProcess(HandOffCommand command, const fs::path& directory, const DosConfig& config) {
    const fs::path previousDirectory = processDirectory();
    if (const auto entered = host::changeProcessDirectory(directory); entered.failed())
        raiseFailure(failureForHostError(HostAction::openProgram, entered.error(), directory));

    std::vector<char*> argv;
    for (auto& argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (config.releaseHost) config.releaseHost();
    // The emulator's banner and its sound system's complaints would cover the launcher's last
    // screen.
    host::SavedOutput terminalOutput;
    if (command.dosProgram) {
        const fs::path& log = config.emulatorLog;
        auto logFile = log.empty() ? host::HostResult<host::Descriptor>(host::HostCondition::notFound) : host::openLog(log);
        if (config.announceEmulator) config.announceEmulator(command.emulator, log, logFile.errorIfAny());
        if (!logFile.failed()) host::redirectOutput(std::move(logFile.value()), terminalOutput);
    }
    const host::HostError error = [&] {
        if (config.exec) return config.exec(command.program.c_str(), argv.data());
        // The file judged is the file run, whatever has been put at its name since.
        const bool script = command.file.header[0] == '#' && command.file.header[1] == '!';
        if (command.file.file.isOpen()) return host::execOpenFile(command.file.file, argv.data(), script);
        return host::execProgram(command.program, argv.data());
    }();
    // Still here: the host refused the program before anything was lost.
    host::restoreOutput(terminalOutput);
    if (!previousDirectory.empty()) static_cast<void>(host::changeProcessDirectory(previousDirectory));
    if (config.reclaimHost) config.reclaimHost();
    raiseFailure(failureForHostError(HostAction::runProgram, error, command.program));
}

} // namespace platform
