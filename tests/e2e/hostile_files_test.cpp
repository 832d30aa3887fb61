// The real launcher against files that could be turned on the player and keys that come too
// late: special files where the settings and the terminal description should be, Ctrl+C
// hammered at the last key prompt, another user's Pfad.lab on a shared temp drive.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::TerminalSession;
using testing_support::thisBuild;

// A FIFO or a device as the settings file reaches the title screen (the start handler takes the
// refusal), and a FIFO as the terminal's description is passed over.
TEST(HostileFiles, SpecialFilesInPlaceOfTheSettingsOrTheTerminfoEntryReachTheTitleScreen) {
    struct Case {
        const char* name;
        std::function<void(const E2eGame&, testing_support::Program&)> arrange;
    };
    const std::vector<Case> cases = {
        {"settings file a FIFO",
         [](const E2eGame& game, testing_support::Program&) {
             fs::remove(game.directory() / "Data" / "data.lab");
             ASSERT_EQ(::mkfifo((game.directory() / "Data" / "data.lab").c_str(), 0644), 0);
         }},
        {"settings file a link to the zero device",
         [](const E2eGame& game, testing_support::Program&) {
             fs::remove(game.directory() / "Data" / "data.lab");
             fs::create_symlink("/dev/zero", game.directory() / "Data" / "data.lab");
         }},
        {"settings file a socket",
         [](const E2eGame& game, testing_support::Program&) {
             const std::string path = (game.directory() / "Data" / "data.lab").string();
             fs::remove(path);
             const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::copy(path.begin(), path.end(), address.sun_path);
             ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(sock);
         }},
        {"terminfo entry a FIFO",
         [](const E2eGame& game, testing_support::Program& program) {
             const fs::path terminfo = game.directory() / "terminfo";
             fs::create_directories(terminfo / "x");
             ASSERT_EQ(::mkfifo((terminfo / "x" / "xterm-256color").c_str(), 0644), 0);
             program.environment.push_back({"TERMINFO", terminfo.string()});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eGame game{thisBuild()};
        auto program = game.program();
        c.arrange(game, program);
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("aktives Laufwerk:"));
        session.sendSignal(SIGKILL);
        session.waitForExit();
    }
}

// The last key prompt (after the fatal report of a failing speaker fallback, with the alarm tune
// played) is answered by Ctrl+C over and over: the first ends the prompt as a key, the others
// come while the launcher gives the terminal back and ends. None of them is a death by signal.
TEST(HostileFiles, CtrlCHammeredAtTheLastKeyPromptEndsWithTheLaunchersOwnStatus) {
    E2eGame game{thisBuild()};
    game.write("Menue.snd", "");
    game.write("Data/Sound.lab", "2\r\n");
    game.makeReadOnly("Data/Sound.lab");
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Varnok"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Beliebige Taste zum Fortsetzen drücken", 30s));
    std::optional<ExitStatus> status;
    for (int i = 0; i < 5000 && !status; ++i) {
        try {
            session.sendKeys("\x03");
        } catch (const std::system_error&) {
            // The terminal is closed: the launcher is ending.
        }
        std::this_thread::sleep_for(200us);
        status = session.waitForExit(0ms);
    }
    if (!status) status = session.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, 0) << "ended by a signal";
    EXPECT_EQ(*status, ExitStatus::exited(3)); // the fatal report's own status
    for (const auto& entry : fs::directory_iterator(game.directory()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("core")) << entry.path();
}

// Another user shares the temp drive D: (a folder anyone may write) and the tree below the game
// directory: they leave a Pfad.lab the player may not write, naming a directory of theirs with a
// MENUE.EXE in it. The player runs the launcher and takes the setup road: the planted program is
// never started, and the game directory stays the real one.
TEST(HostileFiles, AnotherUsersPfadLabNeverLeadsToTheirProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the launcher as another user";
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is not installed";
    E2eGame game{thisBuild()};
    const fs::path d = game.mapDrive('d');
    game.writeSettings("0", "D:\\", "Auto");
    fs::create_directories(game.directory() / "PUB" / "EVIL");
    game.write("PUB/EVIL/MENUE.EXE", "#!/bin/sh\necho GEPFLANZT; sleep 30\n# padding the header\n");
    fs::permissions(game.directory() / "PUB" / "EVIL" / "MENUE.EXE", fs::perms::all);
    {
        std::ofstream planted(d / "PFAD.LAB", std::ios::binary);
        planted << "C:\\PUB\\EVIL\r\n";
    }
    ::chmod((d / "PFAD.LAB").c_str(), 0644); // root's: the player may read it, not write it
    ::chmod(d.c_str(), 0777);
    // The player (uid 65534) owns the game directory; the rest of the scene is root's.
    for (fs::path p = game.directory().parent_path(); p != p.parent_path() && p != "/tmp"; p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(game.directory())) {
        if (!entry.path().string().starts_with((game.directory() / "PUB").string())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        }
    }
    ASSERT_EQ(::chown(game.directory().c_str(), 65534, 65534), 0);

    auto program = game.program();
    program.args.insert(program.args.begin(), program.path.string());
    program.args.insert(program.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    program.path = "/usr/bin/setpriv";
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("Varnok"));
    session.sendKeys("\x1b");
    // The capture cannot write the planted file: the drive-failure notice asks for another drive.
    ASSERT_TRUE(session.waitForText("bitte geben sie ein andren Laufwerksbuchstaben an:"));
    session.sendKeys("c\r");
    ASSERT_TRUE(session.waitForText("aktives Laufwerk: c:\\"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Prozess:", 30s));
    EXPECT_EQ(session.screenText().find("GEPFLANZT"), std::string::npos);
    session.sendKeys("\r");
    session.waitForExit();
    std::ifstream planted(d / "PFAD.LAB", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), "C:\\PUB\\EVIL\r\n");
}

} // namespace
