// The hand-off to the PC emulator measured. The emulator is a stand-in `dosbox` on PATH: asked
// its version as the launcher asks, it lets Debian's DOSBox answer where that is installed (so that
// the search costs what it costs with the real one), else it answers itself; started on a game, it
// runs the floor on the terminal, whose screen marks the hand-off. A display socket listens for the
// look at the display; each start gets one of its own, as nothing takes its connections.
#include "bench/emulator_hand_off.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "bench/pty_run.h"
#include "bench/title_screen.h"
#include "support/listening_socket.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int runs = 11; // starts of each road, interleaved
constexpr Duration waitOfTheStart = std::chrono::seconds(1);
const fs::path realDosbox = "/usr/bin/dosbox";

double ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::size_t glyphCount(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The title screen complete with `drive` on its drive line; the floor's names C:\, as the
// example game's title does.
bool titleShows(const testing_support::VtermScreen& s, std::string_view drive) {
    for (const auto& t : titleTexts) {
        std::string text(t.text);
        if (t.row == 16) text = "aktives Laufwerk: " + std::string(drive);
        if (s.text(t.row, t.column, static_cast<int>(glyphCount(text))) != text) return false;
    }
    return true;
}

void writeProgram(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), 0755);
}

// The stand-in emulator. Its output goes to the emulator's log at the hand-off; the floor draws
// on the terminal it reads from.
void writeStandInDosbox(const fs::path& path) {
    writeProgram(path, "#!/bin/sh\n"
                       "if [ \"$*\" = '--noprimaryconf --version' ]; then\n"
                       "  [ -x " +
                           realDosbox.string() + " ] && exec " + realDosbox.string() +
                           " \"$@\"\n"
                           "  echo 'DOSBox version 0.74-3'; exit 0\n"
                           "fi\n"
                           "exec " FLOOR_BINARY " 1>&0 2>&0\n");
}

fs::path gameCopy(const fs::path& scratch, const std::string& name) {
    const fs::path dir = scratch / name;
    fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", dir, fs::copy_options::recursive);
    return dir;
}

struct Failed {
    std::string what;
};

// Enter on the title to the floor's screen after "Bitte Warten...", less the start's wait.
Duration enterToFloor(const Launch& launch) {
    PtyRun run(launch);
    if (!run.waitFor([](const auto& s) { return titleShows(s, "C:\\"); }))
        throw Failed{"the title screen\n" + run.screen().dump()};
    const auto sent = run.sendKeys("\r");
    if (!run.waitFor([](const auto& s) { return s.contains("Bitte Warten"); }))
        throw Failed{"Bitte Warten...\n" + run.screen().dump()};
    const auto handedOff = run.waitFor([](const auto& s) { return titleShows(s, "C:\\"); }, std::chrono::seconds(20));
    if (!handedOff) throw Failed{"the hand-off\n" + run.screen().dump()};
    return *handedOff - sent - waitOfTheStart;
}

} // namespace

void benchEmulatorHandOff(const fs::path& scratch, const std::vector<std::string>& environment, const AddRow& addRow) {
    const fs::path bin = scratch / "emulator-bin";
    fs::create_directories(bin);
    writeStandInDosbox(bin / "dosbox");
    const fs::path dosGame = gameCopy(scratch, "emulator-dos-game");
    // A DOS program's header: the launcher hands it to the emulator.
    std::ofstream(dosGame / "menue.exe", std::ios::binary) << "MZ" << std::string(62, '\x01');
    const fs::path nativeGame = gameCopy(scratch, "emulator-native-game");
    fs::copy_file(FLOOR_BINARY, nativeGame / "menue.exe");

    std::vector<std::string> env = environment;
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& v) { return v.starts_with("PATH=") || v.starts_with("DISPLAY="); }),
              env.end());
    env.push_back("PATH=" + bin.string() + ":/usr/bin:/bin");
    const fs::path display = scratch / "emulator-display";
    env.push_back("DISPLAY=" + display.string());

    std::vector<Duration> direct, emulated, native;
    try {
        for (int i = 0; i < runs; ++i) {
            {
                PtyRun run({(bin / "dosbox").string(), {}, env, dosGame.string()});
                const auto shown = run.waitFor([](const auto& s) { return titleShows(s, "C:\\"); });
                if (!shown) throw Failed{"the stand-in's screen\n" + run.screen().dump()};
                direct.push_back(*shown - run.startedAt());
            }
            {
                const auto server = testing_support::ListeningSocket::atPath(display);
                emulated.push_back(enterToFloor({VARNOK_BINARY, {}, env, dosGame.string()}));
            }
            native.push_back(enterToFloor({VARNOK_BINARY, {}, env, nativeGame.string()}));
        }
    } catch (const Failed& failed) {
        std::fprintf(stderr, "bench: timed out waiting for %s\n", failed.what.c_str());
        addRow("the emulator's hand-off", "harness failure", "-", "-", false);
        return;
    }
    const std::string of = ", median of " + std::to_string(runs) + " (ms; floor: the stand-in started directly, " +
                           (fs::exists(realDosbox) ? "Debian's DOSBox answering its version" : "its own version") + ")";
    addRow("Enter -> the stand-in DOSBox's screen, work beyond the 1 s wait, a DOS game" + of,
           fixed(ms(median(emulated)), 3), fixed(ms(median(direct)), 3), "-", std::nullopt);
    addRow("Enter -> hand-off, work beyond the 1 s wait, the floor as a native game program, median of " +
               std::to_string(runs) + " (ms)",
           fixed(ms(median(native)), 3), "-", "the reference", std::nullopt);
}

} // namespace bench
