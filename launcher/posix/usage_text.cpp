// The usage of --help on POSIX: English here, translated through gettext (po/).
#include "launcher/usage.h"

#include "launcher/shown_safely.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

// Builds the whole --help text as one translated format string and fills in the configuration
// folder and the emulator's log file. An empty path is replaced by the usual location below the
// home directory, so the help stays readable without one. The text states behaviour coded
// elsewhere, such as the setup menu's keys and the link named game, and has to change along with
// it. It ends with its own newline.
std::string usageText(const fs::path& configFolder, const fs::path& log) {
    // The fallback is a fixed literal and needs no escaping; a real path does, as it may hold
    // control bytes.
    const std::string config =
        configFolder.empty() ? std::string("~/.config/varnok") : shownSafely(configFolder.string());
    // Five placeholders, filled in order: config for the mkdir folder, the game link, dosdevices
    // and varnok.conf, then the log. A line added with another %s needs its argument at the same
    // position, and a literal percent sign has to be doubled.
    return formatMessage(
        translate("Usage: varnok [ARGUMENTS FOR THE GAME]\n"
                  "       varnok --help | --version\n"
                  "\n"
                  "The start program of the DOS game Varnok, in the terminal (80 x 25, 256 colours).\n"
                  "Start it in the game's directory (with menue.exe and the Data folder), or link that\n"
                  "directory once and start it anywhere:\n"
                  "  mkdir -p %s && ln -s GAME-DIRECTORY %s/game\n"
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
        config.c_str(), config.c_str(), config.c_str(), config.c_str(),
        log.empty() ? "~/.local/state/varnok/dosbox.log" : shownSafely(log.string()).c_str());
}

} // namespace launcher
