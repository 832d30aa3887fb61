// Where each emulator keeps the player's settings file, found in a scratch home without running
// the emulator, and which of the game directory's files is the game's own.
#include "platform/emulator/emulator_configuration.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using platform::Emulator;
using platform::EmulatorInstallation;
using platform::EmulatorKind;

struct PlayerCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    std::string name;
    EmulatorKind kind;
    std::string version;            // what the emulator said of its version; empty: not asked
    std::vector<std::string> files; // in the scratch home, "bin/" the emulator's own folder
    bool configHomeSet;             // XDG_CONFIG_HOME at <home>/xdg, else unset
    std::string found;              // relative to the home; empty: none
};

// A failing case is reported by its name instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const PlayerCase& c) { return out << c.name; }

class PlayerConfigFile : public ::testing::TestWithParam<PlayerCase> {};

// Fills a scratch home with the case's files, describes an emulator installed in its bin folder,
// and compares the path found with the expected one.
TEST_P(PlayerConfigFile, IsTheFileTheEmulatorItselfWouldRead) {
    const auto& c = GetParam();
    const testing_support::TempDir home;
    // All files get the same content, so only their names and places can decide which one is
    // found.
    for (const auto& file : c.files) home.write(file, "[cpu]\n");
    const std::string program = c.kind == EmulatorKind::dosboxX ? "dosbox-x" : "dosbox";
    // An empty file is enough for the program. It lies in bin so that a settings file put there,
    // as in StagingPortableBesideItsProgram, is beside it.
    home.write("bin/" + program, "");
    const Emulator emulator{c.kind, EmulatorInstallation::native, home.path() / "bin" / program, {}, c.version};
    // An empty path stands for an XDG_CONFIG_HOME that is not set.
    const fs::path configHome = c.configHomeSet ? home.path() / "xdg" : fs::path{};
    const fs::path found = platform::playerConfigFile(emulator, home.path(), configHome);
    // Both sides are made canonical, so a scratch folder reached through a symbolic link still
    // compares equal. Empty paths are kept apart: joining an empty name to the home would give the
    // home folder itself instead of "none".
    EXPECT_EQ(found.empty() ? found : fs::weakly_canonical(found),
              c.found.empty() ? fs::path{} : fs::weakly_canonical(home.path() / c.found));
}

// Many cases hold a second file that must lose. Sorting by name would not do: "dosbox-x-old.conf"
// comes after "dosbox-x-2024.12.04.conf" as text but carries no version, and "dosbox-0.74-3.conf"
// comes before "dosbox-0.74.conf" because '-' sorts before '.', though 0.74-3 is the newer. A
// known version of DOSBox must match exactly: 0.74-3 does not fall back to the file of 0.74.
INSTANTIATE_TEST_SUITE_P(
    Emulators, PlayerConfigFile,
    ::testing::Values(
        PlayerCase{"StagingPrimary",
                   EmulatorKind::staging,
                   "0.83.0",
                   {".config/dosbox/dosbox-staging.conf"},
                   false,
                   ".config/dosbox/dosbox-staging.conf"},
        PlayerCase{"StagingUnderXdgConfigHome",
                   EmulatorKind::staging,
                   "0.83.0",
                   {".config/dosbox/dosbox-staging.conf", "xdg/dosbox/dosbox-staging.conf"},
                   true,
                   "xdg/dosbox/dosbox-staging.conf"},
        PlayerCase{"StagingPortableBesideItsProgram",
                   EmulatorKind::staging,
                   "0.83.0",
                   {"bin/dosbox-staging.conf", ".config/dosbox/dosbox-staging.conf"},
                   false,
                   "bin/dosbox-staging.conf"},
        PlayerCase{"StagingNone", EmulatorKind::staging, "0.83.0", {".config/dosbox/dosbox-0.74-3.conf"}, false, ""},
        // DOSBox-X: dosbox-x.conf before the versioned file, the newest of those when its own
        // version is not known.
        PlayerCase{"DosboxXPlain",
                   EmulatorKind::dosboxX,
                   "",
                   {".config/dosbox-x/dosbox-x.conf", ".config/dosbox-x/dosbox-x-2024.12.04.conf"},
                   false,
                   ".config/dosbox-x/dosbox-x.conf"},
        PlayerCase{"DosboxXVersioned",
                   EmulatorKind::dosboxX,
                   "",
                   {".config/dosbox-x/dosbox-x-2023.10.06.conf", ".config/dosbox-x/dosbox-x-2024.12.04.conf",
                    ".config/dosbox-x/dosbox-x-old.conf"},
                   false,
                   ".config/dosbox-x/dosbox-x-2024.12.04.conf"},
        PlayerCase{"DosboxXItsOwnVersion",
                   EmulatorKind::dosboxX,
                   "2023.10.06",
                   {".config/dosbox-x/dosbox-x-2023.10.06.conf", ".config/dosbox-x/dosbox-x-2024.12.04.conf"},
                   false,
                   ".config/dosbox-x/dosbox-x-2023.10.06.conf"},
        PlayerCase{"DosboxXUnderXdgConfigHome",
                   EmulatorKind::dosboxX,
                   "",
                   {"xdg/dosbox-x/dosbox-x.conf", ".config/dosbox-x/dosbox-x.conf"},
                   true,
                   "xdg/dosbox-x/dosbox-x.conf"},
        PlayerCase{"DosboxXNone", EmulatorKind::dosboxX, "", {".config/dosbox-x/readme.txt"}, false, ""},
        // DOSBox: ~/.dosbox/dosbox-<version>.conf, whatever XDG_CONFIG_HOME says.
        PlayerCase{"DosboxItsVersion",
                   EmulatorKind::dosbox,
                   "0.74-3",
                   {".dosbox/dosbox-0.74.conf", ".dosbox/dosbox-0.74-3.conf"},
                   true,
                   ".dosbox/dosbox-0.74-3.conf"},
        PlayerCase{"DosboxOtherVersionOnly", EmulatorKind::dosbox, "0.74-3", {".dosbox/dosbox-0.74.conf"}, false, ""},
        PlayerCase{"DosboxVersionNotKnown",
                   EmulatorKind::dosbox,
                   "",
                   {".dosbox/dosbox-0.74.conf", ".dosbox/dosbox-0.74-3.conf", ".dosbox/dosbox-staging.conf"},
                   false,
                   ".dosbox/dosbox-0.74-3.conf"}),
    [](const ::testing::TestParamInfo<PlayerCase>& c) { return c.param.name; });

// The settings file lies where StagingPrimary finds it for a native installation, so the empty
// result comes from the flatpak installation alone.
TEST(PlayerConfigFileOfASandbox, IsLeftToTheEmulator) {
    const testing_support::TempDir home;
    home.write(".config/dosbox/dosbox-staging.conf", "");
    const Emulator app{EmulatorKind::staging, EmulatorInstallation::flatpak, "/usr/bin/flatpak",
                       "io.github.dosbox-staging"};
    EXPECT_TRUE(platform::playerConfigFile(app, home.path(), {}).empty());
}

// The steps share one folder and build on each other, from no file through one and two files to a
// folder of that name, so their order matters.
TEST(GameConfigFile, IsDosboxConfInAnyCaseAndForDosboxXItsOwnFirst) {
    const testing_support::TempDir game;
    EXPECT_TRUE(platform::gameConfigFile(EmulatorKind::staging, game.path()).empty());
    game.write("DOSBox.Conf", "");
    // The path comes back in the spelling found on disk, not in a fixed lower-case form.
    EXPECT_EQ(platform::gameConfigFile(EmulatorKind::staging, game.path()), game.path() / "DOSBox.Conf");
    // With no file of its own, DOSBox-X falls back to the general one.
    EXPECT_EQ(platform::gameConfigFile(EmulatorKind::dosboxX, game.path()), game.path() / "DOSBox.Conf");
    game.write("DOSBOX-X.CONF", "");
    EXPECT_EQ(platform::gameConfigFile(EmulatorKind::dosboxX, game.path()), game.path() / "DOSBOX-X.CONF");
    EXPECT_EQ(platform::gameConfigFile(EmulatorKind::dosbox, game.path()), game.path() / "DOSBox.Conf")
        << "DOSBox does not read DOSBox-X's file";
    // The real file has to go first, so that the folder is the only thing left with that name.
    // DOSBOX-X.CONF is still there, but Staging does not take it either.
    fs::remove(game.path() / "DOSBox.Conf");
    fs::create_directory(game.path() / "dosbox.conf");
    EXPECT_TRUE(platform::gameConfigFile(EmulatorKind::staging, game.path()).empty()) << "a folder is no file";
}

} // namespace
