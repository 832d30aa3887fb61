// The DOS services on the host: names resolved, drives mapped, host files looked up, then the
// file channels, the directory search, the command interpreter and the hand-off.
#include "platform/dos/dos.h"

#include "platform/dos/dos_emulator.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/drive_map.h"
#include "platform/host/failure.h"
#include "platform/dos/file_channels.h"
#include "platform/host/host_calls.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/host_names.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

void raiseIf(int failure) {
    if (failure != 0) raiseFailure(failure);
}

fs::path absoluteOr(const fs::path& path, const fs::path& fallback) {
    std::error_code ec;
    const fs::path chosen = path.empty() ? fallback : path;
    if (chosen.empty()) return chosen;
    fs::path absolute = fs::absolute(chosen, ec);
    return ec ? chosen : absolute.lexically_normal();
}

fs::path processDirectory() {
    std::error_code ec;
    return fs::current_path(ec);
}

fs::path configuredDriveMapFolder(const fs::path& configured) {
    if (!configured.empty()) return absoluteOr(configured, {});
    return driveMapFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// A name DOS can look up: the resolved name, its key and its host entry.
struct Located {
    DosName name;
    std::string key;
    HostName host;
    int failure = 0;
};

// The interpreter's part of a command line "cd >" + file name, or nullopt for any other line.
std::optional<std::string_view> directoryCaptureTarget(std::string_view line) {
    auto skipBlanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    if (line.size() < 2 || (line[0] != 'c' && line[0] != 'C') || (line[1] != 'd' && line[1] != 'D'))
        return std::nullopt;
    line.remove_prefix(2);
    skipBlanks();
    if (line.empty() || line.front() != '>') return std::nullopt;
    line.remove_prefix(1);
    skipBlanks();
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    return line;
}

} // namespace

struct Dos::State {
    DosConfig config;
    DriveMap drives;
    DosPlace place;
    FileChannels channels;

    explicit State(DosConfig c)
        : config(std::move(c)),
          drives(configuredDriveMapFolder(config.driveMapDirectory),
                 absoluteOr(config.startDirectory, processDirectory())) {
        place.currentDrive = drives.startDrive();
        place.directoryOf(place.currentDrive) = drives.startComponents();
    }

    Located locate(std::string_view name, Wildcards wildcards) const {
        Located located;
        const auto resolved = resolveName(name, place, wildcards);
        if (resolved.failure != 0) {
            located.failure = resolved.failure;
            return located;
        }
        located.name = resolved.name;
        located.key = dosUpper(dosForm(resolved.name));
        return located;
    }

    // The host entry of a resolved name: 0, or the drive's failure (68, 71).
    int findOnHost(Located& located) const {
        const DriveRoot root = drives.root(located.name.drive);
        if (root.failure != 0) return root.failure;
        located.host = findHostName(root.directory, located.name.components);
        return 0;
    }

    // The PC emulator's path on the host; empty when it is not installed.
    fs::path findEmulator() const {
        if (config.findProgram) return config.findProgram(emulatorName);
        const char* searchPath = std::getenv("PATH");
        return findOnSearchPath(emulatorName, searchPath != nullptr ? searchPath : "");
    }

    // The emulator's run of `program`: every drive that can be used now, the place as it is.
    EmulatorRun emulatorRun(const DosName& program) const {
        EmulatorRun run;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const DriveRoot root = drives.root(letter);
            if (root.failure == 0) run.drives.push_back({letter, root.directory});
        }
        run.currentDrive = place.currentDrive;
        run.currentDirectory = place.directoryOf(place.currentDrive);
        run.program.drive = program.drive;
        for (const auto& component : program.components)
            run.program.components.push_back(dosUpper(component));
        run.arguments = config.arguments;
        return run;
    }

    // The host directory of the current drive's current directory, if it is there.
    std::optional<fs::path> currentHostDirectory() const {
        const DriveRoot root = drives.root(place.currentDrive);
        if (root.failure != 0) return std::nullopt;
        const HostName dir = findHostName(root.directory, place.directoryOf(place.currentDrive));
        if (dir.state != HostName::State::found || !dir.isDirectory) return std::nullopt;
        return dir.path;
    }

    // The directory capture, as DOS's CD command writes it with its output redirected, but
    // written as safely as the launcher's own files: a file the interpreter could not write is
    // the launcher's failure, never a file someone else left there to be read back.
    void captureDirectory(std::string_view fileName) {
        Located target = locate(fileName, Wildcards::refused);
        raiseIf(target.failure);
        raiseIf(findOnHost(target));
        const std::string line = dosUpper(dosForm({place.currentDrive, place.directoryOf(place.currentDrive)})) + "\r\n";
        captured.reset();
        host::FileIdentity written;
        raiseIf(channels.writeFile(target.key, target.host, line, written));
        captured = Captured{target.key, written};
    }

    // The capture's file, until it is next opened: reading it back finds the file written, not
    // one put in its place meanwhile by whoever else can write on the temp drive.
    struct Captured {
        std::string key;
        host::FileIdentity identity;
    };
    std::optional<Captured> captured;
};

Dos::Dos(DosConfig config) : state_(std::make_unique<State>(std::move(config))) {}

Dos::~Dos() = default;

void Dos::openFile(std::string_view name, OpenMode mode, int channel, Durability durability) {
    if (name.empty()) raiseFailure(52);
    Located located = state_->locate(name, Wildcards::refused);
    raiseIf(located.failure);
    raiseIf(state_->channels.checkOpen(channel, mode, located.key));
    raiseIf(state_->findOnHost(located));
    raiseIf(state_->channels.open(channel, mode, located.key, located.host, durability));
    if (auto& captured = state_->captured; captured && captured->key == located.key) {
        const bool same = state_->channels.identity(channel) == captured->identity;
        captured.reset();
        if (!same) {
            state_->channels.close(channel);
            raiseFailure(75);
        }
    }
}

void Dos::closeFile(int channel) { raiseIf(state_->channels.close(channel)); }

void Dos::closeAllFiles() { raiseIf(state_->channels.closeAll()); }

bool Dos::isOpen(int channel) const { return state_->channels.isOpen(channel); }

std::optional<OpenMode> Dos::channelMode(int channel) const { return state_->channels.mode(channel); }

void Dos::writeBytes(int channel, std::string_view bytes) {
    raiseIf(state_->channels.write(channel, bytes));
}

std::optional<unsigned char> Dos::readByte(int channel) {
    std::optional<unsigned char> byte;
    raiseIf(state_->channels.readByte(channel, byte));
    return byte;
}

void Dos::putBackByte(int channel) { raiseIf(state_->channels.putBackByte(channel)); }

void Dos::skipBytes(int channel, const std::bitset<256>& bytes) {
    raiseIf(state_->channels.skipBytes(channel, bytes));
}

std::int32_t Dos::fileLength(int channel) {
    std::int32_t length = 0;
    raiseIf(state_->channels.length(channel, length));
    return length;
}

std::string Dos::readBytes(int channel, std::size_t count) {
    std::string bytes;
    raiseIf(state_->channels.readBytes(channel, count, bytes));
    return bytes;
}

void Dos::deleteFiles(std::string_view name) {
    Located located = state_->locate(name, Wildcards::inLastComponent);
    raiseIf(located.failure);
    if (located.name.components.empty()) raiseFailure(53);
    const std::string pattern = located.name.components.back();
    located.name.components.pop_back();
    raiseIf(state_->findOnHost(located));
    // A directory that does not exist holds no match: DOS's search says "no more files".
    if (located.host.state != HostName::State::found || !located.host.isDirectory) raiseFailure(53);
    const auto listing = host::listDirectory(located.host.path);
    if (listing.error != 0) raiseFailure(53);

    std::vector<const host::DirectoryEntry*> matches;
    for (const auto& entry : listing.entries) {
        // DOS's search for ordinary files passes over hidden files and directories.
        if (!entry.isRegular || entry.name.starts_with('.')) continue;
        if (matchesWildcards(pattern, dosSpelling(entry.name))) matches.push_back(&entry);
    }
    if (matches.empty()) raiseFailure(53);
    for (const auto* entry : matches) {
        const fs::path path = located.host.path / entry->name;
        if (state_->channels.holds(host::identityAt(path))) raiseFailure(55);
        if (const int error = host::removeFile(path); error != 0)
            raiseFailure(failureForHostError(HostAction::deleteFile, error));
    }
}

void Dos::changeDirectory(std::string_view path) {
    if (path.empty()) raiseFailure(76);
    Located located = state_->locate(path, Wildcards::refused);
    if (located.failure != 0 || state_->findOnHost(located) != 0) raiseFailure(76);
    if (located.host.state != HostName::State::found || !located.host.isDirectory) raiseFailure(76);
    if (const int error = host::probeDirectory(located.host.path); error != 0)
        raiseFailure(failureForHostError(HostAction::changeDirectory, error));
    auto& directory = state_->place.directoryOf(located.name.drive);
    directory.clear();
    for (const auto& component : located.name.components) directory.push_back(dosUpper(component));
}

void Dos::runCommand(std::string_view commandLine) {
    // DOS's command tail holds at most 127 bytes: "/C", a blank and the line, and its end.
    if (commandLine.size() > 124) raiseFailure(5);
    if (const auto target = directoryCaptureTarget(commandLine)) state_->captureDirectory(*target);
}

void Dos::runProgram(std::string_view name) {
    Located located = state_->locate(name, Wildcards::refused);
    raiseIf(located.failure);
    if (located.name.components.empty()) raiseFailure(53);
    if (located.name.components.back().find('.') == std::string::npos) {
        located.name.components.back() += ".EXE";
        if (dosForm(located.name).size() > maximumNameLength) raiseFailure(64);
    }
    if (state_->findOnHost(located) != 0) raiseFailure(53);
    if (located.host.state == HostName::State::refused)
        raiseFailure(failureForHostError(HostAction::openProgram, located.host.error));
    if (located.host.state != HostName::State::found || located.host.isDirectory) raiseFailure(53);

    // The executable header: a program file shorter than it is no program.
    const auto opened = host::openExisting(located.host.path, host::Access::read);
    if (opened.error != 0) raiseFailure(failureForHostError(HostAction::openProgram, opened.error));
    const int fd = static_cast<int>(opened.value);
    char header[28];
    std::size_t got = 0;
    int readError = 0;
    while (got < sizeof header) {
        const auto r = host::readSome(fd, header + got, sizeof header - got);
        if (r.error != 0) readError = r.error;
        if (r.error != 0 || r.value == 0) break;
        got += static_cast<std::size_t>(r.value);
    }
    host::closeFd(fd);
    if (readError != 0) raiseFailure(failureForHostError(HostAction::openProgram, readError));
    if (got < sizeof header) raiseFailure(53);

    // The game program starts in the current drive and directory as they stand.
    const auto here = state_->currentHostDirectory();
    if (!here) raiseFailure(53);

    // The host runs no DOS program itself: the PC emulator takes the launcher's place and runs
    // it on the same drives. Like a missing program, a missing emulator is found out here,
    // while the launcher is whole.
    std::string programPath = located.host.path.string();
    std::vector<std::string> arguments;
    if (isDosProgram(std::string_view(header, sizeof header))) {
        const fs::path emulator = state_->findEmulator();
        if (emulator.empty()) raiseFailure(53);
        EmulatorCommandLine line = emulatorCommandLine(state_->emulatorRun(located.name));
        raiseIf(line.failure);
        programPath = emulator.string();
        arguments.push_back(programPath);
        arguments.insert(arguments.end(), line.arguments.begin(), line.arguments.end());
    } else {
        arguments.push_back(programPath);
        arguments.insert(arguments.end(), state_->config.arguments.begin(), state_->config.arguments.end());
    }

    raiseIf(state_->channels.closeAll());
    const fs::path previousDirectory = processDirectory();
    if (const int error = host::changeProcessDirectory(*here); error != 0)
        raiseFailure(failureForHostError(HostAction::openProgram, error));

    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (state_->config.releaseHost) state_->config.releaseHost();
    errno = 0;
    if (state_->config.exec)
        state_->config.exec(programPath.c_str(), argv.data());
    else
        ::execv(programPath.c_str(), argv.data());
    // Still here: the host refused the program before anything was lost.
    const int error = errno;
    if (!previousDirectory.empty()) host::changeProcessDirectory(previousDirectory);
    if (state_->config.reclaimHost) state_->config.reclaimHost();
    raiseFailure(failureForHostError(HostAction::runProgram, error));
}

std::string Dos::currentDirectory() const {
    const auto& place = state_->place;
    return dosUpper(dosForm({place.currentDrive, place.directoryOf(place.currentDrive)}));
}

} // namespace platform
