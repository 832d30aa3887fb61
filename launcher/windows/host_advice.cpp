// What the player is told to do on Windows: the Security tab of a folder's properties, the drive
// letters of Explorer, varnok.conf's `game =`, the emulators' installers and winget.
#include "launcher/host_advice.h"

#include "launcher/notices.h"
#include "launcher/shown_safely.h"
#include "launcher/varnok_conf.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

// Advice without arguments, so it goes through translate alone; a format placeholder added to it
// would reach the player unfilled.
std::string writeRightFix() {
    return translate("Give your user the right to write there (Properties, Security, Edit in Explorer), or "
                     "choose another temp drive in the setup menu (Esc on the title screen).");
}

// Names both places whose permissions matter: for D:\V\data.lab the message ends in
// "D:\V\data.lab, D:\V". The arguments fill the placeholders in order, so a translation has to
// keep the file before its folder.
std::string fileWriteRightFix(const fs::path& file) {
    return formatMessage(translate("Give your user the right to write the file and its folder (clear the file's "
                                   "read-only attribute; Properties, Security, Edit in Explorer: %s, %s)."),
                         shownSafely(file.string()).c_str(), shownSafely(file.parent_path().string()).c_str());
}

// The Windows wording needs the drive alone, so the second parameter has no name.
std::string driveNotReadyLine(const std::string& drive, const std::string&) {
    return formatMessage(translate("varnok: drive %s is not ready: there is no medium in it, or it is a network "
                                   "drive that is not connected. Insert the medium or connect the drive, or "
                                   "choose another temp drive in the setup menu (Esc on the title screen)."),
                         shownSafely(drive).c_str());
}

// The drive fills two placeholders, once as the missing one and once inside the subst command, so
// that the player can type the command as shown: with E: it reads "subst E: FOLDER".
std::string driveMissingLine(const std::string& drive, const fs::path&) {
    return formatMessage(translate("varnok: there is no drive %s. Connect it (a USB stick, a network drive, "
                                   "subst %s FOLDER), or choose another temp drive in the setup menu (Esc on "
                                   "the title screen)."),
                         shownSafely(drive).c_str(), shownSafely(drive).c_str());
}

// Escaping here does no harm to a name that has been escaped before: an escape such as \x1B is
// itself plain printable characters, which shownSafely passes through unchanged.
std::string untrustedProgramLine(const std::string& shownProgram, const std::string& owner) {
    const std::string program = shownSafely(shownProgram);
    return formatMessage(translate("varnok: %s is not run: it belongs to %s, or others than you, SYSTEM and the "
                                   "Administrators may change it, and Varnok runs a game program only when "
                                   "nobody else may write it. Put the game's own menue.exe there and take the "
                                   "others' write permission away (Properties, Security, Edit in Explorer)."),
                         program.c_str(), shownSafely(owner).c_str());
}

// Each hint is a sentence of its own, ready to stand after another message.
std::string installHint(platform::EmulatorKind kind) {
    switch (kind) {
    case platform::EmulatorKind::staging:
        return translate("Install it: winget install DOSBox-Staging.DOSBox-Staging, or its installer from "
                         "dosbox-staging.org.");
    case platform::EmulatorKind::dosboxX:
        return translate("Install it: winget install joncampbell123.DOSBox-X, or its installer from "
                         "dosbox-x.com.");
    // Leaves the switch for the general hint below, which also keeps the function returning a text
    // for a value that no case names. With no default label, a compiler can warn when a new kind
    // is added.
    case platform::EmulatorKind::dosbox: break;
    }
    return translate("Install it: the installer of DOSBox from dosbox.com, or winget install "
                     "DOSBox-Staging.DOSBox-Staging.");
}

// Unlike installHint, this names no chosen emulator: it lists the three that will do and gives the
// install command for one of them. `program` is the DOS program that was to run, not the emulator.
std::string emulatorMissingLine(const std::string& program) {
    return formatMessage(translate("varnok: %s is a DOS program, and DOSBox is needed to run it (DOSBox "
                                   "Staging, DOSBox-X or DOSBox). Install DOSBox Staging (winget install "
                                   "DOSBox-Staging.DOSBox-Staging, or its installer from dosbox-staging.org)."),
                         shownSafely(program).c_str());
}

// `link` only serves to find the configuration folder: its parent is taken and varnok.conf put in
// it, so C:\A\varnok\x leads to C:\A\varnok\varnok.conf. The message names that file because a
// `game =` line there is the way to set the folder on Windows.
std::string noGameDirectoryLine(const fs::path& current, const fs::path& link) {
    const fs::path settings = varnokConfFile(link.parent_path());
    return formatMessage(translate("varnok: there is no game in %s (no menue.exe, no Data folder), and %s names "
                                   "none. Start Varnok in the game's folder, or name the folder once in that "
                                   "file with a line game = FOLDER."),
                         shownSafely(current.string()).c_str(), shownSafely(settings.string()).c_str());
}

} // namespace launcher
