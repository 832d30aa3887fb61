// Links of another user's are never followed: not on the way to a file, not as the file itself,
// not as a drive's link or the folder of drive links. Each is refused with 75, naming the link
// and its owner, and what it leads to stays unread and unwritten; the player's own links and
// root's lead where they point.
#include "dos_fixture.h"

#include "platform/dos/drive_map.h"
#include "platform/host/posix/native.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;

constexpr uid_t otherUser = 65534;

class ForeignLinks : public dostest::GameDirectoryTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user's";
        fs::create_directories(elsewhere());
        writeFile(elsewhere() / "DATA.LAB", "private\r\n");
        fs::create_directories(elsewhere() / "SUB");
    }
    fs::path elsewhere() const { return scratch_.path() / "elsewhere"; }
    // A link at `at` to `target`, owned by `owner`.
    static void link(const fs::path& target, const fs::path& at, uid_t owner) {
        fs::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
    }
};

// The failure of `operation` and the cause it names.
std::pair<int, std::optional<platform::HostCause>> failureAndCause(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const platform::Failure& failure) {
        return {static_cast<int>(failure.number), failure.cause};
    }
    return {0, std::nullopt};
}

TEST_F(ForeignLinks, AreRefusedWith75WhereverTheyStandAndTheirTargetsStayUntouched) {
    struct Case {
        const char* name;
        const char* link;   // below the game directory, or "d:" for a drive link
        const char* target; // below elsewhere()
        std::function<void(platform::Dos&)> use;
    };
    const std::vector<Case> cases = {
        {"the file, read", "DATA.LAB", "DATA.LAB",
         [](platform::Dos& dos) { dos.openFile("DATA.LAB", OpenMode::input, 1); }},
        {"the file, written", "DATA.LAB", "DATA.LAB",
         [](platform::Dos& dos) {
             dos.openFile("DATA.LAB", OpenMode::output, 1);
             dos.writeBytes(1, "planted\r\n");
             dos.closeFile(1);
         }},
        {"the file, shared", "DATA.LAB", "DATA.LAB",
         [](platform::Dos& dos) { dos.openFile("DATA.LAB", OpenMode::binary, 1); }},
        {"a folder on the way, read", "DATA", "",
         [](platform::Dos& dos) { dos.openFile("DATA\\DATA.LAB", OpenMode::input, 1); }},
        {"a folder on the way, written", "DATA", "",
         [](platform::Dos& dos) {
             dos.openFile("DATA\\DATA.LAB", OpenMode::output, 1);
             dos.closeFile(1);
         }},
        {"a folder, entered", "DATA", "", [](platform::Dos& dos) { dos.changeDirectory("DATA"); }},
        {"a folder, deleted in", "DATA", "", [](platform::Dos& dos) { dos.deleteFiles("DATA\\*.LAB"); }},
        {"a folder spelt otherwise", "data", "",
         [](platform::Dos& dos) { dos.openFile("Data\\Data.lab", OpenMode::input, 1); }},
        {"a drive's link", "d:", "", [](platform::Dos& dos) { dos.openFile("D:\\DATA.LAB", OpenMode::input, 1); }},
        {"a drive's link, written", "d:", "", [](platform::Dos& dos) { dos.runCommand("cd >D:\\Pfad.lab"); }},
        {"a drive's link, entered", "d:", "", [](platform::Dos& dos) { dos.changeDirectory("D:\\SUB"); }},
        {"the game program", "MENUE.EXE", "DATA.LAB", [](platform::Dos& dos) { dos.runProgram("MENUE.EXE"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool drive = std::string_view(c.link) == "d:";
        const fs::path at = drive ? links() / c.link : game() / c.link;
        link(elsewhere() / c.target, at, otherUser);
        const auto before = fs::last_write_time(elsewhere() / "DATA.LAB");
        {
            platform::Dos dos(config());
            const auto [failure, cause] = failureAndCause([&] { c.use(dos); });
            EXPECT_EQ(failure, 75);
            ASSERT_TRUE(cause);
            const auto* link = std::get_if<platform::LinkOfAnotherUser>(&*cause);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->link, at.string());
            EXPECT_EQ(link->owner, platform::host::Native::owner(otherUser).name());
            EXPECT_FALSE(dos.isOpen(1));
            EXPECT_EQ(dos.currentDirectory(), "C:\\");
        }
        EXPECT_EQ(readFile(elsewhere() / "DATA.LAB"), "private\r\n");
        EXPECT_EQ(fs::last_write_time(elsewhere() / "DATA.LAB"), before);
        EXPECT_TRUE(fs::is_symlink(at)) << "the link stays";
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere()), fs::directory_iterator{}), 2);
        fs::remove(at);
    }
}

// The player's own links lead where they point: a Data folder on another disk, a drive. (Run as
// root, the player's links are root's; the end-to-end tests run the player as another user.)
TEST_F(ForeignLinks, ThePlayersOwnLinksAreFollowed) {
    link(elsewhere(), game() / "DATA", ::geteuid());
    link(elsewhere(), links() / "d:", ::geteuid());
    {
        platform::Dos dos(config());
        dos.openFile("DATA\\DATA.LAB", OpenMode::input, 1);
        EXPECT_EQ(dos.readByte(1), 'p');
        dos.closeFile(1);
        dos.openFile("D:\\SUB\\NEW.LAB", OpenMode::output, 1);
        dos.closeFile(1);
        dos.changeDirectory("D:\\SUB");
    }
    EXPECT_TRUE(fs::exists(elsewhere() / "SUB" / "NEW.LAB"));
}

// The folder of drive links, or the configuration folder above it, as another user's link: no
// drive is taken from it, and each one asked for names that link; C: is still the game.
TEST_F(ForeignLinks, AFolderOfDriveLinksThatIsAnotherUsersLinkMapsNoDrive) {
    fs::create_directories(elsewhere() / "dosdevices");
    fs::create_directory_symlink(elsewhere() / "SUB", elsewhere() / "dosdevices" / "d:");
    for (const char* foreign : {"varnok", "dosdevices"}) {
        SCOPED_TRACE(foreign);
        const fs::path config = scratch_.path() / "config";
        fs::remove_all(config);
        fs::create_directories(config);
        const bool top = std::string_view(foreign) == "varnok";
        if (top) {
            fs::create_directories(elsewhere() / "varnok");
            fs::remove_all(elsewhere() / "varnok" / "dosdevices");
            fs::create_directory_symlink(elsewhere() / "dosdevices", elsewhere() / "varnok" / "dosdevices");
            link(elsewhere() / "varnok", config / "varnok", otherUser);
        } else {
            fs::create_directories(config / "varnok");
            link(elsewhere() / "dosdevices", config / "varnok" / "dosdevices", otherUser);
        }
        platform::DosConfig c = this->config();
        c.driveMapDirectory = config / "varnok" / "dosdevices";
        platform::Dos dos(c);
        const auto [failure, cause] = failureAndCause([&] { dos.openFile("D:\\NEW.LAB", OpenMode::output, 1); });
        EXPECT_EQ(failure, 75);
        ASSERT_TRUE(cause);
        const auto* link = std::get_if<platform::LinkOfAnotherUser>(&*cause);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->link, (top ? config / "varnok" : config / "varnok" / "dosdevices").string());
        EXPECT_FALSE(fs::exists(elsewhere() / "SUB" / "NEW.LAB"));
        dos.openFile("C:\\NEW.LAB", OpenMode::output, 1);
        dos.closeFile(1);
        EXPECT_TRUE(fs::exists(game() / "NEW.LAB"));
    }
}

} // namespace
