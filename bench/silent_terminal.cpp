// A terminal that answers nothing (a serial line, a terminal that ignores every query) must not
// hold the title screen back: the launcher's questions go out and nothing waits for them. TERM
// is xterm, so that the colour questions go out too.
#include "bench/silent_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "bench/pty_run.h"
#include "bench/title_screen.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
constexpr int runs = 15;

// Compares characters only and leaves colours out. A text counts as shown when it stands complete
// at its row and column.
bool titleTextsShown(const testing_support::VtermScreen& s) {
    for (const auto& t : titleTexts) {
        std::size_t glyphs = 0;
        // Counts every byte that does not continue a UTF-8 sequence, which gives the cells to
        // read: "Bitte Taste drücken..." has 23 bytes but 22 glyphs.
        for (unsigned char c : t.text) glyphs += (c & 0xC0) != 0x80;
        if (s.text(t.row, t.column, static_cast<int>(glyphs)) != t.text) return false;
    }
    return true;
}

} // namespace

SilentTerminalRow silentTerminalStart() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char name[] = "/tmp/varnok-bench-silent-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    const fs::path root = name;
    const fs::path game = root / "game";
    fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", game, fs::copy_options::recursive);
    fs::create_directories(root / "config");
    std::vector<std::string> env = {"TERM=xterm",
                                    "LANG=C.UTF-8",
                                    "LC_ALL=C.UTF-8",
                                    "HOME=" + root.string(),
                                    "XDG_CONFIG_HOME=" + (root / "config").string(),
                                    "SDL_AUDIODRIVER=dummy"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);

    std::vector<Duration> varnokStart, floorStart;
    bool complete = true;
    for (int i = 0; i < runs && complete; ++i) {
        // Floor and launcher take turns within a round, so a change in the machine's load falls on
        // both samples alike.
        for (const bool launcher : {false, true}) {
            Launch launch{launcher ? VARNOK_BINARY : FLOOR_BINARY, {}, env, launcher ? game.string() : root.string()};
            launch.silent = true;
            PtyRun run(launch);
            const auto shown = run.waitFor(titleTextsShown);
            // The break leaves only the inner loop; the cleared flag ends the outer one. The
            // failure becomes a row of the table, not an exception.
            if (!shown) {
                complete = false;
                break;
            }
            (launcher ? varnokStart : floorStart).push_back(*shown - run.startedAt());
        }
    }
    // With an error_code a failed removal does not throw, so the figures survive it.
    std::error_code ignored;
    fs::remove_all(root, ignored);

    // The row starts out as a miss and goes back like this if a single title failed to appear.
    SilentTerminalRow row{"exec to complete title screen, a terminal that answers nothing, median of " +
                              std::to_string(runs) + " (ms)",
                          "no title", "-", "<= 1.5 x floor", false};
    if (!complete || varnokStart.empty() || floorStart.empty()) return row;
    auto ms = [](Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const double v = ms(median(varnokStart)), f = ms(median(floorStart));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    row.varnok = buffer;
    std::snprintf(buffer, sizeof buffer, "%.3f", f);
    row.floor = buffer;
    // Judged on the unrounded medians: a floor of 2 ms allows the launcher 3 ms.
    row.met = v <= 1.5 * f;
    return row;
}

} // namespace bench
