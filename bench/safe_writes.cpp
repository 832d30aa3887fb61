// The safe writes measured: Enter to the hand-off with the flushes and without, and the start
// with a FIFO, a zero device and 300 MB files as the settings file.
#include "bench/safe_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "bench/pty_run.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int handOffRuns = 11; // pairs of starts, flushed and unflushed side by side
constexpr double oneSecondMs = 1000.0;
constexpr long peakGoalKib = 16 * 1024;

double ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

bool onTitle(const testing_support::VtermScreen& s) { return s.contains("aktives Laufwerk:"); }
// The title screen, or the drive notice's "Fehler!" when what was read is no drive.
bool onTitleOrNotice(const testing_support::VtermScreen& s) { return onTitle(s) || s.contains("Fehler!"); }

// A fresh copy of the example game with the stand-in game program.
fs::path gameCopy(const fs::path& scratch, const std::string& name) {
    const fs::path dir = scratch / name;
    fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", dir, fs::copy_options::recursive);
    fs::copy_file(MENUE_BINARY, dir / "menue.exe");
    return dir;
}

// Enter on the title screen to the stand-in game's first screen, in milliseconds.
std::optional<double> enterToHandOff(const std::string& binary, const fs::path& game,
                                     const std::vector<std::string>& environment) {
    PtyRun run({binary, {}, environment, game.string()});
    if (!run.waitFor(onTitle)) return std::nullopt;
    const auto sent = run.sendKeys("\r");
    const auto handedOff = run.waitFor([](const auto& s) { return s.contains("Prozess:"); });
    if (!handedOff) return std::nullopt;
    return ms(*handedOff - sent);
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The start with `arrange` done to the settings file: time to the title screen and peak memory.
FigureRow hostileStart(const std::string& what, const fs::path& game, const std::vector<std::string>& environment) {
    PtyRun run({VARNOK_BINARY, {}, environment, game.string()});
    const auto shown = run.waitFor(onTitleOrNotice, 20s);
    const long peak = run.peakMemoryKib();
    if (!shown)
        return {"settings file " + what + ": start to the title or a notice", "never came", "-", "< 1000 ms", false};
    const double startMs = ms(*shown - run.startedAt());
    return {"settings file " + what + ": start to the title or a notice (ms / peak KiB)",
            fixed(startMs, 1) + " / " + std::to_string(peak), "-", "< 1000 ms / < 16384 KiB",
            startMs < 1000.0 && peak >= 0 && peak < peakGoalKib};
}

} // namespace

std::vector<FigureRow> safeWriteFigures(const fs::path& scratch, const std::vector<std::string>& environment) {
    std::vector<FigureRow> rows;
    std::vector<double> flushed, unflushed;
    for (int i = 0; i < handOffRuns; ++i) {
        if (auto m = enterToHandOff(VARNOK_BINARY, gameCopy(scratch, "safe-" + std::to_string(i)), environment))
            flushed.push_back(*m - oneSecondMs);
        if (auto m = enterToHandOff(UNFLUSHED_BINARY, gameCopy(scratch, "unflushed-" + std::to_string(i)), environment))
            unflushed.push_back(*m - oneSecondMs);
    }
    const double f = medianOf(flushed), u = medianOf(unflushed);
    rows.push_back({"Enter to the hand-off beyond the 1 s wait: new files, settings flushed (ms)", fixed(f, 2),
                    fixed(u, 2) + " unflushed", "within 1.5x of unflushed",
                    !flushed.empty() && !unflushed.empty() && f <= 1.5 * std::max(u, 0.001)});

    {
        const fs::path game = gameCopy(scratch, "fifo");
        fs::remove(game / "Data" / "data.lab");
        ::mkfifo((game / "Data" / "data.lab").c_str(), 0644);
        rows.push_back(hostileStart("a FIFO", game, environment));
    }
    {
        const fs::path game = gameCopy(scratch, "zero");
        fs::remove(game / "Data" / "data.lab");
        fs::create_symlink("/dev/zero", game / "Data" / "data.lab");
        rows.push_back(hostileStart("a link to /dev/zero", game, environment));
    }
    constexpr std::size_t bigSize = 300u << 20;
    {
        const fs::path game = gameCopy(scratch, "long-line");
        {
            std::ofstream out(game / "Data" / "data.lab", std::ios::binary | std::ios::trunc);
            out << "0\r\n\"";
            const std::string block(1 << 20, 'D');
            for (std::size_t written = 0; written < bigSize; written += block.size()) out << block;
        }
        rows.push_back(hostileStart("of one 300 MB line", game, environment));
        fs::remove(game / "Data" / "data.lab");
    }
    {
        const fs::path game = gameCopy(scratch, "zeros");
        {
            std::ofstream out(game / "Data" / "data.lab", std::ios::binary | std::ios::trunc);
            out << "0\r\n";
        }
        fs::resize_file(game / "Data" / "data.lab", bigSize); // 300 MB of bytes 0, a sparse file
        rows.push_back(hostileStart("of 300 MB of bytes 0", game, environment));
    }
    return rows;
}

} // namespace bench
