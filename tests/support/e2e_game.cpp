// The scene of an end-to-end test and its repeated checks: see e2e_game.h.
#include "support/e2e_game.h"

#include "support/child_pty.h"
#include "support/package_build.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The paths are built from one another, and C++ initialises members in the order of their
// declaration, so root_ must be declared before game_ and config_, and config_ before links_. The
// body reads build_, as the parameter has been moved from.
E2eGame::E2eGame(BuildPaths build)
    : build_(std::move(build)), game_(root_.path() / "game"), config_(root_.path() / "config"),
      links_(config_ / "varnok" / "dosdevices") {
    fs::copy(build_.source / "examples" / "game", game_, fs::copy_options::recursive);
    fs::copy_file(build_.build / "menue", game_ / "menue.exe");
    fs::create_directories(links_);
    fs::create_directories(root_.path() / "drives");
}

// Folder and link both use the lower-case letter: 'T' gives the folder drives/t and the link "t:".
fs::path E2eGame::mapDrive(char letter) {
    const fs::path folder = driveFolder(std::string(1, static_cast<char>(std::tolower(letter))));
    fs::create_directories(folder);
    mapDrive(letter, folder);
    return folder;
}

// The target need not exist, but create_symlink throws when the link does, so a letter can be
// mapped only once in a scene.
void E2eGame::mapDrive(char letter, const fs::path& target) {
    const std::string name{static_cast<char>(std::tolower(letter)), ':'};
    fs::create_symlink(target, links_ / name);
}

fs::path E2eGame::driveFolder(std::string_view name) const { return root_.path() / "drives" / name; }

void E2eGame::writeSettings(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode) const {
    write("Data/data.lab", settingsRecords(launchFlag, tempDrive, mode));
}

void E2eGame::write(const fs::path& relative, std::string_view bytes) const {
    root_.write(fs::path("game") / relative, bytes);
}

std::string E2eGame::read(const fs::path& relative) const { return root_.read(fs::path("game") / relative); }

bool E2eGame::exists(const fs::path& relative) const { return fs::exists(game_ / relative); }

// The mode is replaced, not narrowed: it becomes r--r--r-- whatever it was. Root can still write
// to such a file.
void E2eGame::makeReadOnly(const fs::path& relative) const {
    fs::permissions(game_ / relative, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

Program E2eGame::program(std::optional<std::string> colorTerm, std::optional<std::string> term) const {
    EnvironmentVariables environment = soundLibraryEnvironment(root_.path());
    // This is the folder above varnok/dosdevices, so the links made by mapDrive lie below the
    // program's configuration home.
    environment.emplace_back("XDG_CONFIG_HOME", config_.string());
    environment.emplace_back("XDG_STATE_HOME", stateHome().string());
    return {.path = build_.binary,
            .environment = std::move(environment),
            .colorTerm = std::move(colorTerm),
            .term = std::move(term),
            .workingDirectory = game_};
}

// Gives five records, each ended by CR LF. Flag 1, drive T and mode M become 1, "T", "M",
// "Unbenannt" and 0; the quotes are added here, so callers pass bare text.
std::string settingsRecords(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode) {
    return std::string(launchFlag) + "\r\n\"" + std::string(tempDrive) + "\"\r\n\"" + std::string(mode) +
           "\"\r\n\"Unbenannt\"\r\n0\r\n";
}

std::string coinFileRecords() {
    std::string records;
    for (int i = 0; i < 100; ++i) records += "0\r\n";
    return records;
}

std::string coinFileName(int k) { return "Muenze" + std::to_string(k) + ".lab"; }

// Leaves a full set of files except for coin skipCoin; a number outside 1 to 20 skips none. The
// names are in capitals, unlike those of coinFileName, so a lookup by that name needs findFile,
// which ignores case.
void leaveTempFiles(const fs::path& drive, int skipCoin) {
    writeFile(drive / "ENDE.LAB", "1\r\n");
    writeFile(drive / "DATA.LAB", "\"lev03-\"\r\n");
    for (int k = 1; k <= 20; ++k) {
        if (k != skipCoin) writeFile(drive / ("MUENZE" + std::to_string(k) + ".LAB"), coinFileRecords());
    }
}

std::optional<fs::path> findFile(const fs::path& directory, std::string_view name) {
    // With the error code, a folder that cannot be opened gives an empty walk and so nullopt, not
    // an exception. If two names differ only in case, the first one listed wins.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const std::string found = entry.path().filename().string();
        if (found.size() == name.size() && std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
                // The casts matter because tolower is undefined for negative values, which bytes
                // above 0x7F are where char is signed.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return entry.path();
    }
    return std::nullopt;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An empty file gives an empty string, and only a name that is not found gives nullopt.
std::optional<std::string> readFile(const fs::path& directory, std::string_view name) {
    const auto path = findFile(directory, name);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScratchMount::ScratchMount(const fs::path& where, const std::string& options, bool readOnly,
                           const std::function<void(const fs::path&)>& prepare)
    : where_(where) {
    // The folder is made before any early return, so it exists even when nothing gets mounted;
    // why_ then holds the reason.
    fs::create_directories(where);
    if (insidePackageBuild()) {
        why_ = noMountsInPackageBuild;
        return;
    }
    if (::mount("varnok-e2e", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
               "): this road needs root and a host that lets it mount";
        return;
    }
    mounted_ = true;
    // The contents must be put in place before the remount below, after which nothing can be
    // written here.
    if (prepare) prepare(where);
    if (readOnly && ::mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why_ = "cannot make the tmpfs read-only (" + std::string(std::strerror(errno)) + ")";
        ::umount2(where.c_str(), MNT_DETACH);
        // The mount is already detached, so the destructor must not unmount at this path again.
        mounted_ = false;
    }
}

ScratchMount::~ScratchMount() {
    // MNT_DETACH takes the mount out of the tree even while a process still has files open in it.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
}

Rgb vgaColour(int pcColour) {
    static constexpr std::array<Rgb, 16> palette{{
        {0x00, 0x00, 0x00},
        {0x00, 0x00, 0xAA},
        {0x00, 0xAA, 0x00},
        {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00},
        {0xAA, 0x00, 0xAA},
        {0xAA, 0x55, 0x00},
        {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55},
        {0x55, 0x55, 0xFF},
        {0x55, 0xFF, 0x55},
        {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55},
        {0xFF, 0x55, 0xFF},
        {0xFF, 0xFF, 0x55},
        {0xFF, 0xFF, 0xFF},
    }};
    // The mask folds 16 to 31 onto the sixteen base colours, so 20 gives entry 4, and at() cannot
    // go out of range. Blinking is checked apart, in expectLine.
    return palette.at(static_cast<std::size_t>(pcColour & 0x0F));
}

namespace {

int codePoints(std::string_view utf8) {
    int count = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so a u-umlaut, two bytes
    // long, counts as one.
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace

void expectLine(const VtermScreen& screen, const Placed& line) {
    SCOPED_TRACE(testing::Message() << "\"" << line.text << "\" at row " << line.row << ", column " << line.column);
    const int length = codePoints(line.text);
    // Columns count from 1: on 80 columns, five characters fit at column 76 but not at 77. A
    // failure here leaves only this function, so expectLines still checks its other lines.
    ASSERT_LE(line.column + length - 1, screenCols);
    EXPECT_EQ(screen.text(line.row, line.column, length), line.text) << screen.dump();
    for (int col = line.column; col < line.column + length; ++col) {
        const Cell cell = screen.cell(line.row, col);
        if (cell.text == " ") continue; // a blank shows its background only
        EXPECT_EQ(cell.fg, vgaColour(line.fg)) << "column " << col << ": " << cell;
        EXPECT_EQ(cell.bg, vgaColour(line.bg)) << "column " << col << ": " << cell;
        // Colours from 16 up are a base colour plus blinking: 28 is colour 12, blinking.
        EXPECT_EQ(cell.blink, line.fg >= 16) << "column " << col;
    }
}

void expectLines(const VtermScreen& screen, const std::vector<Placed>& lines) {
    for (const auto& line : lines) expectLine(screen, line);
}

void expectCleanEnd(TerminalSession& session, ExitStatus status) {
    // The wait comes first, because terminal settings and cursor are judged as the ended program
    // left them.
    EXPECT_EQ(session.waitForExit(), status) << session.screen().dump();
    EXPECT_TRUE(session.termiosUnchanged());
    EXPECT_TRUE(session.cursorVisible()) << "the cursor is shown again at the end";
}

// The screen is checked before each key, so none is sent once the goal is reached. Otherwise the
// key goes out again about every 200 ms, so it must be one that does no harm when repeated.
testing::AssertionResult pressUntil(TerminalSession& session, std::string_view key, const ScreenPredicate& done,
                                    std::string_view what) {
    const auto deadline = std::chrono::steady_clock::now() + defaultTimeout;
    for (;;) {
        session.pump();
        if (done(session.screen())) return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline || session.hasExited()) break;
        try {
            session.sendKeys(key);
        } catch (const std::system_error&) {
            break; // the terminal is closed: the program has ended
        }
        if (session.waitForScreen(done, 200ms, what)) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "keys never brought " << what << ":\n" << session.screen().dump();
}

namespace {

// The processes of `pid`'s tree: the program, and a shell's children.
std::vector<pid_t> processTree(pid_t pid) {
    std::vector<pid_t> tree{pid};
    // The list grows while it is walked, which brings in grandchildren too. An index stays valid
    // when push_back reallocates, where an iterator would not. A process that has vanished adds
    // nothing, since its file does not open.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        std::ifstream children("/proc/" + std::to_string(tree[i]) + "/task/" + std::to_string(tree[i]) + "/children");
        for (pid_t child = 0; children >> child;) tree.push_back(child);
    }
    return tree;
}

// Whether a key sent now is read as one: some process of the program's tree sleeps waiting for
// input, and the terminal echoes nothing (it is not given back). A key sent to a program that
// has taken the last one and is ending would reach the given-back terminal, which echoes it.
bool waitsForAKey(const TerminalSession& session) {
    if (session.hasExited() || (session.termiosNow().c_lflag & ECHO) != 0) return false;
    for (const pid_t pid : processTree(session.pid())) {
        // A process that runs or cannot be read gives -1 and falls to the default, so the next one
        // is tried.
        switch (waitingIn(pid)) {
        case SYS_read:
        case SYS_poll:
        case SYS_ppoll:
        case SYS_select:
        case SYS_pselect6: return true;
        default: break;
        }
    }
    return false;
}

} // namespace

// The first key is sent unconditionally, later ones only when waitsForAKey says that the program
// would read them. This keeps a repeated key from reaching the terminal after the program has
// given it back.
testing::AssertionResult pressUntilExit(TerminalSession& session, std::string_view key) {
    const auto deadline = std::chrono::steady_clock::now() + defaultTimeout;
    bool send = true;
    while (std::chrono::steady_clock::now() < deadline) {
        if (session.waitForExit(0ms)) return testing::AssertionSuccess();
        if (send) {
            try {
                session.sendKeys(key);
            } catch (const std::system_error&) {
                // The terminal is closed: the program is ending.
            }
        }
        if (session.waitForExit(200ms)) return testing::AssertionSuccess();
        try {
            // Asked afresh after each wait of 200 ms: a program busy ending gets no key, while one
            // that missed the last key gets another.
            send = waitsForAKey(session);
        } catch (const std::system_error&) {
            send = false; // the terminal is gone: the program is ending
        }
    }
    return testing::AssertionFailure() << "keys never ended the program:\n" << session.screen().dump();
}

long reportedProcessId(const VtermScreen& screen) {
    const std::string text = screen.screenText();
    const auto at = text.find("Prozess:");
    if (at == std::string::npos) return 0;
    // Eight is the length of "Prozess:". strtol skips blanks and stops at the first non-digit, so
    // "Prozess: 4711" gives 4711; without digits the result is 0, as when the label is missing.
    return std::strtol(text.c_str() + at + 8, nullptr, 10);
}

} // namespace testing_support
