// `make bench`, big directories: the real build/varnok with 10, 10,000, 100,000 and 1,000,000
// other files in the game directory (C:) and on the temp drive (D:), all sizes side by side in the
// same run, beside a plain opendir/readdir of the temp drive's directory timed here. The game
// program is the floor (it draws the title screen, with C:\ as its drive): its screen marks the
// hand-off. The directories of other files are made once and kept between runs in the bench's own
// scratch folder of the build tree (making two million files takes longer than the whole bench).
#include "bench/directory_sizes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/pty_run.h"
#include "bench/title_screen.h"
#include "support/fx_sound_file.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::VtermScreen;

constexpr int runs = 7;                 // starts of each scene, interleaved
constexpr int fxPairsPerRound = 3;      // the FX scenes differ by a few tenths of a millisecond in
                                        // a work that varies by milliseconds: three times the starts
constexpr Duration waitOfTheStart = 1s; // the start sequence's wait before its file work
const std::vector<int> sizes = {10, 10'000, 100'000, 1'000'000};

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

// The title screen complete, its drive line naming `drive` ("C:\" is the floor's).
bool titleShows(const VtermScreen& s, std::string_view drive) {
    for (const auto& t : titleTexts) {
        std::string text(t.text);
        if (t.row == 16) text = "aktives Laufwerk: " + std::string(drive);
        if (s.text(t.row, t.column, static_cast<int>(glyphCount(text))) != text) return false;
    }
    return true;
}

void makeFiles(const fs::path& directory, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%06d.dat", i);
        const int fd = ::open((directory / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + (directory / name).string());
        ::close(fd);
    }
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One plain listing, as any program takes it, the bytes the kernel hands over for it and the
// bytes of the names themselves.
struct PlainListing {
    Duration time;
    std::size_t bytes = 0;
    std::size_t nameBytes = 0;
};
PlainListing plainListing(const fs::path& directory) {
    PlainListing l;
    const auto start = SteadyClock::now();
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) throw std::runtime_error("cannot list " + directory.string());
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t length = std::char_traits<char>::length(entry->d_name);
        l.bytes += (19 + length + 1 + 7) / 8 * 8;
        l.nameBytes += length;
    }
    ::closedir(dir);
    l.time = SteadyClock::now() - start;
    return l;
}

// A plain listing as the launcher meets it: the first one in a process of its own. A process
// that has just listed the same directory lists it again faster, and the kernel's listing of a
// big directory varies by a third from one minute to the next on a busy machine, so the
// reference is taken right before each start it is compared with.
PlainListing freshListing(const fs::path& directory) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for a listing");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        PlainListing l{};
        try {
            l = plainListing(directory);
        } catch (...) {
            ::_exit(1);
        }
        const bool whole = ::write(pipeFds[1], &l, sizeof l) == static_cast<ssize_t>(sizeof l);
        ::_exit(whole ? 0 : 1);
    }
    ::close(pipeFds[1]);
    PlainListing l{};
    const bool got = child > 0 && ::read(pipeFds[0], &l, sizeof l) == static_cast<ssize_t>(sizeof l);
    ::close(pipeFds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    if (!got) throw std::runtime_error("cannot list " + directory.string());
    return l;
}

// A game directory on C: with `extra` other files, its temp drive D: with as many, and its own
// drive map; the floor stands in for the game program.
struct Scene {
    fs::path root, game, temp, config;
    const char* binary;

    // `binary`: the FX rows run the bench's build without the settings' flushes, whose time
    // varies with the disk by more than the check itself costs (their cost has a row of its own).
    // A scene of `extra` other files made by an earlier run is kept; its game files are renewed.
    Scene(const fs::path& base, const std::string& name, int extra, int fxRecords, const char* launcher = VARNOK_BINARY)
        : binary(launcher) {
        root = base / name;
        game = root / "game";
        temp = root / "temp";
        config = root / "config";
        const fs::path made = root / "made";
        const std::string madeText = std::to_string(extra) + " " + std::to_string(fxRecords);
        if (!fs::exists(made) || readText(made) != madeText) {
            std::error_code ignored;
            fs::remove_all(root, ignored);
            fs::create_directories(temp);
            fs::create_directories(game);
            fs::create_directories(config / "varnok" / "dosdevices");
            fs::create_directory_symlink(temp, config / "varnok" / "dosdevices" / "d:");
            makeFiles(game, extra);
            makeFiles(temp, extra);
            writeBytes(made, madeText);
        }
        fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", game,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(FLOOR_BINARY, game / "menue.exe", fs::copy_options::overwrite_existing);
        if (fxRecords > 0) {
            writeBytes(game / "Menue.snd", testing_support::fxSoundFile(fxRecords, fxRecords));
            writeBytes(game / "Bigscore.snd", testing_support::fxSoundFile(fxRecords, fxRecords));
        }
    }

    // As before a first start: the settings name D:, the temp drive holds none of the launcher's
    // files. The directories are then left alone for a while, as between any change and a start.
    void reset() const {
        writeBytes(game / "Data" / "data.lab", "0\r\n\"D:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
        std::error_code ignored;
        fs::remove(temp / "DATA.LAB", ignored);
        for (int k = 1; k <= 20; ++k) fs::remove(temp / ("MUENZE" + std::to_string(k) + ".LAB"), ignored);
    }

    Launch launch(const fs::path& base) const {
        std::vector<std::string> env = {"TERM=xterm-256color",
                                        "LANG=C.UTF-8",
                                        "LC_ALL=C.UTF-8",
                                        "HOME=" + base.string(),
                                        "XDG_CONFIG_HOME=" + config.string(),
                                        "SDL_AUDIODRIVER=dummy"};
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        return {binary, {}, env, game.string()};
    }
};

struct Figures {
    std::vector<Duration> title, work, listing;
    std::size_t listedBytes = 0, nameBytes = 0;
    // The peak of each start: it moves by 150 KiB from one start to the next with the layout of
    // the process, so the median says what a start needs.
    std::vector<long> peaksKib;
    long peakKib() const {
        std::vector<long> sorted = peaksKib;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

struct Failed {
    std::string what;
};

// One start: a fresh plain listing of the temp drive just before, exec to the title, its peak
// memory there, then Enter to the floor's screen.
void startOnce(const Scene& scene, const fs::path& base, Figures& figures) {
    scene.reset();
    std::this_thread::sleep_for(50ms);
    const PlainListing listing = freshListing(scene.temp);
    figures.listing.push_back(listing.time);
    figures.listedBytes = listing.bytes;
    figures.nameBytes = listing.nameBytes;
    PtyRun run(scene.launch(base));
    const auto shown = run.waitFor([](const VtermScreen& s) { return titleShows(s, "D:\\"); }, 30s);
    if (!shown) throw Failed{"the title screen (" + scene.root.filename().string() + ")\n" + run.screen().dump()};
    figures.title.push_back(*shown - run.startedAt());
    figures.peaksKib.push_back(run.peakMemoryKib());
    const auto enter = run.sendKeys("\r");
    const auto handedOff = run.waitFor([](const VtermScreen& s) { return titleShows(s, "C:\\"); }, 30s);
    if (!handedOff) throw Failed{"the hand-off (" + scene.root.filename().string() + ")\n" + run.screen().dump()};
    figures.work.push_back(*handedOff - enter - waitOfTheStart);
}

// The bench's own folder for big directories, kept between runs.
fs::path keptScratch() {
    const fs::path path = fs::path(BENCH_SCRATCH_DIR) / "directories";
    fs::create_directories(path);
    return path;
}

} // namespace

void benchDirectorySizes(const AddRow& addRow) {
    const fs::path base = keptScratch();
    std::vector<Scene> scenes;
    for (const int n : sizes) scenes.emplace_back(base, "files" + std::to_string(n), n, 0);
    const Scene fxSmall(base, "fx1", 10, 1, UNFLUSHED_BINARY), fxLarge(base, "fx2184", 10, 2184, UNFLUSHED_BINARY);

    std::vector<Figures> figures(sizes.size());
    Figures small, large;
    try {
        for (int i = 0; i < runs; ++i) {
            for (std::size_t s = 0; s < scenes.size(); ++s) startOnce(scenes[s], base, figures[s]);
            for (int k = 0; k < fxPairsPerRound; ++k) {
                startOnce(fxSmall, base, small);
                startOnce(fxLarge, base, large);
            }
        }
    } catch (const Failed& failed) {
        std::fprintf(stderr, "bench: timed out waiting for %s\n", failed.what.c_str());
        addRow("big directories", "harness failure", "-", "-", false);
        return;
    }

    const double title10 = ms(median(figures[0].title)), work10 = ms(median(figures[0].work));
    const double peak10 = static_cast<double>(figures[0].peakKib());
    auto peakFigure = [](const std::string& files) {
        return "peak memory (VmHWM) on the title screen, " + files + ", median of " + std::to_string(runs) + " (KiB)";
    };
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const double listing = ms(median(figures[s].listing));
        const std::size_t bytes = figures[s].listedBytes, nameBytes = figures[s].nameBytes;
        const double listingKib = static_cast<double>(bytes) / 1024.0;
        const double namesKib = static_cast<double>(nameBytes) / 1024.0;
        const std::string files = "+" + std::to_string(sizes[s]) + " files on C: and D:";
        addRow("plain opendir/readdir of D: with " + std::to_string(sizes[s]) +
                   " files, in a fresh process before each start, median of " + std::to_string(runs) +
                   " (ms / KiB handed over / KiB of names)",
               fixed(listing, 3) + " / " + fixed(listingKib, 0) + " / " + fixed(namesKib, 0), "-", "-", std::nullopt);
        const double title = ms(median(figures[s].title)), work = ms(median(figures[s].work));
        const double peak = static_cast<double>(figures[s].peakKib());
        if (s == 0) {
            addRow("exec to complete title screen, " + files + ", median of " + std::to_string(runs) + " (ms)",
                   fixed(title, 3), "-", "the reference", std::nullopt);
            addRow("Enter -> hand-off, work beyond the 1 s wait, " + files + ", median of " + std::to_string(runs) +
                       " (ms)",
                   fixed(work, 3), "-", "the reference", std::nullopt);
            addRow(peakFigure(files), std::to_string(figures[s].peakKib()), "-", "the reference", std::nullopt);
            continue;
        }
        if (sizes[s] < 100'000) {
            // A directory of this size costs little either way: the goals of the kept listing.
            const double titleGoal = 1.5 * (listing + title10);
            addRow("exec to complete title screen, " + files + ", median of " + std::to_string(runs) + " (ms)",
                   fixed(title, 3), fixed(titleGoal, 3), "<= 1.5 x (listing + title with 10)", title <= titleGoal);
            const double workGoal = 3 * listing + work10;
            addRow("Enter -> hand-off, work beyond the 1 s wait, " + files + ", median of " + std::to_string(runs) +
                       " (ms)",
                   fixed(work, 3), fixed(workGoal, 3), "<= 3 listings + work with 10", work <= workGoal);
            const double peakGoal = 2 * peak10 + listingKib;
            addRow(peakFigure(files), std::to_string(figures[s].peakKib()), fixed(peakGoal, 0),
                   "<= 2 x with 10 + listing", peak <= peakGoal);
            continue;
        }
        // The directory is paid for once, by the one listing the start needs; the work to the
        // hand-off finds the names in the kept listing and lists nothing.
        const double titleGoal = title10 + 1.2 * listing;
        addRow("exec to complete title screen, " + files + ", median of " + std::to_string(runs) + " (ms)",
               fixed(title, 3), fixed(titleGoal, 3), "<= title with 10 + 1.2 listings", title <= titleGoal);
        const double workGoal = work10 + 0.25 * listing;
        addRow("Enter -> hand-off, work beyond the 1 s wait, " + files + ", median of " + std::to_string(runs) +
                   " (ms)",
               fixed(work, 3), fixed(workGoal, 3), "<= work with 10 + 0.25 listing", work <= workGoal);
        const double peakGoal = peak10 + 1.5 * namesKib;
        addRow(peakFigure(files), std::to_string(figures[s].peakKib()), fixed(peakGoal, 0),
               "<= with 10 + 1.5 x the names", peak <= peakGoal);
    }
    const double fx1 = ms(median(small.work)), fx2184 = ms(median(large.work));
    const std::string fxStarts = ", median of " + std::to_string(runs * fxPairsPerRound);
    addRow("Enter -> hand-off (FX check within), two FX files of 1 record, no flushes" + fxStarts + " (ms)",
           fixed(fx1, 3), "-", "the reference", std::nullopt);
    addRow("Enter -> hand-off (FX check within), two FX files of 2,184 records, no flushes" + fxStarts + " (ms)",
           fixed(fx2184, 3), fixed(1.2 * fx1, 3), "<= 1.2 x 1 record", fx2184 <= 1.2 * fx1);
}

} // namespace bench
