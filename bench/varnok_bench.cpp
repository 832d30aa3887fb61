// `make bench`: the real build/varnok in a pseudo-terminal beside the floor (a minimal program
// that draws a screen of the same size in one write and blocks in poll()), measured in the same
// run, printed as one table. Start-up time, bytes and write calls of the title screen, idle
// bytes and CPU on the title screen and the setup menu, key latency, the lengths of the waits,
// the alarm tune, and peak memory.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/audio_timing.h"
#include "bench/directory_sizes.h"
#include "bench/pty_run.h"
#include "bench/safe_writes.h"
#include "bench/silent_terminal.h"
#include "bench/title_screen.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::VtermScreen;

constexpr int startRuns = 15;       // starts of each program for the start-up figures
constexpr int kittyRuns = 15;       // starts in a terminal speaking the kitty keyboard protocol
constexpr int keyPresses = 200;     // cursor-down presses for the latency in the setup menu
constexpr Duration idleWindow = 5s; // the wait for a key that is watched
const std::string cursorDown = "\x1b[B";

double ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Ticks of the PC's time-of-day clock, 65536 / 1193182 s each, in milliseconds.
double clockTicksMs(int ticks) { return ticks * 65536.0 * 1000.0 / 1193182.0; }

// Continuation bytes have the top bits 10 and are skipped, so "Setupmenü" counts 9 for its 10
// bytes. The terminal's cells are addressed by glyph, not by byte.
std::size_t glyphCount(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Reads exactly as many cells as the text has glyphs; whatever follows on the same row does not
// matter.
bool showsAt(const VtermScreen& s, int row, int column, std::string_view utf8) {
    return s.text(row, column, static_cast<int>(glyphCount(utf8))) == utf8;
}

// Every text at its place in its colour, on a screen blanked in the PC's black.
bool titleComplete(const VtermScreen& s) {
    // The colour is looked up at the first cell of each text only, as an entry of the 256-colour
    // palette. This is stricter than a match of the characters, so a run that draws in other
    // colours times out here.
    for (const auto& t : titleTexts) {
        if (!showsAt(s, t.row, t.column, t.text)) return false;
        if (s.cell(t.row, t.column).fgIndex != palette256(t.colour)) return false;
    }
    // Two opposite corners of the 25 x 80 screen, which carry no text, stand for the blanked
    // background.
    return s.cell(1, 1).bgIndex == 16 && s.cell(25, 80).bgIndex == 16;
}

const std::string arrow = "\xE2\x86\x92";

// The setup menu's arrow stands on the drive of `row` (9-16) and on no other.
bool arrowOn(const VtermScreen& s, int row) {
    // Each row must agree with the expectation, so a half-drawn move with two arrows, or with
    // none, is not yet an answer.
    for (int r = 9; r <= 16; ++r)
        if ((s.cell(r, 27).text == arrow) != (r == row)) return false;
    return true;
}

// Includes the arrow on the first drive, row 9. It therefore fits a menu whose cursor has not
// moved, and must not be used to wait after a cursor-down.
bool setupComplete(const VtermScreen& s) {
    return showsAt(s, 2, 34, "Setupmen\xC3\xBC") && showsAt(s, 8, 20, "Verf\xC3\xBCgbare Laufwerke:") &&
           showsAt(s, 22, 20, "Start der Anwendungen: Auto") && arrowOn(s, 9);
}

// The floor's cell alternates: press 1 shows the arrow, press 2 the blank, press 3 the arrow
// again. Checking by the parity of the press keeps the answer to the previous key from passing for
// the new one.
bool floorAnswered(const VtermScreen& s, int presses) {
    return s.cell(answerRow, answerColumn).text == std::string(answerGlyphs[presses % 2 == 1 ? 0 : 1]);
}

// ---- the scratch directories and the two programs ------------------------------------------

struct Scratch {
    // Everything the parts write lies below this directory, and the destructor removes it as a
    // whole.
    fs::path root;
    Scratch() {
        char name[] = "/tmp/varnok-bench-XXXXXX";
        if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
        root = name;
        fs::create_directories(root / "config");
    }
    // This also runs while a HarnessFailure unwinds the stack. The error_code form is needed
    // there: a filesystem exception thrown from a destructor would end the process before main
    // could report the timeout.
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // A fresh copy of the example game directory.
    fs::path game(const std::string& name) const {
        // Each caller passes a name of its own. The copy does not overwrite, so a second call with
        // the same name throws on the files already there.
        const fs::path dir = root / name;
        fs::copy(fs::path(VARNOK_SOURCE_DIR) / "examples" / "game", dir, fs::copy_options::recursive);
        return dir;
    }
    // HOME and XDG_CONFIG_HOME lead into the scratch directory, which keeps the user's own
    // settings out of the figures. TERM names 256 colours because titleComplete compares palette
    // entries of that range.
    std::vector<std::string> environment() const {
        std::vector<std::string> env = {"TERM=xterm-256color",
                                        "LANG=C.UTF-8",
                                        "LC_ALL=C.UTF-8",
                                        "HOME=" + root.string(),
                                        "XDG_CONFIG_HOME=" + (root / "config").string(),
                                        "SDL_AUDIODRIVER=dummy"};
        // getenv gives null for an unset variable, which must not reach the string's constructor.
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        return env;
    }
};

Launch varnok(const Scratch& scratch, const fs::path& game, bool kitty = false) {
    return {VARNOK_BINARY, {}, scratch.environment(), game.string(), kitty};
}

Launch floorProgram(const Scratch& scratch) { return {FLOOR_BINARY, {}, scratch.environment(), scratch.root.string()}; }

// ---- the table -------------------------------------------------------------------------------

struct Row {
    // The values are finished text, since one column may hold a number, a pair such as median and
    // slowest, or "-".
    std::string figure, varnok, floor, goal, verdict;
};
// Rows and notes gather here while the parts run and are printed only at the end, in the order
// they were added. A part that fails midway therefore leaves no partial table.
std::vector<Row> rows;
std::vector<std::string> notes;

std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// `met` has three states: true gives "met", false "MISSED", and nullopt "-" for a figure that is
// shown without being judged. The verdict is only text; a missed goal does not change the exit
// status.
void addRow(std::string figure, std::string varnokValue, std::string floorValue, std::string goal,
            std::optional<bool> met) {
    rows.push_back({std::move(figure), std::move(varnokValue), std::move(floorValue), std::move(goal),
                    met ? (*met ? "met" : "MISSED") : "-"});
}

// A screen that never came: the bench stops (main reports it), the scratch directory goes.
struct HarnessFailure {
    std::string message;
};

// The screen is dumped before the throw, because unwinding destroys the PtyRun that owns it.
[[noreturn]] void harnessFailure(const std::string& what, const VtermScreen& screen) {
    throw HarnessFailure{what + "\n" + screen.dump()};
}

// Unwraps the time of a wait, or ends the whole benchmark if the wait ran out. `what` completes
// the sentence "timed out waiting for" in main, so it names the thing awaited.
TimePoint expect(std::optional<TimePoint> at, const std::string& what, const PtyRun& run) {
    if (!at) harnessFailure(what, run.screen());
    return *at;
}

// ---- start-up, bytes, peak memory, the first key -------------------------------------------

void benchStart(const Scratch& scratch) {
    // One copy serves all the launcher starts of this part, the 15 plain ones and the 15 with
    // kitty keys.
    const fs::path game = scratch.game("title");
    std::vector<Duration> varnokStart, floorStart, varnokEsc, floorEsc, kittyEsc, kittyMenu;
    std::uint64_t varnokBytes = 0, floorBytes = 0;
    long varnokPeak = 0, floorPeak = 0;
    std::vector<Duration> varnokCpu, floorCpu;
    // Floor and launcher alternate, one start each per round, so that slow drifts of the machine
    // touch both medians. The inner blocks end one run before the next begins, and the two never
    // compete for the processor.
    for (int i = 0; i < startRuns; ++i) {
        {
            PtyRun run(floorProgram(scratch));
            const auto shown = expect(run.waitFor(titleComplete), "the floor's screen", run);
            floorStart.push_back(shown - run.startedAt());
            // Bytes, memory and CPU are read before any key is sent, so they belong to the title
            // screen alone. The byte count is that of the last round, the peak the highest of all
            // rounds.
            floorBytes = run.bytesReceived();
            floorPeak = std::max(floorPeak, run.peakMemoryKib());
            floorCpu.push_back(run.cpuTime());
            const auto sent = run.sendKeys("\x1b");
            floorEsc.push_back(expect(run.waitFor([](const VtermScreen& s) { return floorAnswered(s, 1); }),
                                      "the floor's answer", run) -
                               sent);
        }
        {
            PtyRun run(varnok(scratch, game));
            const auto shown = expect(run.waitFor(titleComplete), "the title screen", run);
            varnokStart.push_back(shown - run.startedAt());
            varnokBytes = run.bytesReceived();
            varnokPeak = std::max(varnokPeak, run.peakMemoryKib());
            varnokCpu.push_back(run.cpuTime());
            const auto sent = run.sendKeys("\x1b");
            varnokEsc.push_back(expect(run.waitForBytes(""), "the answer to Esc", run) - sent);
            // Not timed here; it makes sure that the Esc really led to the menu.
            expect(run.waitFor(setupComplete), "the setup menu", run);
        }
    }
    for (int i = 0; i < kittyRuns; ++i) {
        PtyRun run(varnok(scratch, game, true));
        expect(run.waitFor(titleComplete), "the title screen (kitty)", run);
        // Esc as the kitty protocol sends it: key code 27 inside a complete sequence. It cannot be
        // the beginning of another key, so the launcher has nothing to hold back for.
        const auto sent = run.sendKeys("\x1b[27u");
        kittyEsc.push_back(expect(run.waitForBytes(""), "the answer to Esc (kitty)", run) - sent);
        // Measured from the same key press as the first answer, so this time contains that one.
        kittyMenu.push_back(expect(run.waitFor(setupComplete), "the setup menu (kitty)", run) - sent);
    }

    // The underscore keeps the variable apart from the namespace alias fs. With a floor of 5 ms
    // the limit is 6 ms: 5.9 is met, 6.1 missed.
    const double vs = ms(median(varnokStart)), fs_ = ms(median(floorStart));
    addRow("exec to complete title screen, median of " + std::to_string(startRuns) + " (ms)", fixed(vs, 3),
           fixed(fs_, 3), "<= 1.2 x floor", vs <= 1.2 * fs_);
    // The fastest start is the one least disturbed by other work on the machine, so it shows the
    // programs' own cost more closely than the median does.
    const double vmin = ms(*std::min_element(varnokStart.begin(), varnokStart.end()));
    const double fmin = ms(*std::min_element(floorStart.begin(), floorStart.end()));
    addRow("exec to complete title screen, fastest (ms)", fixed(vmin, 3), fixed(fmin, 3), "<= 1.2 x floor",
           vmin <= 1.2 * fmin);
    addRow("CPU time, exec to complete title screen, median (ms)", fixed(ms(median(varnokCpu)), 3),
           fixed(ms(median(floorCpu)), 3), "-", std::nullopt);
    // Computed from the texts, so the goal moves along when the title changes. The present screen
    // needs 361 bytes, which puts the limit at 541.
    const std::size_t need = titleScreenBytes().size();
    addRow("bytes sent for the title screen (need: " + std::to_string(need) + ")", std::to_string(varnokBytes),
           std::to_string(floorBytes), "<= 1.5 x need",
           static_cast<double>(varnokBytes) <= 1.5 * static_cast<double>(need));
    // `ke` is compared with the floor's answer to a plain Esc: a floor of 0.1 ms allows the
    // launcher 0.3 ms. `ve` is shown without a goal.
    const double ve = ms(median(varnokEsc)), fe = ms(median(floorEsc)), ke = ms(median(kittyEsc));
    const double km = ms(median(kittyMenu));
    // A lone Esc byte is only an Esc once 50 ms have passed without more bytes: a terminal that
    // sends plain ESC cannot be answered sooner. The goal is for the launcher's own part.
    addRow("key to answer: Esc -> first answer (Bitte Warten...), xterm (ms; 50 of it the lone-Esc hold)", fixed(ve, 3),
           fixed(fe, 3), "- (the hold)", std::nullopt);
    // Each press right after its own start's title, so that one stall of the machine there is one
    // press of fifteen; the slowest is shown beside the median.
    const double kSlowest = ms(*std::max_element(kittyEsc.begin(), kittyEsc.end()));
    addRow("key to answer: Esc -> first answer (Bitte Warten...), kitty keys, median of " + std::to_string(kittyRuns) +
               " (ms / slowest)",
           fixed(ke, 3) + " / " + fixed(kSlowest, 3), fixed(fe, 3), "<= floor + 0.2 ms", ke <= fe + 0.2);
    addRow("Esc -> setup menu complete, kitty keys (ms; with the directory capture)", fixed(km, 3), "-", "-",
           std::nullopt);
    addRow("peak memory (VmHWM) on the title screen (KiB)", std::to_string(varnokPeak), std::to_string(floorPeak),
           "<= 1.5 x floor", static_cast<double>(varnokPeak) <= 1.5 * static_cast<double>(floorPeak));
}

// ---- a paste far larger than the key queue ---------------------------------------------------

// 2 MiB pasted on the title, then Enter: how soon the start sequence answers, and what the paste
// costs in memory beside a title screen that got no key.
void benchPaste(const Scratch& scratch) {
    const fs::path game = scratch.game("paste");
    // The yardstick for the memory goal comes from a start of its own, finished before the pasting
    // run begins.
    long quietPeak = 0;
    {
        PtyRun run(varnok(scratch, game));
        expect(run.waitFor(titleComplete), "the title screen", run);
        quietPeak = run.peakMemoryKib();
    }
    PtyRun run(varnok(scratch, game));
    expect(run.waitFor(titleComplete), "the title screen", run);
    const auto pasteStart = SteadyClock::now();
    // 2,097,152 bytes in a single call. The clock is read on both sides of it, so the first row
    // shows how long the terminal side took to hand them over.
    run.sendKeys(std::string(2 * 1024 * 1024, 'a'));
    const auto pasted = SteadyClock::now();
    // Read after the paste is written, so the CPU row covers only the stretch up to the answer and
    // not what the launcher spent while the bytes were arriving.
    const Duration cpuBefore = run.cpuTime();
    // Enter stands behind the pasted bytes in the same input, so its answer shows how fast the
    // launcher gets past them.
    const auto sent = run.sendKeys("\r");
    const auto answered = expect(
        run.waitFor([](const VtermScreen& s) { return s.contains("Bitte Warten..."); }, std::chrono::seconds(30)),
        "Bitte Warten... after the paste", run);
    // VmHWM is a high-water mark that does not fall again, so reading it after the answer still
    // catches a peak reached during the paste.
    const long pastePeak = run.peakMemoryKib();
    const double enterMs = ms(answered - sent);
    addRow("2 MiB pasted on the title: writing the paste (ms)", fixed(ms(pasted - pasteStart), 3), "-", "-",
           std::nullopt);
    addRow("2 MiB pasted on the title: Enter -> Bitte Warten... (ms)", fixed(enterMs, 3), "-", "< 1000",
           enterMs < 1000.0);
    addRow("2 MiB pasted on the title: CPU from the end of the paste to Bitte Warten... (ms)",
           fixed(ms(run.cpuTime() - cpuBefore), 3), "-", "-", std::nullopt);
    // The paste is 2048 KiB and the allowance 1024, so a launcher that kept all of it in memory
    // would miss this goal.
    addRow("peak memory (VmHWM) after 2 MiB pasted on the title (KiB; title alone: " + std::to_string(quietPeak) + ")",
           std::to_string(pastePeak), "-", "<= title alone + 1024", pastePeak <= quietPeak + 1024);
}

// ---- idle screens and the cursor key ----------------------------------------------------------

struct Idle {
    std::uint64_t bytes;
    double cpuPercent;
};

// Expects a screen that is already complete; bytes of a frame still being drawn would count as
// idle traffic.
Idle watchIdle(PtyRun& run) {
    const Duration before = run.cpuTime();
    const auto start = SteadyClock::now();
    const std::uint64_t bytes = run.idle(idleWindow);
    const Duration used = run.cpuTime() - before;
    // Divides by the time that really passed, not by the nominal window, so an overrun does not
    // distort the share. Over 5 s, 2 ms of CPU are 0.04 %, and the goal of 0.1 % allows 5 ms.
    return {bytes, 100.0 * ms(used) / ms(SteadyClock::now() - start)};
}

void addIdle(const std::string& screen, const Idle& v, const Idle& f) {
    // A single byte misses the goal: a waiting screen has nothing to redraw.
    addRow(screen + " waits 5 s: bytes sent", std::to_string(v.bytes), std::to_string(f.bytes), "0", v.bytes == 0);
    addRow(screen + " waits 5 s: CPU (% of one core)", fixed(v.cpuPercent, 4), fixed(f.cpuPercent, 4), "< 0.1",
           v.cpuPercent < 0.1);
}

void benchIdleAndKeys(const Scratch& scratch) {
    Idle floorIdle{};
    std::vector<Duration> floorKeys, varnokKeys;
    {
        PtyRun run(floorProgram(scratch));
        expect(run.waitFor(titleComplete), "the floor's screen", run);
        // The floor has only one screen, so this one watch stands beside both the title screen and
        // the setup menu.
        floorIdle = watchIdle(run);
        // Counts from 1 because floorAnswered goes by the parity of the press. Each answer is
        // awaited before the next key, so no presses pile up and every latency is that of a single
        // key.
        for (int i = 1; i <= keyPresses; ++i) {
            const auto sent = run.sendKeys(cursorDown);
            floorKeys.push_back(expect(run.waitFor([i](const VtermScreen& s) { return floorAnswered(s, i); }),
                                       "the floor's answer", run) -
                                sent);
        }
    }
    PtyRun run(varnok(scratch, scratch.game("idle")));
    expect(run.waitFor(titleComplete), "the title screen", run);
    const Idle title = watchIdle(run);
    run.sendKeys("\x1b");
    expect(run.waitFor(setupComplete), "the setup menu", run);
    const Idle setup = watchIdle(run);
    for (int i = 1; i <= keyPresses; ++i) {
        // The arrow starts on row 9 and wraps after the eighth drive: press 1 expects row 10,
        // press 7 row 16, press 8 row 9 again. The 200 presses make 25 full rounds.
        const int row = 9 + i % 8;
        const auto sent = run.sendKeys(cursorDown);
        varnokKeys.push_back(
            expect(run.waitFor([row](const VtermScreen& s) { return arrowOn(s, row); }), "the arrow", run) - sent);
    }
    addIdle("title screen", title, floorIdle);
    addIdle("setup menu", setup, floorIdle);
    const double vk = ms(median(varnokKeys)), fk = ms(median(floorKeys));
    addRow("key to answer: cursor-down in setup -> arrow moved, median of " + std::to_string(keyPresses) + " (ms)",
           fixed(vk, 3), fixed(fk, 3), "<= floor + 0.2 ms", vk <= fk + 0.2);
}

// ---- write calls, counted by strace ---------------------------------------------------------

double realtimeNow() {
    // strace -ttt stamps its lines with wall-clock seconds since the epoch. The marks between the
    // frames need the same clock; the steady clock used for the latencies has another zero point.
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The times of the traced program's write calls to its terminal (standard output).
std::vector<double> terminalWrites(const fs::path& log) {
    std::vector<double> times;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // A line reads like `4242 1000.123456 write(1, "...", 5) = 5`; -f puts the process number
        // in front. Splitting at blanks leaves `write(1,` as the third word, and the comma in the
        // comparison keeps descriptors such as 10 out.
        std::istringstream words(line);
        std::string pid, stamp, call;
        words >> pid >> stamp >> call;
        if (call.rfind("write(1,", 0) == 0 || call.rfind("writev(1,", 0) == 0) times.push_back(std::stod(stamp));
    }
    return times;
}

// Open at the start, closed at the end: with neighbouring windows that share a mark, a write
// exactly on it is counted once.
int countBetween(const std::vector<double>& times, double from, double to) {
    int n = 0;
    for (double t : times) n += t > from && t <= to;
    return n;
}

// Works on a copy, so environment, directory and keyboard mode stay those of the untraced launch.
// The program becomes strace's last argument; its own arguments are not passed on, which fits the
// launches built here, as they have none.
Launch traced(Launch launch, const fs::path& log) {
    Launch strace = launch;
    strace.path = "/usr/bin/strace";
    strace.args = {"-f", "-qq",         "-ttt", "-e",         "trace=write,writev",
                   "-e", "signal=none", "-o",   log.string(), launch.path};
    return strace;
}

void benchWrites(const Scratch& scratch) {
    // A machine without strace still gets its table: the row carries no verdict and a note says
    // why.
    if (!fs::exists("/usr/bin/strace")) {
        addRow("write calls per frame", "no strace", "no strace", "1", std::nullopt);
        notes.push_back("strace is not installed (tools/deps.sh installs it): write calls not counted.");
        return;
    }
    const fs::path floorLog = scratch.root / "floor.strace", varnokLog = scratch.root / "varnok.strace";
    double floorShown = 0, floorAnswer = 0, start = realtimeNow();
    {
        PtyRun run(traced(floorProgram(scratch), floorLog));
        expect(run.waitFor(titleComplete), "the floor's screen (traced)", run);
        // The mark is taken once the screen has been seen, so the writes that drew it lie before
        // it and the answer to the next key lies after it.
        floorShown = realtimeNow();
        run.sendKeys(cursorDown);
        expect(run.waitFor([](const VtermScreen& s) { return floorAnswered(s, 1); }), "the floor's answer", run);
        floorAnswer = realtimeNow();
    }
    const double varnokStart = realtimeNow();
    double shown = 0, setup = 0, answered = 0;
    {
        PtyRun run(traced(varnok(scratch, scratch.game("traced")), varnokLog));
        // The waits on the traced launcher get 30 s, because strace stops the program at its calls
        // and slows it down.
        expect(run.waitFor(titleComplete, 30s), "the title screen (traced)", run);
        shown = realtimeNow();
        run.sendKeys("\x1b");
        expect(run.waitFor(setupComplete, 30s), "the setup menu (traced)", run);
        // Two frames: "Bitte Warten..." while the directory is captured, then the menu.
        setup = realtimeNow();
        run.sendKeys(cursorDown);
        expect(run.waitFor([](const VtermScreen& s) { return arrowOn(s, 10); }, 30s), "the arrow (traced)", run);
        answered = realtimeNow();
    }
    // The logs are read only after the blocks above have closed both runs.
    const auto f = terminalWrites(floorLog), v = terminalWrites(varnokLog);
    // Two writes are allowed up to the title: one for the alternate screen and the queries, one
    // for the frame.
    const int vTitle = countBetween(v, varnokStart, shown), fTitle = countBetween(f, start, floorShown);
    // The window holds two frames, hence a limit of two writes. The floor has no such menu, so its
    // count for one key stands beside it.
    const int vSetup = countBetween(v, shown, setup);
    const int vKey = countBetween(v, setup, answered), fKey = countBetween(f, floorShown, floorAnswer);
    addRow("write calls: exec to title screen (1 of them the alternate screen and the terminal queries)",
           std::to_string(vTitle), std::to_string(fTitle), "1 per frame", vTitle <= 2);
    addRow("write calls: Esc -> Bitte Warten..., setup menu (2 frames)", std::to_string(vSetup), std::to_string(fKey),
           "1 per frame", vSetup <= 2);
    addRow("write calls: cursor-down -> arrow moved", std::to_string(vKey), std::to_string(fKey), "1 per frame",
           vKey <= 1);
}

// ---- the waits of the flow, in the real binary --------------------------------------------

void addWait(const std::string& what, double exactMs, double measuredMs) {
    // The difference keeps its sign, since ending too early is as wrong as ending too late: for
    // 1000 ms, 995 to 1005 is met. The exact length takes the floor's column.
    const double off = measuredMs - exactMs;
    addRow(what + " (ms)", fixed(measuredMs, 3), fixed(exactMs, 3) + " exact", "within 5 ms",
           off >= -5.0 && off <= 5.0);
}

bool contains(const VtermScreen& s, std::string_view text) { return s.contains(text); }

void benchWaits(const Scratch& scratch) {
    {
        // The cleanup after a game: the farewell stands 1 s from its mark, then the terminal is
        // given back (the cursor shown again).
        const fs::path game = scratch.game("cleanup");
        // What a game leaves on the temp drive C: (the game directory): its files and the marker.
        for (int k = 1; k <= 20; ++k) std::ofstream(game / ("Muenze" + std::to_string(k) + ".lab")).put('\n');
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the launcher starts. No key is sent in this block; the files alone bring the farewell.
        std::ofstream(game / "Data.lab").put('\n');
        std::ofstream(game / "ende.lab").put('\n');
        PtyRun run(varnok(scratch, game));
        const auto shown =
            expect(run.waitFor([](const VtermScreen& s) { return contains(s, "Varnok wird beendet..."); }),
                   "the farewell", run);
        // The title hides the cursor with the matching sequence, so this one marks the moment the
        // terminal is handed back.
        const auto released = expect(run.waitForBytes("\x1b[?25h"), "the end of the cleanup", run);
        addWait("1 s wait: farewell of the cleanup", 1000.0, ms(released - shown));
    }
    {
        // A temp drive that cannot be written: "Fehler!", two seconds of sleep, the notice.
        const fs::path game = scratch.game("drive");
        // Sets the drive to A:, which makes the launcher show the error on its own, without a trip
        // through the menu.
        std::ofstream(game / "Data" / "data.lab", std::ios::binary)
            << "0\r\n\"A:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n";
        PtyRun run(varnok(scratch, game));
        const auto error =
            expect(run.waitFor([](const VtermScreen& s) { return showsAt(s, 11, 25, "Fehler!"); }), "Fehler!", run);
        const auto notice = expect(run.waitFor([](const VtermScreen& s) {
            return contains(s, "Eingestelltes Laufwerk ist nicht beschreibbar!");
        }),
                                   "the drive notice", run);
        // 36 ticks of about 54.925 ms are 1977.3 ms, so the goal is measured against that and not
        // against a round 2000.
        addWait("2 s sleep (36 ticks): drive notice", clockTicksMs(36), ms(notice - error));
    }
    {
        // The setup menu with drive A: chosen: five seconds of sleep; then C: saved: two seconds.
        PtyRun run(varnok(scratch, scratch.game("setup")));
        expect(run.waitFor(titleComplete), "the title screen", run);
        run.sendKeys("\x1b");
        expect(run.waitFor(setupComplete), "the setup menu", run);
        // The arrow still stands on the first row, so Enter chooses A:.
        run.sendKeys("\r");
        const std::string notWritable = "Datentr\xC3\xA4ger nicht beschreibbar!";
        const auto failed = expect(run.waitFor([&](const VtermScreen& s) { return contains(s, notWritable); }),
                                   "the setup notice", run);
        // The end of the sleep shows only in the notice going away, so its disappearance is the
        // second mark. 91 ticks are 4998.2 ms.
        const auto back = expect(run.waitFor([&](const VtermScreen& s) { return !contains(s, notWritable); }),
                                 "the end of the setup notice", run);
        addWait("5 s sleep (91 ticks): setup notice", clockTicksMs(91), ms(back - failed));
        // The menu must be back with its arrow on A: before the next keys; from there two presses
        // lead over B: on row 10 to C: on row 11.
        expect(run.waitFor(setupComplete), "the setup menu again", run);
        run.sendKeys(cursorDown);
        expect(run.waitFor([](const VtermScreen& s) { return arrowOn(s, 10); }), "the arrow on B:", run);
        run.sendKeys(cursorDown);
        expect(run.waitFor([](const VtermScreen& s) { return arrowOn(s, 11); }), "the arrow on C:", run);
        run.sendKeys("\r");
        const auto saved =
            expect(run.waitFor([](const VtermScreen& s) { return contains(s, "Aktuelles Laufwerk C:\\"); }),
                   "the new drive", run);
        // Waits for the text without the drive letter to vanish. This wait is judged against a
        // plain 2000 ms, not against ticks.
        const auto next = expect(run.waitFor([](const VtermScreen& s) { return !contains(s, "Aktuelles Laufwerk"); }),
                                 "the start sequence", run);
        addWait("2 s wait: new drive after the setup", 2000.0, ms(next - saved));
    }
}

// The variable set first tells SDL's disk driver where to write its raw sound; below the scratch
// directory, the file goes away with the rest.
void benchAudio(const Scratch& scratch) {
    ::setenv("SDL_DISKAUDIOFILE", (scratch.root / "tune.raw").c_str(), 1);
    // The disk driver first: the first tune of the process pays for loading SDL.
    for (const std::string driver : {"disk", "", "no-such-driver"}) {
        const AudioFigures a = measureAudio(driver);
        const std::string output = a.output + (a.deviceOpened ? "" : ", no device");
        double worst = 0;
        std::string calls;
        for (double m : a.playMusicMs) {
            calls += (calls.empty() ? "" : " ") + fixed(m, 2);
            // Keeps the deviation farthest from zero together with its sign, and squaring compares
            // the sizes: of +2 and -3 ms, -3 remains. One call outside the 5 ms is enough to miss
            // the goal.
            const double off = m - alarmTuneMs();
            if (off * off > worst * worst) worst = off;
        }
        addRow("alarm tune, playMusic to return, 3 calls (" + output + ") (ms)", calls,
               fixed(alarmTuneMs(), 2) + " exact", "within 5 ms", worst >= -5.0 && worst <= 5.0);
        // Opening costs are shown only where a device was opened. The resident sizes come in MiB
        // and are turned into KiB here.
        if (a.deviceOpened)
            addRow("first tune: load SDL + open device (" + output + ") (ms / +KiB resident)",
                   fixed(a.openMs, 2) + " / +" + fixed((a.residentAfterMib - a.residentBeforeMib) * 1024.0, 0),
                   "0 before", "paid at the first tune only", std::nullopt);
    }
    notes.push_back("playMusic returns, as on the PC, when the last tone has one tick to go: 152 of the tune's 153 "
                    "music-clock ticks, " +
                    fixed(alarmTuneReturnMs(), 3) + " ms.");
}

// ---- the machine ------------------------------------------------------------------------------

std::string cpuModel() {
    // The line has the form `model name : X`, so two characters from the colon on are skipped.
    // Systems whose cpuinfo lacks this key report "unknown".
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

void printTable() {
    utsname host{};
    ::uname(&host);
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
    std::string load;
    // A line such as `0.52 0.58 0.59 1/389 12345` is cut below at the first blank from position 10
    // on, here position 14, which leaves the three averages.
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("Machine: %ld CPUs, %s, %s %s, %s, load average %s\n\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                cpuModel().c_str(), host.sysname, host.release, date, load.substr(0, load.find(' ', 10)).c_str());
    // Minimum widths; the loop widens each column to its longest value, so all rows must have been
    // added before printing starts.
    std::size_t w[5] = {6, 6, 5, 4, 4};
    for (const auto& r : rows) {
        w[0] = std::max(w[0], r.figure.size());
        w[1] = std::max(w[1], r.varnok.size());
        w[2] = std::max(w[2], r.floor.size());
        w[3] = std::max(w[3], r.goal.size());
        w[4] = std::max(w[4], r.verdict.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                    const std::string& e) {
        // Figure, goal and verdict are set to the left, the measured values to the right, where
        // numbers with equal decimals line up. The `*` widths take an int, hence the casts.
        std::printf("| %-*s | %*s | %*s | %-*s | %-*s |\n", int(w[0]), a.c_str(), int(w[1]), b.c_str(), int(w[2]),
                    c.c_str(), int(w[3]), d.c_str(), int(w[4]), e.c_str());
    };
    line("figure", "varnok", "floor / exact", "goal", "goal");
    // A row of dashes under the heading makes the output a Markdown table.
    line(std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), std::string(w[3], '-'),
         std::string(w[4], '-'));
    for (const auto& r : rows) line(r.figure, r.varnok, r.floor, r.goal, r.verdict);
    for (const auto& n : notes) std::printf("\n%s", n.c_str());
    std::printf("\n");
}

} // namespace
} // namespace bench

// No arguments: every part. Otherwise only the parts named: start, paste, writes, keys, waits,
// audio, directories, safe-writes.
int main(int argc, char** argv) {
    using namespace bench;
    // Flushes at each line even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> parts(argv + 1, argv + argc);
    // A name that matches no part selects nothing; it is not reported as an error.
    auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    // Goes to stderr, so a redirected stdout holds nothing but the results.
    std::fprintf(stderr, "varnok bench: about 80 s...\n");
    try {
        // Declared inside the try block, so the directory is already removed when the handler
        // below runs.
        const Scratch scratch;
        if (wanted("start")) {
            benchStart(scratch);
            const auto r = silentTerminalStart();
            addRow(r.figure, r.varnok, r.floor, r.goal, r.met);
        }
        if (wanted("paste")) benchPaste(scratch);
        if (wanted("writes")) benchWrites(scratch);
        if (wanted("keys")) benchIdleAndKeys(scratch);
        if (wanted("waits")) benchWaits(scratch);
        if (wanted("audio")) benchAudio(scratch);
        // Gets addRow as a callback, so its rows land in the same table in their turn.
        if (wanted("directories")) benchDirectorySizes(addRow);
        // Here the reference, the same road without the flushes, fills the floor's column.
        if (wanted("safe-writes"))
            for (auto& r : safeWriteFigures(scratch.root, scratch.environment()))
                addRow(r.figure, r.varnok, r.reference, r.goal, r.met);
    } catch (const HarnessFailure& failure) {
        // Rows measured before the timeout are not printed; the message, with the screen as it
        // stood, is the whole result.
        std::fprintf(stderr, "bench: timed out waiting for %s\n", failure.message.c_str());
        return 2;
    }
    printTable();
    // Also reached with missed goals: the status tells whether the measuring worked, and the table
    // tells how it came out.
    return 0;
}
