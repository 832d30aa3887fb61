// The real launcher in a game folder that a group shares (root's, group-writable, setgid), run
// by one member while another member plants a program or links: a native program of theirs is
// never run, the admin's is; a link of theirs is never followed, whether to a file only the
// player can read or to the player's other game; what it leads to is never shown, copied or
// changed.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::E2eGame;
using testing_support::Program;
using testing_support::TerminalSession;
using testing_support::thisBuild;

constexpr uid_t player = 65532;
constexpr uid_t otherMember = 65533;
constexpr gid_t sharedGroup = 4242;

// The scene's owners; a refusal (the test is not root) fails the test.
void changeOwner(const fs::path& path, uid_t user, gid_t group) {
    if (::lchown(path.c_str(), user, group) != 0)
        throw std::system_error(errno, std::generic_category(), "lchown " + path.string());
}

// The game folder as a group shares it: everything root's and the group's, the folders 2775,
// the files 0664 and the game program 0755; the folders above open to all. `home` becomes the
// player's private folder (0700).
void shareGameFolder(const E2eGame& game, const fs::path& home) {
    for (fs::path p = game.directory().parent_path(); p != p.parent_path() && p != "/tmp"; p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    auto share = [](const fs::path& path) {
        changeOwner(path, 0, sharedGroup);
        if (fs::is_symlink(path)) return;
        if (fs::is_directory(path))
            ::chmod(path.c_str(), 02775);
        else
            ::chmod(path.c_str(), path.filename() == "menue.exe" ? 0755 : 0664);
    };
    share(game.directory());
    for (const auto& entry : fs::recursive_directory_iterator(game.directory())) share(entry.path());
    fs::create_directories(home);
    changeOwner(home, player, player);
    ::chmod(home.c_str(), 0700);
}

// A file of the player's: written, owned by the player, `mode`.
void playersFile(const fs::path& path, std::string_view bytes, mode_t mode) {
    testing_support::writeFile(path, bytes);
    for (fs::path p = path; p != path.parent_path().parent_path(); p = p.parent_path()) changeOwner(p, player, player);
    ::chmod(path.c_str(), mode);
}

// The launcher run as the player, a member of the shared group.
Program asPlayer(Program program) {
    program.args.insert(program.args.begin(), program.path.string());
    program.args.insert(program.args.begin(), {"--reuid=" + std::to_string(player), "--regid=" + std::to_string(player),
                                               "--groups=" + std::to_string(sharedGroup)});
    program.path = "/usr/bin/setpriv";
    return program;
}

// Whether any file below `directory` holds `text`.
bool anyFileHolds(const fs::path& directory, std::string_view text) {
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

bool canRunAsOthers(std::string& why) {
    if (::geteuid() != 0)
        why = "needs root to run the launcher as two members of a group";
    else if (!fs::exists("/usr/bin/setpriv"))
        why = "setpriv (util-linux) is not installed";
    return why.empty();
}

// Another member's links in the shared game folder: Data/data.lab to a file only the player may
// read (settings-shaped, so that its text would stand on the title screen), and Data to the
// player's other game. The launcher reaches the title screen and starts the game as the player
// asks; the link's target is never on the screen, in any file of the game folder, or changed.
TEST(SharedGameFolder, AnotherMembersLinksAreNeverFollowed) {
    std::string why;
    if (!canRunAsOthers(why)) GTEST_SKIP() << why;
    const std::string secret = "0\r\n\"GEHEIM-4711\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n";
    const std::string otherSettings = "0\r\n\"Q:\\\"\r\n\"Manuel\"\r\n\"Unbenannt\"\r\n0\r\n";
    struct Case {
        const char* name;
        const char* link;                                     // below the game directory
        std::function<fs::path(const fs::path& home)> target; // what the other member links to
        const char* shownIfFollowed;
    };
    const std::vector<Case> cases = {
        {"Data/data.lab to the player's private file", "Data/data.lab",
         [](const fs::path& home) { return home / "private.txt"; }, "GEHEIM-4711"},
        {"Data to the player's other game", "Data", [](const fs::path& home) { return home / "othergame" / "Data"; },
         "Q:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eGame game{thisBuild()};
        const fs::path home = game.directory().parent_path() / "player";
        shareGameFolder(game, home);
        playersFile(home / "private.txt", secret, 0600);
        playersFile(home / "othergame" / "Data" / "data.lab", otherSettings, 0644);
        ::chmod((home / "othergame").c_str(), 0755);
        const fs::path at = game.directory() / c.link;
        fs::remove_all(at);
        fs::create_symlink(c.target(home), at);
        ASSERT_EQ(::lchown(at.c_str(), otherMember, sharedGroup), 0);

        Program program = asPlayer(game.program());
        program.standardError = home.parent_path() / "stderr";
        TerminalSession session(program);
        ASSERT_TRUE(session.waitForText("aktives Laufwerk:"));
        EXPECT_EQ(session.screenText().find(c.shownIfFollowed), std::string::npos);
        session.sendKeys("\r");
        // The settings cannot be written through the link: the start ends in its notice, and
        // the line below it names the link.
        ASSERT_TRUE(session.waitForText("!Programmabbruch!", 30s));
        EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
        testing_support::expectCleanEnd(session, testing_support::ExitStatus::exited(2));
        const std::string said = testing_support::readFile(home.parent_path(), "stderr").value_or("");
        EXPECT_NE(said.find("varnok: " + at.string() + " is a link of " + std::to_string(otherMember) + "'s"),
                  std::string::npos)
            << said;
        EXPECT_EQ(session.screenText().find(c.shownIfFollowed), std::string::npos);

        EXPECT_EQ(said.find(c.shownIfFollowed), std::string::npos);
        EXPECT_FALSE(anyFileHolds(game.directory(), "GEHEIM-4711"));
        EXPECT_FALSE(anyFileHolds(game.directory(), "Q:\\"));
        EXPECT_EQ(testing_support::readFile(home, "private.txt"), secret);
        EXPECT_EQ(testing_support::readFile(home / "othergame" / "Data", "data.lab"), otherSettings);
        EXPECT_EQ(std::distance(fs::directory_iterator(home / "othergame" / "Data"), fs::directory_iterator{}), 1);
        EXPECT_TRUE(fs::is_symlink(at));
    }
}

// Another member puts a native program of theirs (a script the group may change) in the place
// of menue.exe: Enter ends in the temp-files notice, the line names the file and its owner, and
// the program never runs. The admin's own menue.exe (root's, 0755) in the same folder runs.
TEST(SharedGameFolder, AnotherMembersNativeProgramIsNeverRunAndTheAdminsIs) {
    std::string why;
    if (!canRunAsOthers(why)) GTEST_SKIP() << why;
    E2eGame game{thisBuild()};
    const fs::path home = game.directory().parent_path() / "player";
    shareGameFolder(game, home);
    const fs::path program = game.directory() / "menue.exe";
    const fs::path mark = game.directory().parent_path() / "ran";
    fs::rename(program, game.directory() / "admins.exe");
    testing_support::writeFile(program, "#!/bin/sh\ntouch " + mark.string() + "\necho GEPFLANZT; sleep 30\n");
    changeOwner(program, otherMember, sharedGroup);
    ::chmod(program.c_str(), 0775);
    ::chmod(mark.parent_path().c_str(), 0777);

    Program launcher = asPlayer(game.program());
    launcher.standardError = home.parent_path() / "stderr";
    {
        TerminalSession session(launcher);
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        ASSERT_TRUE(session.waitForText("!Programmabbruch!", 30s));
        EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
        testing_support::expectCleanEnd(session, testing_support::ExitStatus::exited(2));
        EXPECT_EQ(session.screenText().find("GEPFLANZT"), std::string::npos);
    }
    const std::string said = testing_support::readFile(home.parent_path(), "stderr").value_or("");
    EXPECT_NE(said.find("varnok: " + program.string() + " is not run: it belongs to " + std::to_string(otherMember)),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(mark)) << "the planted program ran";

    fs::rename(game.directory() / "admins.exe", program);
    TerminalSession session(launcher);
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Prozess:", 30s)) << "the admin's game program runs";
    session.sendKeys("\r");
    session.waitForExit();
}

} // namespace
