// How the game directory, the configuration folder and its files are found.
#include "launcher/game_directory.h"
#include "platform/host/posix/native.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Covers both halves of the lookup: the type of the entry counts as much as its name. A folder
// called menue.exe is no game, nor is a plain file called data.
TEST(GameDirectory, AGameIsAMenueExeOrADataFolderInAnyCase) {
    struct Case {
        const char* entry;
        // Whether the entry is made as a folder or as a file with one byte in it.
        bool directory;
        bool game;
    };
    const Case cases[] = {
        {"menue.exe", false, true},
        {"MENUE.EXE", false, true},
        {"Data", true, true},
        {"DATA", true, true},
        {"data", false, false},
        {"menue.exe", true, false},
        {"menue.ex", false, false},
        {"other", true, false},
        // Spellings that only the directory's listing finds.
        {"MENUE.exe", false, true},
        {"mEnUe.ExE", false, true},
        {"dAtA", true, true},
        {"DATa", true, true},
        {"dAtA", false, false},
        {"MENUE.exe", true, false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that the entry under test is the single thing in it.
        const testing_support::TempDir dir;
        if (c.directory)
            fs::create_directory(dir.path() / c.entry);
        else
            dir.write(c.entry, "x");
        EXPECT_EQ(launcher::holdsGame(dir.path()), c.game) << c.entry << (c.directory ? "/" : "");
        // The two flags together single out the Data folder: for Data both are true, for the file
        // menue.exe the game is found but there is no data folder, and for a folder menue.exe
        // there is neither.
        EXPECT_EQ(launcher::holdsDataFolder(dir.path()), c.game && c.directory) << c.entry;
    }
}

TEST(GameDirectory, TheCurrentDirectoryFirstThenTheLink) {
    // At first none of the three holds a game or a link, so the first lookup has to come back
    // empty.
    const testing_support::TempDir here, game, config;
    fs::create_directory(game.path() / "Data");
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), std::nullopt);
    fs::create_directory_symlink(here.path(), config.path() / "game");
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), std::nullopt) << "a link to no game";
    // A link cannot be made over an existing one, so the old one has to go before it can point at
    // the game.
    fs::remove(config.path() / "game");
    fs::create_directory_symlink(game.path(), config.path() / "game");
    // A game found through the link comes back as its real path, with the link resolved, while the
    // current directory comes back as it was passed in.
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), fs::canonical(game.path()));
    fs::create_directory(here.path() / "DATA");
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), here.path()) << "the current one wins";
    // An empty configuration folder is allowed: the current directory is still looked at.
    EXPECT_EQ(launcher::findGameDirectory(game.path(), {}), game.path());
}

// The game link, or the configuration folder, as another user's link is not followed: no game
// is found through it, and the line at the end names that link.
TEST(GameDirectory, AnotherUsersGameLinkIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user's";
    const testing_support::TempDir here, game, config;
    fs::create_directory(game.path() / "Data");
    fs::create_directory_symlink(game.path(), config.path() / "game");
    // lchown changes the owner of the link itself; chown would follow it and change the game's
    // folder instead.
    ASSERT_EQ(::lchown((config.path() / "game").c_str(), 65534, 65534), 0);
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), std::nullopt);
    const auto foreign = launcher::gameLinkOfAnotherUser(config.path());
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->path, config.path() / "game");
    EXPECT_EQ(platform::host::Native::uid(foreign->owner), 65534u);

    // The second half moves the foreign owner one step up: the configuration folder is now itself
    // reached through a link of another user's.
    fs::create_directory_symlink(config.path(), here.path() / "varnok");
    ASSERT_EQ(::lchown((here.path() / "varnok").c_str(), 65534, 65534), 0);
    // The inner link goes back to root, so that the outer one alone can be the reason for the
    // refusal.
    ASSERT_EQ(::lchown((config.path() / "game").c_str(), 0, 0), 0);
    // The lookup starts inside Data, which holds no game of its own, and the parent folder is not
    // searched. A game could therefore come from the link alone.
    EXPECT_EQ(launcher::findGameDirectory(game.path() / "Data", here.path() / "varnok"), std::nullopt);
    EXPECT_EQ(launcher::gameLinkOfAnotherUser(here.path() / "varnok")->path, here.path() / "varnok");
    EXPECT_EQ(launcher::findGameDirectory(game.path() / "Data", config.path()), fs::canonical(game.path()))
        << "root's link is followed";
}

TEST(GameDirectory, TheFoldersFollowTheXdgVariables) {
    EXPECT_EQ(launcher::configFolder("/x/config", "/home/p"), fs::path("/x/config/varnok"));
    // A base that is not an absolute path is ignored, and the folder under the home directory is
    // used.
    EXPECT_EQ(launcher::configFolder("relative", "/home/p"), fs::path("/home/p/.config/varnok"));
    EXPECT_EQ(launcher::configFolder(nullptr, nullptr), fs::path());
    EXPECT_EQ(launcher::emulatorLogFile("/x/state", "/home/p"), fs::path("/x/state/varnok/dosbox.log"));
    EXPECT_EQ(launcher::emulatorLogFile(nullptr, "/home/p"), fs::path("/home/p/.local/state/varnok/dosbox.log"));
    // An empty home counts like none: the result is an empty path, not one that starts at the
    // root.
    EXPECT_EQ(launcher::emulatorLogFile(nullptr, ""), fs::path());
}

TEST(GameDirectory, TheDriveMapFolderFollowsXdgConfigHomeThenHome) {
    // Chains the two functions, so that the rules for the variables are checked on the path that
    // comes out at the end.
    auto driveMapFolder = [](const char* xdgConfigHome, const char* home) {
        return launcher::driveMapFolder(launcher::configFolder(xdgConfigHome, home));
    };
    EXPECT_EQ(driveMapFolder("/x/config", "/home/p"), "/x/config/varnok/dosdevices");
    EXPECT_EQ(driveMapFolder("", "/home/p"), "/home/p/.config/varnok/dosdevices");
    EXPECT_EQ(driveMapFolder("relative", "/home/p"), "/home/p/.config/varnok/dosdevices");
    EXPECT_EQ(driveMapFolder(nullptr, "/home/p"), "/home/p/.config/varnok/dosdevices");
    // Without a configuration folder the result stays empty; a bare dosdevices would be a path
    // relative to the current directory.
    EXPECT_EQ(driveMapFolder(nullptr, nullptr), fs::path());
}

} // namespace
