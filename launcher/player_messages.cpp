// The launcher's own messages: English here, translated through gettext (po/).
#include "launcher/player_messages.h"

#include <cerrno>
#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/translation.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::HostCause;
using platform::translate;

// What the player can do about a refusal of the host.
std::string fixFor(int error, platform::FailureNumber failure) {
    // Chooses by errno alone; the DOS failure number counts only when the host gave no errno (case
    // 0).
    switch (error) {
    case EROFS:
        return translate("Make the medium writable, or choose another temp drive in the setup menu "
                         "(Esc on the title screen).");
    case EACCES:
    case EPERM:
        return translate("Give your user the right to write there (chmod u+w), or choose another temp "
                         "drive in the setup menu (Esc on the title screen).");
    // A used-up quota is treated like a full disk, as freeing space helps with both.
    case ENOSPC:
    case EDQUOT:
        return translate("Free some space there, or choose another temp drive in the setup menu (Esc on "
                         "the title screen).");
    case ENOENT:
    case ENOEXEC:
        return translate("Copy the game's files again, complete.");
    // No errno from the host: a full disk still gets the advice about space, and every other DOS
    // failure is answered like a missing or unusable file.
    case 0:
        if (failure == platform::FailureNumber::diskFull)
            return translate("Free some space there, or choose another temp drive in the setup menu (Esc on "
                             "the title screen).");
        return translate("Copy the game's files again, complete.");
    // No advice fits; refusedLine then ends its line after the reason.
    default:
        return {};
    }
}

// The host's reason in words: errno's text, or what the DOS failure says when the host gave none.
std::string reasonFor(int error, platform::FailureNumber failure) {
    // The text is copied into the returned string at once, because a later strerror call may
    // overwrite its buffer.
    if (error != 0) return std::strerror(error);
    // Borrows the host's wording, so that a full disk reads the same whether the host or only the
    // DOS failure reported it.
    if (failure == platform::FailureNumber::diskFull) return std::strerror(ENOSPC);
    // The failure's text is converted from code page 437 to UTF-8 before it joins the message, as
    // its non-ASCII bytes would otherwise be wrong in a UTF-8 line.
    return formatMessage(translate("DOS error %d, \"%s\""), static_cast<int>(failure),
                         platform::cp437ToUtf8(platform::failureText(failure)).c_str());
}

// Joins reason and advice into one line. With the path /t/a and ENOSPC, an English system gives
// "varnok: /t/a: No space left on device." followed by a space and the advice to free some space.
// Without a path, the reason follows "varnok:" directly, so that no empty name stands between two
// colons.
std::string refusedLine(const HostCause& cause, platform::FailureNumber failure) {
    std::string line = cause.path.empty()
                           ? formatMessage(translate("varnok: %s."), reasonFor(cause.error, failure).c_str())
                           : formatMessage(translate("varnok: %s: %s."), cause.path.c_str(),
                                           reasonFor(cause.error, failure).c_str());
    if (const std::string fix = fixFor(cause.error, failure); !fix.empty()) line += " " + fix;
    return line;
}

// The link that would make a missing drive, for the ln -s command in the message. Here the cause's
// path is the folder of the links: detail "D:" and path /c/dosdevices give /c/dosdevices/d:.
std::string drivePath(const HostCause& cause) {
    std::string letter = cause.detail.substr(0, 1);
    // Plain ASCII arithmetic, right only for a capital letter: 'D' is 68, less 65 plus 97 makes
    // 100, 'd'. An empty detail leaves the loop without a pass.
    for (char& c : letter) c = static_cast<char>(c - 'A' + 'a');
    return (fs::path(cause.path) / (letter + ":")).string();
}

// How to install the emulator a player chose.
std::string installHint(platform::EmulatorKind kind) {
    // Plain DOSBox leaves the switch and shares the last return, which thus also serves as the
    // answer for any kind without a case of its own.
    switch (kind) {
    case platform::EmulatorKind::staging:
        return translate("Install it: flatpak install flathub io.github.dosbox-staging, or sudo snap install "
                         "dosbox-staging.");
    case platform::EmulatorKind::dosboxX:
        return translate("Install it: flatpak install flathub com.dosbox_x.DOSBox-X, or sudo snap install "
                         "dosbox-x.");
    case platform::EmulatorKind::dosbox:
        break;
    }
    return translate("Install it: sudo apt install dosbox, or flatpak install flathub com.dosbox.DOSBox.");
}

} // namespace

// Gives the line that explains an abandoned start or a fatal report; every other exit status
// yields nullopt, so the caller has nothing to print. The texts handed over by c_str() are often
// temporaries, which live until the whole formatMessage call is done; storing such a pointer for
// later use would leave it dangling.
std::optional<std::string> causeLine(const LauncherEnd& end) {
    if (end.status != exitStatus::abandoned && end.status != exitStatus::fatalReport) return std::nullopt;
    // Without a cause from the host only the DOS failure number is left. Passing 0 as the errno
    // makes reasonFor skip strerror for it and explain the failure number instead.
    if (!end.cause) {
        return formatMessage(translate("varnok: the launcher stopped on %s."),
                             reasonFor(0, end.failureNumber).c_str());
    }
    // What path and detail hold depends on the kind. For driveNotReady, path is where the link
    // leads and detail the drive; for driveMissing, path is the folder of links; for the Snap and
    // Flatpak cases, path is the folder out of reach and detail the emulator's name; for
    // foreignLink, detail is the owner. A new kind needs its meaning settled where the cause is
    // made and here alike.
    const HostCause& cause = *end.cause;
    switch (cause.kind) {
    case HostCause::Kind::refused:
        // The failure number matters only if the cause's errno is 0; otherwise reason and advice
        // both follow the errno.
        return refusedLine(cause, end.failureNumber);
    case HostCause::Kind::driveNotReady:
        return formatMessage(translate("varnok: drive %s is not ready: its link leads to %s, which is not "
                                       "there. Mount the medium, or choose another temp drive in the setup "
                                       "menu (Esc on the title screen)."),
                             cause.detail.c_str(), cause.path.c_str());
    case HostCause::Kind::driveMissing:
        return formatMessage(translate("varnok: there is no drive %s. Link it to a folder (ln -s FOLDER %s), "
                                       "or choose another temp drive in the setup menu (Esc on the title "
                                       "screen)."),
                             cause.detail.c_str(), drivePath(cause).c_str());
    case HostCause::Kind::programMissing:
        // The cause's path is that of the program file, so its parent is shown: /g/menue.exe gives
        // /g, the directory to copy the game into.
        return formatMessage(translate("varnok: menue.exe, the game program, is not in the game directory "
                                       "(%s). Copy the whole game there."),
                             fs::path(cause.path).parent_path().c_str());
    case HostCause::Kind::emulatorMissing:
        return formatMessage(translate("varnok: %s is a DOS program, and DOSBox is needed to run it (DOSBox "
                                       "Staging, DOSBox-X or DOSBox). Install Debian's package dosbox (sudo apt "
                                       "install dosbox), or DOSBox Staging from Flathub (flatpak install flathub "
                                       "io.github.dosbox-staging)."),
                             cause.path.c_str());
    case HostCause::Kind::emulatorNotThere:
        // The path holds the emulator as the player named it, from which kindNamed finds the kind
        // to give install advice for. That advice is a whole sentence with its own full stop, set
        // in before "Or choose another one there", where "there" means the source named by detail.
        return formatMessage(translate("varnok: the emulator %s, chosen in %s, is not installed; no other is "
                                       "started in its place. %s Or choose another one there."),
                             cause.path.c_str(), cause.detail.c_str(),
                             installHint(platform::kindNamed(cause.path)).c_str());
    case HostCause::Kind::snapCannotRead:
        // The arguments follow the order of the placeholders: emulator, folder, then the emulator
        // again for the advice.
        return formatMessage(translate("varnok: %s, installed as a Snap, cannot read %s: a Snap sees only your "
                                       "home folder (without its hidden folders), /media and /mnt. Move the "
                                       "folder there, or install %s as a Flatpak or from your distribution."),
                             cause.detail.c_str(), cause.path.c_str(), cause.detail.c_str());
    case HostCause::Kind::flatpakCannotShare:
        return formatMessage(translate("varnok: %s, installed as a Flatpak, cannot be given the folder %s: "
                                       "Flatpak keeps it for itself (the root, /usr, /etc and the like) or "
                                       "reads a colon or backslash in it otherwise. Move the folder, for example "
                                       "into your home folder or under /media."),
                             cause.detail.c_str(), cause.path.c_str());
    case HostCause::Kind::emulatorUnfit:
        return formatMessage(translate("varnok: DOSBox cannot be given the drives and names of %s safely. "
                                       "Keep the game and the drives' folders at paths of at most 200 "
                                       "characters without double quotes, and DOS names of at most 8 + 3 "
                                       "letters or digits."),
                             cause.path.c_str());
    case HostCause::Kind::noDisplay:
        return std::string(translate("varnok: DOSBox needs a graphical session for the game's window, and "
                                     "neither DISPLAY nor WAYLAND_DISPLAY is set. Start Varnok in a terminal "
                                     "on the desktop."));
    case HostCause::Kind::foreignLink:
        return foreignLinkLine(cause.path, cause.detail);
    case HostCause::Kind::fewColours:
        // A terminal without a name leaves "(TERM=)" in the line.
        return formatMessage(translate("varnok: the terminal shows fewer than 256 colours (TERM=%s). Set "
                                       "COLORTERM=truecolor if it shows true colour, or use a 256-colour "
                                       "terminal (TERM=xterm-256color)."),
                             cause.detail.empty() ? "" : cause.detail.c_str());
    }
    // Reached only by a kind without a case above, since each case returns. The switch has no
    // default, so that a compiler which warns of unhandled enumerators can point out a new kind.
    return std::nullopt;
}

// The owner is passed twice because the message names that user twice, as the link's owner and as
// the one who may remove it.
std::string foreignLinkLine(const fs::path& link, const std::string& owner) {
    return formatMessage(translate("varnok: %s is a link of %s's, and Varnok follows only your own links and "
                                   "root's, so that nobody can lead it to your files. Remove the link (or have "
                                   "%s remove it), or put a link of your own in its place."),
                         link.c_str(), owner.c_str(), owner.c_str());
}

// The link appears first as what was looked for and again as the last word of the ln -s command,
// so it must be the full path for the command to work from any directory.
std::string noGameDirectoryLine(const fs::path& current, const fs::path& link) {
    return formatMessage(translate("varnok: there is no game in %s (no menue.exe, no Data folder), and no link "
                                   "%s to one. Start Varnok in the game's directory, or link it once: "
                                   "ln -s GAME-DIRECTORY %s"),
                         current.c_str(), link.c_str(), link.c_str());
}

// An empty log means that no messages are kept, so the line then ends after the window instead of
// naming a file.
std::string emulatorLine(const platform::Emulator& emulator, const fs::path& log) {
    const std::string title(platform::emulatorTitle(emulator.kind));
    const char* installation = emulator.installation == platform::EmulatorInstallation::flatpak ? " (Flatpak)"
                               : emulator.installation == platform::EmulatorInstallation::snap  ? " (Snap)"
                                                                                                : "";
    if (log.empty())
        return formatMessage(translate("varnok: the game runs in %s's window%s."), title.c_str(), installation);
    return formatMessage(translate("varnok: the game runs in %s's window%s; its messages go to %s."), title.c_str(),
                         installation, log.c_str());
}

// Shows the folders in force for this player, so that the printed commands can be used as they
// stand. When the environment gives no folder, the usual place below ~ is shown in its stead; this
// is for display only and sets no path.
std::string usageText(const fs::path& configFolder, const fs::path& log) {
    const std::string config = configFolder.empty() ? std::string("~/.config/varnok") : configFolder.string();
    // The whole help is one text for the translator, with four placeholders filled in order: the
    // configuration folder for the game link, for the drive links and for varnok.conf, then the
    // log. A line added with another placeholder needs its argument at the same position in the
    // list below.
    return formatMessage(
        translate("Usage: varnok [ARGUMENTS FOR THE GAME]\n"
                  "       varnok --help | --version\n"
                  "\n"
                  "The start program of the DOS game Varnok, in the terminal (80 x 25, 256 colours).\n"
                  "Start it in the game's directory (with menue.exe and the Data folder), or link that\n"
                  "directory once and start it anywhere:\n"
                  "  ln -s GAME-DIRECTORY %s/game\n"
                  "\n"
                  "Keys:\n"
                  "  title screen   Enter starts the game, Esc opens the setup menu\n"
                  "  setup menu     Up and Down choose the temp drive, 0 1 2 the start mode,\n"
                  "                 Enter saves the drive and starts, Esc starts without saving it\n"
                  "  everywhere     Ctrl+C ends Varnok, Ctrl+Z suspends it (fg brings it back)\n"
                  "\n"
                  "Drives: C: is the game directory; a link %s/dosdevices/d: to a folder\n"
                  "makes that folder drive D: (a: to z: likewise).\n"
                  "\n"
                  "Emulator: DOSBox Staging, DOSBox-X or DOSBox runs the DOS game, the first found\n"
                  "on PATH, as a Flatpak or as a Snap; VARNOK_EMULATOR or a line emulator = ... in\n"
                  "%s/varnok.conf chooses one (a program, a path or a Flatpak app id).\n"
                  "\n"
                  "Files: Data/data.lab (settings) and Data/Sound.lab in the game directory; the\n"
                  "temporary files on the temp drive; the emulator's messages in %s.\n"
                  "\n"
                  "Exit status: 0 after the cleanup, 1 cannot run here, 2 start abandoned,\n"
                  "3 fatal report, 130 Ctrl+C; after the hand-off, the game's own.\n"
                  "Any other arguments are passed to the game. See varnok(6).\n"),
        config.c_str(), config.c_str(), config.c_str(),
        log.empty() ? "~/.local/state/varnok/dosbox.log" : log.c_str());
}

} // namespace launcher
