// The launcher's notices: English here, translated through gettext (po/).
#include "launcher/notices.h"

#include "launcher/shown_safely.h"
#include "platform/host/process.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

// Builds the launcher's translated notices as finished strings and leaves the printing to the
// caller. Paths and owner names go through shownSafely before they enter a message, since they
// come from the file system and not from the launcher. The line about the emulator picks its
// wording by what became of the log: none wanted, refused, or open.
std::string foreignLinkLine(const fs::path& link, const std::string& owner) {
    return formatMessage(translate("varnok: %s is a link of %s's, and Varnok follows only your own links and "
                                   "root's, so that nobody can lead it to your files. Remove the link (or have "
                                   "%s remove it), or put a link of your own in its place."),
                         shownSafely(link.string()).c_str(), shownSafely(owner).c_str(), shownSafely(owner).c_str());
}

// The tests run from the narrowest case to the plain one, and the order matters: the last line
// names the log as in use, which holds only once an empty path and both kinds of error have been
// ruled out.
std::string emulatorLine(const platform::Emulator& emulator, const fs::path& log,
                         const std::optional<platform::host::HostError>& logError) {
    const std::string title(platform::emulatorTitle(emulator.kind));
    // The leading space belongs to the text: "window%s" becomes "window (Flatpak)", and any other
    // installation adds nothing.
    const char* installation = emulator.installation == platform::EmulatorInstallation::flatpak ? " (Flatpak)"
                               : emulator.installation == platform::EmulatorInstallation::snap  ? " (Snap)"
                                                                                                : "";
    if (log.empty())
        return formatMessage(translate("varnok: the game runs in %s's window%s."), title.c_str(), installation);
    // Must stand before the general test below, which would catch these two errors as well and
    // give the host's reason without the advice to remove the link or special file.
    if (logError && (*logError == platform::host::logIsLink || *logError == platform::host::logIsSpecial))
        return formatMessage(translate("varnok: the game runs in %s's window%s; its messages are not kept, as a "
                                       "link or a special file (a FIFO, a device) stands at %s or its folder, "
                                       "which Varnok never writes through. Remove it to have the log again."),
                             title.c_str(), installation, shownSafely(log.string()).c_str());
    if (logError)
        return formatMessage(translate("varnok: the game runs in %s's window%s; its messages are not kept, as %s "
                                       "cannot be written (%s)."),
                             title.c_str(), installation, shownSafely(log.string()).c_str(), logError->text().c_str());
    return formatMessage(translate("varnok: the game runs in %s's window%s; its messages go to %s."), title.c_str(),
                         installation, shownSafely(log.string()).c_str());
}

std::string closeWindowPrompt() { return translate("Press a key to close this window."); }

} // namespace launcher
