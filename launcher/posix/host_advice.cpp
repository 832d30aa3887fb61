// What the player is told to do on POSIX: chmod, ln -s, apt, Flatpak and Snap.
#include "launcher/host_advice.h"

#include "launcher/notices.h"
#include "launcher/shown_safely.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

// Builds the sentences that tell a player on POSIX how to get past a refusal, with the shell
// commands to type. Each function looks up one whole sentence through translate and, where it has
// placeholders, fills them with formatMessage; names and paths pass through shownSafely first.
// Nothing here touches the file system or prints: the caller gets a string without a final
// newline. The literals are the lookup keys, so a reworded one no longer finds its translation.
std::string writeRightFix() {
    return translate("Give your user the right to write there (chmod u+w), or choose another temp "
                     "drive in the setup menu (Esc on the title screen).");
}

// Names the folder too, since creating or replacing a file needs write permission on its
// directory: /g/Data/data.lab gives chmod u+w '/g/Data/data.lab' '/g/Data'.
std::string fileWriteRightFix(const fs::path& file) {
    return formatMessage(translate("Give your user the right to write the file and its folder (chmod u+w "
                                   "'%s' '%s')."),
                         shownSafely(file.string()).c_str(), shownSafely(file.parent_path().string()).c_str());
}

std::string driveNotReadyLine(const std::string& drive, const std::string& target) {
    return formatMessage(translate("varnok: drive %s is not ready: its link leads to %s, which is not "
                                   "there. Mount the medium, or choose another temp drive in the setup "
                                   "menu (Esc on the title screen)."),
                         shownSafely(drive).c_str(), shownSafely(target).c_str());
}

std::string driveMissingLine(const std::string& drive, const fs::path& link) {
    // The arguments fill the placeholders by position, drive first and then link, so a translation
    // has to keep that order. The c_str() pointers into temporaries stay valid until the full
    // expression ends, after formatMessage has returned.
    return formatMessage(translate("varnok: there is no drive %s. Link it to a folder (ln -s FOLDER %s), "
                                   "or choose another temp drive in the setup menu (Esc on the title "
                                   "screen)."),
                         shownSafely(drive).c_str(), shownSafely(link.string()).c_str());
}

std::string untrustedProgramLine(const std::string& shownProgram, const std::string& owner) {
    // Escaped once and kept, because the message shows the program twice: as the one refused and
    // in the chmod command.
    const std::string program = shownSafely(shownProgram);
    return formatMessage(translate("varnok: %s is not run: it belongs to %s, or others than its owner may "
                                   "change it, and Varnok runs a game program only when it belongs to you or "
                                   "root and nobody else may write it. Put the game's own menue.exe there, "
                                   "owned by you or root, and take the others' write permission away "
                                   "(chmod go-w %s)."),
                         program.c_str(), shownSafely(owner).c_str(), program.c_str());
}

std::string installHint(platform::EmulatorKind kind) {
    switch (kind) {
    case platform::EmulatorKind::staging:
        return translate("Install it: flatpak install flathub io.github.dosbox-staging, or sudo snap install "
                         "dosbox-staging.");
    case platform::EmulatorKind::dosboxX:
        return translate("Install it: flatpak install flathub com.dosbox_x.DOSBox-X, or sudo snap install "
                         "dosbox-x.");
    // Plain DOSBox leaves the switch for the return below, which also covers a value outside the
    // enumerators. With no default label, compilers that check enum switches can report a newly
    // added kind.
    case platform::EmulatorKind::dosbox: break;
    }
    return translate("Install it: sudo apt install dosbox, or flatpak install flathub com.dosbox.DOSBox.");
}

std::string emulatorMissingLine(const std::string& program) {
    return formatMessage(translate("varnok: %s is a DOS program, and DOSBox is needed to run it (DOSBox "
                                   "Staging, DOSBox-X or DOSBox). Install Debian's package dosbox (sudo apt "
                                   "install dosbox), or DOSBox Staging from Flathub (flatpak install flathub "
                                   "io.github.dosbox-staging)."),
                         shownSafely(program).c_str());
}

std::string noGameDirectoryLine(const fs::path& current, const fs::path& link) {
    // The link fills the second and fourth placeholders, its parent the third. For
    // /home/u/.config/varnok/game the advice reads mkdir -p /home/u/.config/varnok && ln -s
    // GAME-DIRECTORY /home/u/.config/varnok/game; mkdir comes first because ln does not create
    // missing folders.
    return formatMessage(translate("varnok: there is no game in %s (no menue.exe, no Data folder), and no link "
                                   "%s to one. Start Varnok in the game's directory, or link it once: "
                                   "mkdir -p %s && ln -s GAME-DIRECTORY %s"),
                         shownSafely(current.string()).c_str(), shownSafely(link.string()).c_str(),
                         shownSafely(link.parent_path().string()).c_str(), shownSafely(link.string()).c_str());
}

} // namespace launcher
