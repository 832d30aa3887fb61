// The whole circle in the real emulators, on a virtual X display: the launcher's title, Enter, the
// hand-off of the DOS stand-in game (build/menue-dos.exe) to the emulator, which finds the temp
// drive D: (a drive link) and writes the end marker there, and the next start's cleanup. In
// Debian's DOSBox always, in DOSBox Staging and DOSBox-X where /opt holds their builds; with game
// folders and drives at odd paths, the player's own settings file and the game's beside it, and
// no display that answers. Each run has a home, configuration, cache and runtime folder of its
// own, no session bus and SDL's silent audio, and nothing new may appear in the player's folders.
#include "support/e2e_game.h"
#include "support/listening_socket.h"
#include "support/package_build.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"
#include "support/x11_terminal.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TempDir;
using testing_support::TerminalSession;

const fs::path dosGame = fs::path(VARNOK_BUILD_DIR) / "menue-dos.exe";
const fs::path exampleGame = fs::path(VARNOK_SOURCE_DIR) / "examples" / "game";
// An emulator's start and end take a second or two; a loaded machine may take many more.
constexpr std::chrono::seconds emulatorTimeout{120};

enum class Kind { dosbox, staging, dosboxX };

struct RealEmulator {
    const char* name;
    Kind kind;
    fs::path program;
    const char* installWith; // how a machine gets it, for the skip
};

const RealEmulator debiansDosbox{"Dosbox", Kind::dosbox, "/usr/bin/dosbox",
                                 "the Debian package dosbox (tools/deps.sh)"};
const RealEmulator dosboxStaging{"Staging", Kind::staging, "/opt/dosbox-staging/bin/dosbox",
                                 "a build of DOSBox Staging in /opt/dosbox-staging (HACKING.md)"};
const RealEmulator dosboxX{"DosboxX", Kind::dosboxX, "/opt/dosbox-x/bin/dosbox-x",
                           "a build of DOSBox-X in /opt/dosbox-x (HACKING.md)"};

std::ostream& operator<<(std::ostream& out, const RealEmulator& e) { return out << e.name; }

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Every entry below `folder` and its size (-1 for a folder), to tell what a run left there.
std::map<std::string, std::intmax_t> entriesBelow(const fs::path& folder) {
    std::map<std::string, std::intmax_t> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const bool isFolder = it->is_directory(ec);
        entries[it->path().lexically_relative(folder).string()] =
            isFolder ? -1 : static_cast<std::intmax_t>(it->file_size(ec));
    }
    return entries;
}

std::vector<std::string> coinFiles(const fs::path& drive) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drive)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("MUENZE") || name.starts_with("Muenze")) names.push_back(name);
    }
    return names;
}

// The names of the files opened in one folder, as inotify reports them.
class OpenedFiles {
public:
    explicit OpenedFiles(const fs::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), watch_(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN)) {}
    ~OpenedFiles() { ::close(fd_); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool watching() const { return watch_ >= 0; }

    // The files opened since the watch began.
    std::set<std::string> names() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0) opened_.insert(event->name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return opened_;
    }

private:
    int fd_;
    int watch_;
    std::set<std::string> opened_;
};

// The scene of a run: the example game at `gameFolder` (below the scratch folder) with the DOS
// stand-in as its menue.exe and D:\ as the temp drive, drive D: a link to `tempFolder`, the
// player's own folders, and the real emulator chosen through VARNOK_EMULATOR.
class Scene {
public:
    Scene(const RealEmulator& emulator, const std::string& display, const fs::path& gameFolder,
          const fs::path& tempFolder)
        : emulator_(emulator), display_(display), game_(dir_.path() / gameFolder), temp_(dir_.path() / tempFolder) {
        fs::create_directories(game_.parent_path());
        fs::copy(exampleGame, game_, fs::copy_options::recursive);
        fs::copy_file(dosGame, game_ / "menue.exe");
        writeAll(game_ / "Data" / "data.lab", "0\r\n\"D:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
        fs::create_directories(temp_);
        fs::create_directories(home());
        fs::create_directories(config() / "varnok" / "dosdevices");
        fs::create_directory_symlink(temp_, config() / "varnok" / "dosdevices" / "d:");
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
    }

    const fs::path& game() const { return game_; }
    const fs::path& temp() const { return temp_; }
    fs::path home() const { return dir_.path() / "home"; }
    fs::path config() const { return home() / ".config"; }
    fs::path scratch() const { return dir_.path(); }
    fs::path log() const { return dir_.path() / "state" / "varnok" / "dosbox.log"; }
    fs::path runtime() const { return dir_.path() / "runtime"; }

    Program launcher() const {
        Program p{.path = VARNOK_BINARY, .workingDirectory = game_};
        p.environment = {{"HOME", home().string()},
                         {"XDG_CONFIG_HOME", config().string()},
                         {"XDG_STATE_HOME", (dir_.path() / "state").string()},
                         {"XDG_CACHE_HOME", (dir_.path() / "cache").string()},
                         {"XDG_RUNTIME_DIR", runtime().string()},
                         {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_.path() / "no-bus").string()},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"LIBGL_ALWAYS_SOFTWARE", "1"},
                         {"DISPLAY", display_},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt},
                         {"VARNOK_EMULATOR", emulator_.program.string()},
                         {"PATH", "/usr/bin:/bin"}};
        return p;
    }

    // What the player keeps in the home, the launcher's own folder left out.
    std::map<std::string, std::intmax_t> playersFolders() const {
        auto entries = entriesBelow(home());
        std::erase_if(entries, [](const auto& entry) { return entry.first.starts_with(".config/varnok"); });
        return entries;
    }

    // Enter on the title screen, and the emulator's whole run; the launcher's output.
    std::string playOnce() const {
        TerminalSession session(launcher());
        EXPECT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        EXPECT_EQ(session.waitForExit(emulatorTimeout), ExitStatus::exited(0))
            << session.received() << "\nthe emulator's log:\n"
            << readAll(log());
        EXPECT_TRUE(session.termiosUnchanged()) << "given back before the emulator took over";
        return session.received();
    }

    // The next start after the game: the cleanup.
    void cleanUp() const {
        TerminalSession again(launcher());
        ASSERT_TRUE(again.waitForText("Varnok wird beendet...")) << again.received();
        EXPECT_EQ(again.waitForExit(), ExitStatus::exited(0));
        EXPECT_TRUE(coinFiles(temp_).empty());
        EXPECT_FALSE(fs::exists(temp_ / "ENDE.LAB"));
    }

private:
    TempDir dir_;
    RealEmulator emulator_;
    std::string display_;
    fs::path game_;
    fs::path temp_;
};

// What a run may leave in the player's folders: DOSBox Staging makes its configuration folder,
// its resource folders and its command history on every start, whatever it is told (its folder
// even when it is only asked its version).
bool leftByEveryStart(Kind kind, const std::string& entry) {
    if (kind != Kind::staging) return false;
    static const std::set<std::string> staging = {".config",
                                                  ".config/dosbox",
                                                  ".config/dosbox/plugins",
                                                  ".config/dosbox/shaders",
                                                  ".config/dosbox/soundfonts",
                                                  ".config/dosbox/soundcanvas-roms",
                                                  ".config/dosbox/webserver",
                                                  ".config/dosbox/shell_history.txt"};
    return staging.contains(entry);
}

void expectNothingNewInThePlayersFolders(Kind kind, const std::map<std::string, std::intmax_t>& before,
                                         const std::map<std::string, std::intmax_t>& after) {
    for (const auto& [entry, size] : after) {
        const auto was = before.find(entry);
        if (leftByEveryStart(kind, entry)) continue;
        EXPECT_TRUE(was != before.end() && was->second == size) << entry << " is new or changed";
    }
    for (const auto& [entry, size] : before) EXPECT_TRUE(after.contains(entry)) << entry << " is gone";
}

// The version a program names when asked as the launcher asks (Debian's DOSBox names its settings
// file after it: dosbox-0.74-3.conf).
std::string versionOf(const fs::path& program) {
    const auto said = testing_support::runToEnd({program.string(), "--noprimaryconf", "--version"}, {});
    const auto at = said.output.find("version ");
    if (at == std::string::npos) return {};
    const std::string rest = said.output.substr(at + 8);
    return rest.substr(0, rest.find_first_of(", \n"));
}

class RealEmulatorCircle : public ::testing::TestWithParam<RealEmulator> {
protected:
    void SetUp() override {
        const RealEmulator& e = GetParam();
        const bool required = e.kind == Kind::dosbox && !testing_support::insidePackageBuild();
        if (!fs::exists(e.program)) {
            if (required) FAIL() << e.program << " is missing: install " << e.installWith;
            GTEST_SKIP() << e.program << " is not here: " << e.installWith;
        }
        if (!fs::exists(dosGame)) {
            if (required) FAIL() << dosGame << " is assembled with the project (nasm, tools/deps.sh)";
            GTEST_SKIP() << dosGame << " is not built (nasm is missing)";
        }
        if (!x_.running()) {
            if (required) FAIL() << x_.why();
            GTEST_SKIP() << x_.why();
        }
    }

    // The player's own settings file, where the emulator keeps it.
    fs::path playersFile(const Scene& scene) const {
        switch (GetParam().kind) {
        case Kind::dosbox: return scene.home() / ".dosbox" / ("dosbox-" + versionOf(GetParam().program) + ".conf");
        case Kind::staging: return scene.config() / "dosbox" / "dosbox-staging.conf";
        case Kind::dosboxX: return scene.config() / "dosbox-x" / "dosbox-x.conf";
        }
        return {};
    }

    testing_support::XServer x_;
};

// The game's folder and the temp drive's folder at paths that hold what broke the emulators'
// mounts: a colon (DOSBox-X's archive files), UTF-8 (DOSBox Staging's and DOSBox-X's code page),
// blanks, & and %, and folders deeper than DOSBox-X's and DOSBox's buffers.
TEST_P(RealEmulatorCircle, TheGameRunsOnTheSameDrivesAtAnyPathAndTheNextStartCleansUp) {
    const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/" + std::string(60, 'f') + "/" +
                             std::string(60, 'g') + "/" + std::string(60, 'h');
    const std::vector<std::pair<std::string, std::string>> places = {
        {"Spiele/Varnok", "Temp"},          {"Spiele/Übersicht/Varnok", "Räume/日本"},
        {"Spiele/a:b/Varnok", "c:d/Temp"},  {"Meine Spiele & 100% mehr/Varnok", "Temp %PATH% & so"},
        {deep + "/Varnok", deep + "/Temp"},
    };
    for (const auto& [gameFolder, tempFolder] : places) {
        SCOPED_TRACE(gameFolder + " with D: at " + tempFolder);
        const Scene scene(GetParam(), x_.display(), gameFolder, tempFolder);
        const auto before = scene.playersFolders();
        const std::string said = scene.playOnce();
        EXPECT_NE(said.find("the game runs in"), std::string::npos) << said;
        // Written by the DOS program only after it found the settings file in C:\ (the game
        // directory) and the coin file on D:.
        EXPECT_EQ(readAll(scene.temp() / "ENDE.LAB"), "1\r\n") << readAll(scene.log());
        EXPECT_EQ(coinFiles(scene.temp()).size(), 20u);
        EXPECT_TRUE(readAll(scene.game() / "Data" / "data.lab").starts_with("1\r\n\"D:\\\"\r\n"));
        expectNothingNewInThePlayersFolders(GetParam().kind, before, scene.playersFolders());
        scene.cleanUp();
    }
}

// The player's own settings file names a mapper file and a language file, the game's dosbox.conf
// another language file: the emulator opens the player's mapper file and the game's language
// file, never the player's language file, so both are read and the game's on top. A
// dosbox-x.conf beside it is the game's file for DOSBox-X alone, never read behind its back by
// the others. Nothing is written into the player's folders.
TEST_P(RealEmulatorCircle, ThePlayersOwnSettingsApplyWithTheGamesOnTop) {
    const Scene scene(GetParam(), x_.display(), "Spiele/Varnok", "Temp");
    const fs::path settings = scene.scratch() / "settings";
    for (const char* name : {"player.map", "player.po", "game.po", "game-x.po"}) writeAll(settings / name, "");
    writeAll(playersFile(scene), "[sdl]\nmapperfile=" + (settings / "player.map").string() +
                                     "\n[dosbox]\nlanguage=" + (settings / "player.po").string() + "\n");
    writeAll(scene.game() / "dosbox.conf", "[dosbox]\nlanguage=" + (settings / "game.po").string() + "\n");
    writeAll(scene.game() / "dosbox-x.conf", "[dosbox]\nlanguage=" + (settings / "game-x.po").string() + "\n");
    OpenedFiles opened(settings);
    ASSERT_TRUE(opened.watching());
    const auto before = scene.playersFolders();

    scene.playOnce();
    EXPECT_EQ(readAll(scene.temp() / "ENDE.LAB"), "1\r\n") << readAll(scene.log());
    const auto names = opened.names();
    const std::string gamesLanguage = GetParam().kind == Kind::dosboxX ? "game-x.po" : "game.po";
    const std::string otherLanguage = GetParam().kind == Kind::dosboxX ? "game.po" : "game-x.po";
    EXPECT_TRUE(names.contains("player.map")) << "the player's own setting";
    EXPECT_TRUE(names.contains(gamesLanguage)) << "the game's setting";
    EXPECT_FALSE(names.contains("player.po")) << "the game's setting on top of the player's";
    EXPECT_FALSE(names.contains(otherLanguage)) << "a file not the game's for this emulator";
    expectNothingNewInThePlayersFolders(GetParam().kind, before, scene.playersFolders());
    scene.cleanUp();
}

// DOSBox-X reads its versioned file where the player has no dosbox-x.conf, and writes no default
// file beside it.
TEST_P(RealEmulatorCircle, DosboxXReadsThePlayersVersionedFile) {
    if (GetParam().kind != Kind::dosboxX) GTEST_SKIP() << "DOSBox-X's own versioned settings file";
    const Scene scene(GetParam(), x_.display(), "Spiele/Varnok", "Temp");
    const fs::path settings = scene.scratch() / "settings";
    writeAll(settings / "player.map", "");
    writeAll(scene.config() / "dosbox-x" / "dosbox-x-2000.01.01.conf", "[sdl]\nmapperfile=/nonexistent.map\n");
    writeAll(scene.config() / "dosbox-x" / "dosbox-x-2024.12.04.conf",
             "[sdl]\nmapperfile=" + (settings / "player.map").string() + "\n");
    OpenedFiles opened(settings);
    const auto before = scene.playersFolders();
    scene.playOnce();
    EXPECT_EQ(readAll(scene.temp() / "ENDE.LAB"), "1\r\n") << readAll(scene.log());
    EXPECT_TRUE(opened.names().contains("player.map"));
    expectNothingNewInThePlayersFolders(Kind::dosboxX, before, scene.playersFolders());
}

// A display that does not answer: the graphics proof fails before anything is given up, with
// the line that names the display, and no emulator is started (it would abort, run the game
// where nobody sees it, or draw it over the terminal).
TEST_P(RealEmulatorCircle, WithoutADisplayThatAnswersNothingIsGivenUp) {
    const TempDir sockets;
    testing_support::leaveDeadSocket(sockets.path() / "X0");
    const Scene scene(GetParam(), (sockets.path() / "X0").string(), "Spiele/Varnok", "Temp");
    Program program = scene.launcher();
    program.standardError = scene.scratch() / "stderr";
    const auto before = scene.playersFolders();
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Grafikmodus 13h konnte nicht gestartet werden!")) << session.screen().dump();
    EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
    EXPECT_EQ(session.waitForExit(), ExitStatus::exited(2));
    EXPECT_NE(readAll(scene.scratch() / "stderr")
                  .find("varnok: DOSBox cannot open the game's window: no display that it can use answers (DISPLAY=" +
                        (sockets.path() / "X0").string() + ")"),
              std::string::npos)
        << readAll(scene.scratch() / "stderr");
    EXPECT_FALSE(fs::exists(scene.log())) << "no emulator started";
    EXPECT_TRUE(coinFiles(scene.temp()).empty()) << "no file of the game written";
    expectNothingNewInThePlayersFolders(GetParam().kind, before, scene.playersFolders());
    EXPECT_TRUE(session.termiosUnchanged());
}

INSTANTIATE_TEST_SUITE_P(Emulators, RealEmulatorCircle, ::testing::Values(debiansDosbox, dosboxStaging, dosboxX),
                         [](const ::testing::TestParamInfo<RealEmulator>& e) { return std::string(e.param.name); });

// Without any emulator the DOS game's graphics have no window: the graphics notice, and the
// launcher ends after a key.
TEST(DosGameWithoutEmulator, TheGraphicsNoticeEndsTheStart) {
    if (!fs::exists(dosGame)) GTEST_SKIP() << dosGame << " is not built (nasm is missing)";
    const TempDir sockets;
    const auto server = testing_support::ListeningSocket::atPath(sockets.path() / "X0");
    const Scene scene(debiansDosbox, (sockets.path() / "X0").string(), "Spiele/Varnok", "Temp");
    Program program = scene.launcher();
    program.environment.push_back({"VARNOK_EMULATOR", std::nullopt});
    program.environment.push_back({"PATH", "/nonexistent"});
    TerminalSession launcher(program);
    ASSERT_TRUE(launcher.waitForText("Enter --> Spiel starten"));
    launcher.sendKeys("\r");
    ASSERT_TRUE(launcher.waitForText("Grafikmodus 13h konnte nicht gestartet werden!")) << launcher.screen().dump();
    EXPECT_TRUE(testing_support::pressUntilExit(launcher, " "));
    EXPECT_EQ(launcher.waitForExit(), ExitStatus::exited(2));
    EXPECT_FALSE(fs::exists(scene.temp() / "ENDE.LAB"));
    EXPECT_NE(launcher.received().find("is a DOS program, and DOSBox is needed to run it"), std::string::npos);
    EXPECT_TRUE(launcher.termiosUnchanged());
}

} // namespace
