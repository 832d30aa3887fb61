// The usage of --help on Windows: the real drives, varnok.conf's game =, the emulators' installers.
#include "launcher/usage.h"

#include "launcher/shown_safely.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

// Fills one translated text with three placeholders: the configuration folder twice, then the log.
// A translation must keep their number and order, and a literal percent sign in it has to be
// doubled.
std::string usageText(const fs::path& configFolder, const fs::path& log) {
    // Without a known folder the player sees the variable's name in place of a path. Its percent
    // signs are harmless, as the string is passed as an argument and not read as a format. The
    // explicit std::string gives both branches one type.
    const std::string config =
        configFolder.empty() ? std::string("%APPDATA%\\varnok") : shownSafely(configFolder.string());
    // The texts add "\varnok.conf" themselves, so `config` must come without a closing backslash:
    // C:\A\varnok shows as C:\A\varnok\varnok.conf. The escaped log path is a temporary that lives
    // until this whole call has returned, so its c_str() stays valid while the message is built.
    return formatMessage(
        translate("Usage: varnok [ARGUMENTS FOR THE GAME]\n"
                  "       varnok --help | --version\n"
                  "\n"
                  "The start program of the DOS game Varnok, in the console (80 x 25, 24-bit colour).\n"
                  "Start it in the game's folder (with menue.exe and the Data folder), or name that\n"
                  "folder once in %s\\varnok.conf with a line game = FOLDER and start it anywhere.\n"
                  "\n"
                  "Keys:\n"
                  "  title screen   Enter starts the game, Esc opens the setup menu\n"
                  "  setup menu     Up and Down choose the temp drive, 0 1 2 the start mode,\n"
                  "                 Enter saves the drive and starts, Esc starts without saving it\n"
                  "  everywhere     Ctrl+C or Ctrl+Break ends Varnok\n"
                  "\n"
                  "Drives: A: to H: are the real drives of Windows.\n"
                  "\n"
                  "Emulator: DOSBox Staging, DOSBox-X or DOSBox runs the DOS game, the first found\n"
                  "on PATH, in the App Paths, where its installer, winget or Scoop put it;\n"
                  "VARNOK_EMULATOR or a line emulator = ... in %s\\varnok.conf chooses one.\n"
                  "\n"
                  "Files: Data\\data.lab (settings) and Data\\Sound.lab in the game's folder; the\n"
                  "temporary files on the temp drive; the emulator's messages in %s.\n"
                  "\n"
                  "Exit status: 0 after the cleanup, 1 cannot run here, 2 start abandoned,\n"
                  "3 fatal report, 130 Ctrl+C; after the hand-off, the game's own.\n"
                  "Any other arguments are passed to the game.\n"),
        config.c_str(), config.c_str(),
        log.empty() ? "%LOCALAPPDATA%\\varnok\\dosbox.log" : shownSafely(log.string()).c_str());
}

} // namespace launcher
