// The DOS services on the host: names resolved, drives mapped, host files looked up, then the
// file channels, the directory search, the command interpreter and the hand-off.
#include "platform/dos/dos.h"

#include "platform/dos/directory_listings.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/drive_map.h"
#include "platform/host/failure.h"
#include "platform/dos/file_channels.h"
#include "platform/dos/hand_off.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/host_names.h"
#include "platform/host/command_interpreter.h"
#include "platform/host/directories.h"
#include "platform/host/files.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace platform {

namespace fs = std::filesystem;

namespace {

using F = FailureNumber;

// The value of `outcome`, or its failure raised as met on the host file `path`.
template <typename T>
T valueOrRaiseOn(FailureOr<T> outcome, const fs::path& path) {
    if (outcome.failed()) raiseFailure(onHostFile(std::move(outcome.failure()), path));
    if constexpr (!std::is_void_v<T>) return std::move(outcome.value());
}

// A link of another user's on the way to a file: refused as access to it, naming the link.
[[noreturn]] void raiseForeignLink(const fs::path& link, const host::Owner& owner) {
    raiseFailure({F::pathFileAccessError, LinkOfAnotherUser{link.string(), owner.name()}});
}
void raiseIfForeignLink(const HostName& host) {
    if (host.state == HostName::State::foreignLink) raiseForeignLink(host.path, host.linkOwner);
}

fs::path absoluteOr(const fs::path& path, const fs::path& fallback) {
    std::error_code ec;
    const fs::path chosen = path.empty() ? fallback : path;
    if (chosen.empty()) return chosen;
    fs::path absolute = fs::absolute(chosen, ec);
    return ec ? chosen : absolute.lexically_normal();
}

// A name DOS can look up: the resolved name, its key and its host entry.
struct Located {
    DosName name;
    std::string key;
    HostName host;
    // The drive root's state, where the drive map's look took one.
    std::optional<host::DirectoryState> rootState;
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
    fs::path linkFolder;
    DriveMap drives;
    DosPlace place;
    DirectoryListings listings;
    FileChannels channels{listings};
    // The host file of each open channel, to name it when the host refuses it.
    std::array<fs::path, 256> channelFiles;
    // The graphics proof found an emulator's window without settling which emulator it is.
    bool emulatorToSettle = false;

    explicit State(DosConfig c)
        : config(std::move(c)), linkFolder(absoluteOr(config.driveMapDirectory, {})),
          drives(linkFolder, absoluteOr(config.startDirectory, host::processDirectory())) {
        place.currentDrive = drives.startDrive();
        place.directoryOf(place.currentDrive) = drives.startComponents();
    }

    // `name` resolved against the place; badFileName for a name DOS does not accept.
    FailureOr<Located> locate(std::string_view name, Wildcards wildcards) const {
        auto resolved = resolveName(name, place, wildcards);
        if (resolved.failed()) return resolved.failure();
        Located located;
        located.name = std::move(resolved.value());
        located.key = dosUpper(dosForm(located.name));
        return located;
    }

    // The host entry of a resolved name, or the failure of its drive with the drive's cause.
    FailureOr<void> findOnHost(Located& located) {
        const auto root = drives.root(located.name.drive, &located.rootState);
        if (root.failed()) return root.failure();
        located.host = findHostName(root.value(), located.name.components, listings, located.rootState);
        return {};
    }

    // The host entry of a resolved name; raises the drive's failure, and pathFileAccessError for
    // a link of another user's on the way.
    void findOnHostOrRaise(Located& located) {
        raiseIfFailed(findOnHost(located));
        raiseIfForeignLink(located.host);
    }

    // The host file a channel was last opened on (kept after a failure closed it), to name it
    // when the host refuses it; empty for a channel out of 1-255 or never opened. Looked up only
    // on a failure, as the calls on a channel run for every byte and record read.
    // By reference: every read and write names it, and a copy would cost more than the read.
    const fs::path& fileOf(int channel) const {
        if (channel < 1 || channel > 255) return channelFiles[0]; // no channel's: always empty
        return channelFiles[static_cast<std::size_t>(channel)];
    }

    // The emulator's run of `program` (found at `programFile`): every drive that can be used now,
    // the place as it is.
    EmulatorRun emulatorRun(const DosName& program, const fs::path& programFile) const {
        EmulatorRun run;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const auto root = drives.root(letter);
            if (!root.failed()) run.drives.push_back({letter, root.value()});
        }
        run.currentDrive = place.currentDrive;
        run.currentDirectory = place.directoryOf(place.currentDrive);
        run.program.drive = program.drive;
        for (const auto& component : program.components) run.program.components.push_back(dosUpper(component));
        run.arguments = config.arguments;
        run.programFile = programFile;
        run.gameDirectory = absoluteOr(config.startDirectory, host::processDirectory());
        return run;
    }

    // The host directory of the current drive's current directory, if it is there.
    std::optional<fs::path> currentHostDirectory() {
        std::optional<host::DirectoryState> rootState;
        const auto root = drives.root(place.currentDrive, &rootState);
        if (root.failed()) return std::nullopt;
        const HostName dir = findHostName(root.value(), place.directoryOf(place.currentDrive), listings, rootState);
        if (dir.state != HostName::State::found || !dir.isDirectory) return std::nullopt;
        return dir.path;
    }

    // The DOS spellings in capitals that a pattern without wildcards can match: itself, and the
    // same with a point at the end or without the one it ends in, since a part is matched on its
    // own and an empty extension is no extension. nullopt for a pattern with wildcards, which
    // takes a look at every name.
    static std::optional<std::vector<std::string>> plainPatternSpellings(std::string_view pattern) {
        if (pattern.empty() || pattern.find_first_of("*?") != std::string_view::npos) return std::nullopt;
        const std::string capitals = dosUpper(pattern);
        std::vector<std::string> spellings = {capitals, capitals + "."};
        if (capitals.back() == '.') spellings.push_back(capitals.substr(0, capitals.size() - 1));
        return spellings;
    }

    // The ordinary, visible files of `directory` whose names match `pattern`, in the order the
    // host lists them; fileNotFound with the host's reason when it refuses the listing.
    // `known`: the directory's state from a look just taken.
    FailureOr<std::vector<std::string>> filesMatching(const fs::path& directory, std::string_view pattern,
                                                      const host::DirectoryState* known = nullptr) {
        // A pattern that begins with neither a wildcard nor a point matches only names that begin
        // with the same character.
        const unsigned char initial = pattern.empty() || pattern[0] == '*' || pattern[0] == '?' || pattern[0] == '.'
                                          ? 0
                                          : dosUpperCode(static_cast<unsigned char>(pattern[0]));
        for (const bool inListingOrder : {false, true}) {
            const auto listed = listings.listing(directory, inListingOrder, inListingOrder ? nullptr : known);
            if (listed.failed()) return failureOnHost(F::fileNotFound, directory, listed.error());
            const DirectoryListing* listing = listed.value();
            std::vector<std::string> names;
            auto consider = [&](const ListedEntry& entry) {
                // DOS's search for ordinary files passes over hidden files and directories.
                if (entry.name.starts_with('.') || (initial != 0 && dosInitial(entry.name) != initial)) return true;
                if (!matchesWildcards(pattern, dosSpelling(entry.name))) return true;
                const auto isRegularThere = [&] {
                    const auto looked = host::lookAt(directory / std::string(entry.name));
                    return !looked.failed() && looked->isRegular;
                };
                const bool regular = entry.kind == host::ListedKind::unknown ? isRegularThere()
                                                                             : entry.kind == host::ListedKind::regular;
                if (regular) names.emplace_back(entry.name);
                return true;
            };
            if (const auto spellings = plainPatternSpellings(pattern)) {
                for (const auto& entry : listing->entriesSpelt(*spellings)) consider(entry);
            } else {
                listing->forEach(consider);
            }
            // Which of several goes first is the host's order, which the launcher's own new
            // names leave open.
            if (names.size() <= 1 || listing->inListingOrder()) return names;
        }
        // Not reached: a listing taken anew is in the host's order.
        return failureOnHost(F::fileNotFound, directory);
    }

    // The directory capture, as DOS's CD command writes it with its output redirected, but
    // written as safely as the launcher's own files: a file the interpreter could not write is
    // the launcher's failure, never a file someone else left there to be read back.
    void captureDirectory(std::string_view fileName) {
        Located target = valueOrRaise(locate(fileName, Wildcards::refused));
        findOnHostOrRaise(target);
        const std::string where = dosUpper(dosForm({place.currentDrive, place.directoryOf(place.currentDrive)}));
        captured.reset();
        if (captureThroughInterpreter(target, where)) return;
        const std::string line = where + "\r\n";
        const host::FileIdentity written =
            valueOrRaiseOn(channels.writeFile(target.key, target.host, line), target.host.path);
        captured = Captured{target.key, written};
    }

    // Where the host has the interpreter DOS programs knew, it writes the capture: its own CD,
    // started in the current directory as DOS names it (a case-blind host finds it so, and the
    // interpreter writes it as it was given). Only a file name that fits in the interpreter's
    // quotes reaches it, so that nothing after "cd >" is ever a further command; a capture the
    // interpreter cannot write is written by the launcher, which names the failure as it always does.
    bool captureThroughInterpreter(const Located& target, const std::string& where) {
        if (!host::hasCommandInterpreter()) return false;
        const auto here = currentHostDirectory();
        const std::string file = target.host.path.string();
        const bool plain = std::all_of(where.begin(), where.end(), [](char c) { return c > ' ' && c < 0x7F; });
        if (!here || !host::fitsInterpreterQuotes(file)) return false;
        const fs::path directory = plain ? fs::path(where) : *here;
        const auto ran = host::runThroughInterpreter("cd > \"" + file + "\"", directory);
        if (ran.failed() || ran.value() != 0) return false;
        const host::FileIdentity written = host::identityAt(target.host.path);
        if (written == host::FileIdentity{}) return false;
        captured = Captured{target.key, written};
        return true;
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
    if (name.empty()) raiseFailure(F::badFileNameOrNumber);
    Located located = valueOrRaise(state_->locate(name, Wildcards::refused));
    raiseIfFailed(state_->channels.checkOpen(channel, mode, located.key));
    state_->findOnHostOrRaise(located);
    valueOrRaiseOn(state_->channels.open(channel, mode, located.key, located.host, durability), located.host.path);
    state_->channelFiles[static_cast<std::size_t>(channel)] = located.host.path;
    if (auto& captured = state_->captured; captured && captured->key == located.key) {
        const bool same = state_->channels.identity(channel) == captured->identity;
        captured.reset();
        if (!same) {
            // Nothing was written on it: closing it cannot fail in a way the player must hear of.
            static_cast<void>(state_->channels.close(channel));
            raiseFailure(failureOnHost(F::pathFileAccessError, located.host.path));
        }
    }
}

void Dos::indexKeptListings() { state_->listings.indexAll(); }

void Dos::closeFile(int channel) {
    if (!isOpen(channel)) return;
    valueOrRaiseOn(state_->channels.close(channel), state_->fileOf(channel));
}

void Dos::closeAllFiles() {
    // closeFile for each channel; the first failure, with its file, after all are closed.
    std::optional<Failure> first;
    for (int channel = 1; channel <= 255; ++channel) {
        if (!isOpen(channel)) continue;
        try {
            closeFile(channel);
        } catch (const Failure& failure) {
            if (!first) first = failure;
        }
    }
    if (first) throw *first;
}

bool Dos::isOpen(int channel) const { return state_->channels.isOpen(channel); }

std::optional<OpenMode> Dos::channelMode(int channel) const { return state_->channels.mode(channel); }

void Dos::writeBytes(int channel, std::string_view bytes) {
    valueOrRaiseOn(state_->channels.write(channel, bytes), state_->fileOf(channel));
}

std::optional<unsigned char> Dos::readByte(int channel) {
    return valueOrRaiseOn(state_->channels.readByte(channel), state_->fileOf(channel));
}

void Dos::putBackByte(int channel) { raiseIfFailed(state_->channels.putBackByte(channel)); }

void Dos::skipBytes(int channel, const std::bitset<256>& bytes) {
    valueOrRaiseOn(state_->channels.skipBytes(channel, bytes), state_->fileOf(channel));
}

std::int32_t Dos::fileLength(int channel) {
    return valueOrRaiseOn(state_->channels.length(channel), state_->fileOf(channel));
}

std::string Dos::readBytes(int channel, std::size_t count) {
    return valueOrRaiseOn(state_->channels.readBytes(channel, count), state_->fileOf(channel));
}

void Dos::deleteFiles(std::string_view name) {
    Located located = valueOrRaise(state_->locate(name, Wildcards::inLastComponent));
    if (located.name.components.empty()) raiseFailure(F::fileNotFound);
    const std::string pattern = located.name.components.back();
    located.name.components.pop_back();
    state_->findOnHostOrRaise(located);
    // A directory that does not exist holds no match: DOS's search says "no more files".
    if (located.host.state != HostName::State::found || !located.host.isDirectory)
        raiseFailure(failureOnHost(F::fileNotFound, located.host.path, host::HostCondition::notFound));
    const fs::path& directory = located.host.path;
    const bool inRoot = located.name.components.empty() && located.rootState;
    const auto matches =
        valueOrRaise(state_->filesMatching(directory, pattern, inRoot ? &*located.rootState : nullptr));
    if (matches.empty())
        raiseFailure(failureOnHost(F::fileNotFound, directory / pattern, host::HostCondition::notFound));
    for (const auto& match : matches) {
        const fs::path path = directory / match;
        if (state_->channels.holds(path)) raiseFailure(failureOnHost(F::fileAlreadyOpen, path));
        if (const auto removed = host::removeFile(path); removed.failed())
            raiseFailure(failureForHostError(HostAction::deleteFile, removed.error(), path));
        state_->listings.noteRemoved(directory, match);
    }
}

void Dos::removeEmptyTwin(std::string_view name) {
    auto located = state_->locate(name, Wildcards::refused);
    if (located.failed() || located.value().name.components.empty()) return;
    Located& folder = located.value();
    const std::string component = folder.name.components.back();
    folder.name.components.pop_back();
    if (state_->findOnHost(folder).failed() || folder.host.state != HostName::State::found || !folder.host.isDirectory)
        return;
    const fs::path& directory = folder.host.path;
    const auto matches = state_->filesMatching(directory, component);
    if (matches.failed() || matches.value().size() < 2) return;
    // A file's size from a look at the file itself, not a link; -1 when it cannot be looked at.
    auto sizeOf = [&](const std::string& match) -> std::int64_t {
        const auto opened = host::openExisting(directory / match, host::Access::read, false);
        return opened.failed() ? -1 : opened->facts.size;
    };
    const std::string created = hostSpelling(dosUpper(component));
    bool createdEmpty = false;
    bool anotherHoldsData = false;
    for (const auto& match : matches.value()) {
        const std::int64_t size = sizeOf(match);
        if (match == created)
            createdEmpty = size == 0;
        else
            anotherHoldsData = anotherHoldsData || size > 0;
    }
    const fs::path twin = directory / created;
    if (!createdEmpty || !anotherHoldsData || state_->channels.holds(twin)) return;
    if (!host::removeFile(twin).failed()) state_->listings.noteRemoved(directory, created);
}

void Dos::changeDirectory(std::string_view path) {
    if (path.empty()) raiseFailure(F::pathNotFound);
    auto located = state_->locate(path, Wildcards::refused);
    if (located.failed()) raiseFailure(F::pathNotFound);
    if (auto found = state_->findOnHost(located.value()); found.failed()) {
        // A drive that cannot be used holds no directory; a link of another user's is named.
        const auto& cause = found.failure().cause;
        if (cause && std::holds_alternative<LinkOfAnotherUser>(*cause)) raiseFailure(std::move(found.failure()));
        raiseFailure(F::pathNotFound);
    }
    const HostName& host = located->host;
    raiseIfForeignLink(host);
    if (host.state != HostName::State::found || !host.isDirectory)
        raiseFailure(failureOnHost(F::pathNotFound, host.path, host::HostCondition::notFound));
    if (const auto probed = host::probeDirectory(host.path); probed.failed())
        raiseFailure(failureForHostError(HostAction::changeDirectory, probed.error(), host.path));
    auto& directory = state_->place.directoryOf(located->name.drive);
    directory.clear();
    for (const auto& component : located->name.components) directory.push_back(dosUpper(component));
}

void Dos::runCommand(std::string_view commandLine) {
    // DOS's command tail holds at most 127 bytes: "/C", a blank and the line, and its end.
    if (commandLine.size() > 124) raiseFailure(F::illegalFunctionCall);
    if (const auto target = directoryCaptureTarget(commandLine)) state_->captureDirectory(*target);
}

void Dos::runProgram(std::string_view name) {
    Located located = valueOrRaise(state_->locate(name, Wildcards::refused));
    if (located.name.components.empty()) raiseFailure(F::fileNotFound);
    if (located.name.components.back().find('.') == std::string::npos) {
        located.name.components.back() += ".EXE";
        if (dosForm(located.name).size() > maximumNameLength) raiseFailure(F::badFileName);
    }
    const fs::path& program = located.host.path;
    if (state_->findOnHost(located).failed()) raiseFailure({F::fileNotFound, ProgramMissing{dosForm(located.name)}});
    raiseIfForeignLink(located.host);
    if (located.host.state == HostName::State::refused)
        raiseFailure(failureForHostError(HostAction::openProgram, *located.host.error, program));
    if (located.host.state != HostName::State::found || located.host.isDirectory)
        raiseFailure({F::fileNotFound, ProgramMissing{program.string()}});

    ProgramFile file = openProgramFile(program);

    // The game program starts in the current drive and directory as they stand.
    const auto here = state_->currentHostDirectory();
    if (!here) raiseFailure(failureOnHost(F::fileNotFound, program.parent_path(), host::HostCondition::notFound));

    // The host runs no DOS program itself: the PC emulator takes the launcher's place and runs it
    // on the same drives.
    HandOffCommand command = runsInTheEmulator(file)
                                 ? emulatorCommand(state_->emulatorRun(located.name, program), state_->config.emulator)
                                 : nativeCommand(std::move(file), state_->config);
    closeAllFiles();
    replaceProcess(std::move(command), *here, state_->config);
}

GraphicsScreen Dos::graphicsScreen(std::string_view name) {
    // Whatever keeps the program from being found or read is runProgram's to report.
    auto located = state_->locate(name, Wildcards::refused);
    if (located.failed() || located->name.components.empty()) return GraphicsScreen::terminal;
    if (located->name.components.back().find('.') == std::string::npos) located->name.components.back() += ".EXE";
    if (state_->findOnHost(located.value()).failed()) return GraphicsScreen::terminal;
    const HostName& host = located->host;
    if (host.state != HostName::State::found || host.isDirectory) return GraphicsScreen::terminal;
    const auto file = readProgramFile(host.path);
    if (file.failed() || !runsInTheEmulator(file.value())) return GraphicsScreen::terminal;
    // The hand-off takes the emulator found here, asking the host no second time; a `dosbox`
    // whose answer cannot fail the proof is asked during the start's wait.
    state_->config.emulator.found = valueOrRaise(provenEmulator(state_->config.emulator, host.path));
    state_->emulatorToSettle = !state_->config.emulator.found;
    return GraphicsScreen::emulatorWindow;
}

void Dos::settleEmulator() {
    if (!state_->emulatorToSettle) return;
    state_->emulatorToSettle = false;
    state_->config.emulator.found = settledEmulator(state_->config.emulator);
}

std::string Dos::currentDirectory() const {
    const auto& place = state_->place;
    return dosUpper(dosForm({place.currentDrive, place.directoryOf(place.currentDrive)}));
}

} // namespace platform
