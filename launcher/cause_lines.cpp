// The cause lines: the facts of a refused file looked up, then one function for each group of
// causes (a refused file, a drive, the game program, the emulator, the terminal, a link), each
// formatting only what it is given. English here, translated through gettext (po/).
#include "launcher/cause_lines.h"

#include "launcher/host_advice.h"

#include <string_view>
#include <variant>

#include "launcher/game_directory.h"
#include "launcher/notices.h"
#include "launcher/shown_safely.h"
#include "platform/emulator/emulator_search.h"
#include "platform/host/cp437.h"
#include "platform/host/path_within.h"
#include "platform/host/text_case.h"
#include "platform/host/translation.h"

namespace launcher {

namespace {

namespace fs = std::filesystem;
using platform::FailureNumber;
using platform::formatMessage;
using platform::translate;
using platform::host::HostCondition;
using platform::host::HostError;
using MaybeError = std::optional<HostError>;

// The facts of the file system.

// Whether `file` lies in the game directory (as given, or as its real path).
bool inGameDirectory(const fs::path& file, const fs::path& gameDirectory) {
    if (gameDirectory.empty() || file.empty()) return false;
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(file, ec);
    const fs::path realGame = fs::weakly_canonical(gameDirectory, ec);
    return platform::host::isWithin(file.lexically_normal(), gameDirectory.lexically_normal()) ||
           (!real.empty() && !realGame.empty() && platform::host::isWithin(real, realGame));
}

// The first folder on the way to `file` that is not there, below the game directory; empty
// when all are there.
fs::path missingFolder(const fs::path& file, const fs::path& gameDirectory) {
    fs::path folder = gameDirectory;
    const fs::path relative = file.lexically_relative(gameDirectory);
    if (relative.empty() || *relative.begin() == "..") return {};
    for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
        folder /= *part;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return folder;
    }
    return {};
}

// The host's reason and what the player can do about it.

// The host's reason in words: its own, or what the DOS failure says when the host gave none.
std::string reasonFor(const MaybeError& error, FailureNumber failure) {
    if (error) return error->text();
    if (failure == FailureNumber::diskFull) return HostError(HostCondition::diskFull).text();
    return formatMessage(translate("DOS error %d, \"%s\""), static_cast<int>(failure),
                         platform::cp437ToUtf8(platform::failureText(failure)).c_str());
}

// What the player can do about a refusal of the host on the temp drive (or anywhere but the
// game directory): mostly, choose another temp drive.
std::string fixOnADrive(const MaybeError& error, FailureNumber failure) {
    if (!error) {
        if (failure == FailureNumber::diskFull)
            return translate("Free some space there, or choose another temp drive in the setup menu (Esc on "
                             "the title screen).");
        return translate("Copy the game's files again, complete.");
    }
    switch (error->condition()) {
    case HostCondition::readOnlyFileSystem:
        return translate("Make the medium writable, or choose another temp drive in the setup menu "
                         "(Esc on the title screen).");
    case HostCondition::accessDenied: return writeRightFix();
    case HostCondition::diskFull:
    case HostCondition::quotaExceeded:
        return translate("Free some space there, or choose another temp drive in the setup menu (Esc on "
                         "the title screen).");
    case HostCondition::notFound:
    case HostCondition::notExecutable: return translate("Copy the game's files again, complete.");
    default: return {};
    }
}

// The same for a file of the game directory, which no other temp drive can help: the file and
// its folder named in the fix.
std::string fixInTheGameDirectory(const MaybeError& error, FailureNumber failure, const fs::path& file) {
    if (!error) {
        if (failure == FailureNumber::diskFull) return translate("Free some space on the disk of the game directory.");
        return translate("Copy the game's files again, complete.");
    }
    switch (error->condition()) {
    case HostCondition::readOnlyFileSystem:
        return translate("The game directory is on a read-only medium: copy the whole game to a folder "
                         "you can write, and start Varnok there.");
    case HostCondition::accessDenied: return fileWriteRightFix(file);
    case HostCondition::diskFull:
    case HostCondition::quotaExceeded: return translate("Free some space on the disk of the game directory.");
    default: return translate("Copy the game's files again, complete.");
    }
}

// `line` and, when there is one, the fix after it.
std::string withFix(std::string line, const std::string& fix) {
    if (!fix.empty()) line += " " + fix;
    return line;
}

// A file the host refused (or a DOS failure the host gave no file for).
std::string refusalLine(const platform::HostRefusal& cause, FailureNumber failure, const fs::path& gameDirectory,
                        const CauseFacts& facts) {
    const std::string reason = reasonFor(cause.error, failure);
    if (cause.path.empty()) {
        // The only folder the launcher names below a drive's root is the game's Data folder.
        if (failure == FailureNumber::pathNotFound && !gameDirectory.empty() && !facts.gameHasDataFolder)
            return formatMessage(translate("varnok: the game directory %s has no Data folder, where the game keeps "
                                           "its settings. Copy the game's files again, complete."),
                                 shownSafely(gameDirectory.string()).c_str());
        return withFix(formatMessage(translate("varnok: %s."), reason.c_str()), fixOnADrive(cause.error, failure));
    }
    const std::string shownFile = shownSafely(cause.path);
    if (!facts.inGameDirectory)
        return withFix(formatMessage(translate("varnok: %s: %s."), shownFile.c_str(), reason.c_str()),
                       fixOnADrive(cause.error, failure));
    if (!facts.missingFolder.empty())
        return formatMessage(translate("varnok: %s: the folder %s is missing in the game directory. Copy the "
                                       "game's files again, complete."),
                             shownFile.c_str(), shownSafely(facts.missingFolder.string()).c_str());
    return withFix(formatMessage(translate("varnok: %s: %s."), shownFile.c_str(), reason.c_str()),
                   fixInTheGameDirectory(cause.error, failure, cause.path));
}

// The drives.

std::string driveLine(const platform::DriveNotReady& cause) {
    const std::string drive = std::string(1, cause.letter) + ":";
    return driveNotReadyLine(drive, cause.linkTarget);
}

std::string driveLine(const platform::DriveMissing& cause) {
    const std::string drive = std::string(1, cause.letter) + ":";
    // The drive's link is named by its small letter.
    const std::string link = platform::host::asciiLowered(std::string(1, cause.letter)) + ":";
    return driveMissingLine(drive, fs::path(cause.linkFolder) / link);
}

// The game program.

std::string gameProgramLine(const platform::ProgramMissing& cause) {
    return formatMessage(translate("varnok: menue.exe, the game program, is not in the game directory "
                                   "(%s). Copy the whole game there."),
                         shownSafely(fs::path(cause.program).parent_path().string()).c_str());
}

std::string gameProgramLine(const platform::UntrustedProgram& cause) {
    return untrustedProgramLine(cause.program, cause.owner);
}

// The emulator.

std::string emulatorCauseLine(const platform::EmulatorMissing& cause) { return emulatorMissingLine(cause.program); }

std::string emulatorCauseLine(const platform::ChosenEmulatorMissing& cause) {
    return formatMessage(translate("varnok: the emulator %s, chosen in %s, is not installed; no other is "
                                   "started in its place. %s Or choose another one there."),
                         shownSafely(cause.emulator).c_str(), shownSafely(cause.chosenIn).c_str(),
                         installHint(platform::kindNamed(cause.emulator)).c_str());
}

std::string emulatorCauseLine(const platform::EmulatorUnfit& cause) {
    return formatMessage(translate("varnok: DOSBox cannot be given the drives and names of %s safely. "
                                   "Keep the game and the drives' folders at paths of at most 200 "
                                   "characters without double quotes, and DOS names of at most 8 + 3 "
                                   "letters or digits."),
                         shownSafely(cause.program).c_str());
}

std::string emulatorCauseLine(const platform::SnapCannotRead& cause) {
    const std::string title = shownSafely(cause.emulatorTitle);
    return formatMessage(translate("varnok: %s, installed as a Snap, cannot read %s: a Snap sees only your "
                                   "home folder (without its hidden folders), /media and /mnt. Move the "
                                   "folder there, or install %s as a Flatpak or from your distribution."),
                         title.c_str(), shownSafely(cause.folder).c_str(), title.c_str());
}

std::string emulatorCauseLine(const platform::FlatpakCannotShare& cause) {
    return formatMessage(translate("varnok: %s, installed as a Flatpak, cannot be given the folder %s: "
                                   "Flatpak keeps it for itself (the root, /usr, /etc and the like) or "
                                   "reads a colon or backslash in it otherwise. Move the folder, for example "
                                   "into your home folder or under /media."),
                         shownSafely(cause.emulatorTitle).c_str(), shownSafely(cause.folder).c_str());
}

std::string emulatorCauseLine(const platform::NoDisplay&) {
    return translate("varnok: DOSBox needs a graphical session for the game's window, and "
                     "neither DISPLAY nor WAYLAND_DISPLAY is set. Start Varnok in a terminal "
                     "on the desktop.");
}

std::string emulatorCauseLine(const platform::DisplayNotAnswering& cause) {
    return formatMessage(translate("varnok: DOSBox cannot open the game's window: no display that it can use "
                                   "answers (%s). Start Varnok in a terminal on the desktop, or start that "
                                   "display again."),
                         shownSafely(cause.looked).c_str());
}

// The terminal.

// The 256-colour entry that fits the terminal named by TERM: GNU screen and tmux have their own.
std::string fittingColourTerm(std::string_view term) {
    if (term.starts_with("screen")) return "screen-256color";
    if (term.starts_with("tmux")) return "tmux-256color";
    return "xterm-256color";
}

std::string terminalLine(const platform::FewColours& cause) {
    return formatMessage(translate("varnok: the terminal shows fewer than 256 colours (TERM=%s). Set "
                                   "COLORTERM=truecolor if it shows true colour, or use a 256-colour "
                                   "terminal (TERM=%s)."),
                         shownSafely(cause.term).c_str(), fittingColourTerm(cause.term).c_str());
}

// The sound setting's read failed on what the file holds (an earlier read stopped at its end,
// leaving it open): the file is named, not the DOS failure of the second try.
std::string soundSettingLine(const fs::path& gameDirectory) {
    const fs::path file = gameDirectory / "Data" / "Sound.lab";
    return formatMessage(translate("varnok: %s, the sound setting, is empty or damaged. Copy the game's "
                                   "files again, or write the number 2 into it (1 for speaker sound)."),
                         shownSafely(file.string()).c_str());
}

template <class... Lines>
struct Overloaded : Lines... {
    using Lines::operator()...;
};
template <class... Lines>
Overloaded(Lines...) -> Overloaded<Lines...>;

} // namespace

CauseFacts causeFacts(const LauncherEnd& end, const fs::path& gameDirectory) {
    CauseFacts facts;
    if (end.status != exitStatus::abandoned && end.status != exitStatus::fatalReport) return facts;
    const auto* refusal = end.cause ? std::get_if<platform::HostRefusal>(&*end.cause) : nullptr;
    if (refusal == nullptr || gameDirectory.empty()) return facts;
    if (refusal->path.empty()) {
        if (end.failureNumber == FailureNumber::pathNotFound) facts.gameHasDataFolder = holdsDataFolder(gameDirectory);
        return facts;
    }
    facts.inGameDirectory = inGameDirectory(refusal->path, gameDirectory);
    if (facts.inGameDirectory) facts.missingFolder = missingFolder(refusal->path, gameDirectory);
    return facts;
}

std::optional<std::string> causeLine(const LauncherEnd& end, const fs::path& gameDirectory, const CauseFacts& facts) {
    if (end.status != exitStatus::abandoned && end.status != exitStatus::fatalReport) return std::nullopt;
    if (end.place == places::speakerFallbackRead && !(end.cause && platform::hostErrorOf(*end.cause)))
        return soundSettingLine(gameDirectory);
    if (!end.cause)
        return formatMessage(translate("varnok: the launcher stopped on %s."),
                             reasonFor(std::nullopt, end.failureNumber).c_str());
    return std::visit(
        Overloaded{
            [&](const platform::HostRefusal& c) { return refusalLine(c, end.failureNumber, gameDirectory, facts); },
            [](const platform::DriveNotReady& c) { return driveLine(c); },
            [](const platform::DriveMissing& c) { return driveLine(c); },
            [](const platform::ProgramMissing& c) { return gameProgramLine(c); },
            [](const platform::UntrustedProgram& c) { return gameProgramLine(c); },
            [](const platform::EmulatorMissing& c) { return emulatorCauseLine(c); },
            [](const platform::ChosenEmulatorMissing& c) { return emulatorCauseLine(c); },
            [](const platform::EmulatorUnfit& c) { return emulatorCauseLine(c); },
            [](const platform::SnapCannotRead& c) { return emulatorCauseLine(c); },
            [](const platform::FlatpakCannotShare& c) { return emulatorCauseLine(c); },
            [](const platform::NoDisplay& c) { return emulatorCauseLine(c); },
            [](const platform::DisplayNotAnswering& c) { return emulatorCauseLine(c); },
            [](const platform::FewColours& c) { return terminalLine(c); },
            [](const platform::LinkOfAnotherUser& c) { return foreignLinkLine(c.link, c.owner); },
        },
        *end.cause);
}

std::optional<std::string> causeLine(const LauncherEnd& end, const fs::path& gameDirectory) {
    return causeLine(end, gameDirectory, causeFacts(end, gameDirectory));
}

} // namespace launcher
