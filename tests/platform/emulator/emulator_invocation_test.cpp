// Each emulator's whole command line, natively (the player's and the game's settings files given,
// no search of its own), as a Flatpak app with its sandbox opened for exactly the folders it
// needs, and as a Snap, which is refused for a folder it cannot read.
#include "platform/emulator/emulator_invocation.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using platform::Emulator;
using platform::EmulatorConfiguration;
using platform::EmulatorInstallation;
using platform::EmulatorKind;
using Args = std::vector<std::string>;

// These stand unchanged at the end of every accepted line. Each -c takes the one element after it,
// so the MOUNT command, with its spaces and quotes, must stay a single element. Order matters: the
// drive is mounted, then made current, then the program is started, and EXIT runs once that
// program ends.
const Args commands{"-c", "MOUNT C \"/home/spieler/varnok\"", "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"};
// Passed in as an argument, so the Snap rows do not depend on the account that runs the tests.
// Against it /home/spieler/varnok lies inside the home, while /home/spieler2/varnok does not,
// although its text begins the same.
const fs::path home = "/home/spieler";
const std::vector<fs::path> gameOnly{"/home/spieler/varnok"};

// Takes a by value, so the braced list of a row can be extended and returned. The row "Dosbox"
// joins 4 elements of its own and the 8 of commands to an expected line of 12.
Args concat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row: what goes into emulatorInvocation and the line expected from it. The name becomes part
// of the test's name, so it must be unique and hold only letters, digits and underscores.
struct LineCase {
    std::string name;
    Emulator emulator;
    EmulatorConfiguration configuration;
    // Only the Flatpak rows turn these into arguments. For a Snap they decide between running and
    // refusal, and the expected native lines show no trace of them.
    std::vector<fs::path> folders;
    Args argv; // empty: refused
};

// GoogleTest prints a failing row through this operator; without it the message would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class EmulatorInvocation : public ::testing::TestWithParam<LineCase> {};

TEST_P(EmulatorInvocation, IsTheEmulatorsOwnCommandLine) {
    const auto& c = GetParam();
    const auto invocation = platform::emulatorInvocation(c.emulator, commands, c.configuration, c.folders, home);
    // An empty expected line can serve as the mark of a refusal because an accepted line holds at
    // least the program's path.
    if (c.argv.empty()) {
        EXPECT_TRUE(invocation.refused());
        // A refused invocation must not carry a half-built line either.
        EXPECT_TRUE(invocation.argv.empty());
        return;
    }
    EXPECT_FALSE(invocation.refused());
    EXPECT_EQ(invocation.argv, c.argv);
}

// The sandboxed rows name the game's file by its real path, not by a descriptor. It lies in the
// folder of gameOnly, so the --filesystem= given for that folder also covers this file.
const std::string confText = "/home/spieler/varnok/DOSBOX.CONF";
// A native emulator's files as it inherits them, the player's by its own path.
const std::string gameFile = "/proc/self/fd/7";
// Appears in an expected line only for a native DOSBox that has neither the player's nor the
// game's file. Staging and DOSBox-X get no -conf for it, and any other file takes its place.
const std::string emptyFile = "/proc/self/fd/8";
// The fields are, in order, the player's file, the game's file and the empty one.
const EmulatorConfiguration nothing{{}, {}, emptyFile};
const EmulatorConfiguration gameOnlyFile{{}, gameFile, emptyFile};
// No player's file is passed here. The Flatpak lines of DOSBox and DOSBox-X carry -userconf
// instead, which has the emulator load its own user settings beside the file given with -conf.
const EmulatorConfiguration sandboxGame{{}, confText, {}};
// The player's file comes before the game's on the line. Settings files are read in that order and
// a later one overrides an earlier one, so the game's value wins where both set the same thing.
EmulatorConfiguration both(const std::string& player) { return {player, gameFile, emptyFile}; }
const Emulator nativeDosbox{EmulatorKind::dosbox, EmulatorInstallation::native, "/usr/bin/dosbox", {}};
const Emulator nativeStaging{EmulatorKind::staging, EmulatorInstallation::native, "/usr/bin/dosbox-staging", {}};
const Emulator nativeX{EmulatorKind::dosboxX, EmulatorInstallation::native, "/usr/bin/dosbox-x", {}};
// For a Flatpak the program is flatpak itself and the last field names the app. Arguments before
// that id go to flatpak, those after it to the emulator.
const Emulator stagingApp{EmulatorKind::staging, EmulatorInstallation::flatpak, "/usr/bin/flatpak",
                          "io.github.dosbox-staging"};
const Emulator xApp{EmulatorKind::dosboxX, EmulatorInstallation::flatpak, "/usr/bin/flatpak", "com.dosbox_x.DOSBox-X"};
// A Snap is started by its own command, like a native program and without an app id; the
// installation field alone brings in the folder rules.
const Emulator xSnap{EmulatorKind::dosboxX, EmulatorInstallation::snap, "/snap/bin/dosbox-x", {}};
const Emulator stagingSnap{EmulatorKind::staging, EmulatorInstallation::snap, "/snap/bin/dosbox-staging", {}};
const Emulator dosboxApp{EmulatorKind::dosbox, EmulatorInstallation::flatpak, "/usr/bin/flatpak", "com.dosbox.DOSBox"};

// The row with a drive outside the home shows how folders are reduced: of five, varnok/SAVE lies
// inside varnok and varnok is given twice, so three --filesystem= remain, in the order given.
// "/tmp/ram disk" needs no quotes, since each element is one argument. Whole path elements are
// compared, so /media/stick2 is not taken to lie in /media/stick. A colon is refused because
// flatpak reads an ending such as :ro as an access mode.
INSTANTIATE_TEST_SUITE_P(
    Emulators, EmulatorInvocation,
    ::testing::Values(
        // DOSBox 0.74: -conf for each file, always one at least (dosbox(1)); -noautoexec.
        LineCase{"Dosbox", nativeDosbox, nothing, gameOnly,
                 concat({"/usr/bin/dosbox", "-conf", emptyFile, "-noautoexec"}, commands)},
        LineCase{"DosboxWithTheGamesConf", nativeDosbox, gameOnlyFile, gameOnly,
                 concat({"/usr/bin/dosbox", "-conf", gameFile, "-noautoexec"}, commands)},
        LineCase{"DosboxWithThePlayersAndTheGamesConf", nativeDosbox, both("/home/spieler/.dosbox/dosbox-0.74-3.conf"),
                 gameOnly,
                 concat({"/usr/bin/dosbox", "-conf", "/home/spieler/.dosbox/dosbox-0.74-3.conf", "-conf", gameFile,
                         "-noautoexec"},
                        commands)},
        // DOSBox Staging 0.83: its primary file given as any other, none written, no local one read.
        LineCase{"Staging", nativeStaging, nothing, gameOnly,
                 concat({"/usr/bin/dosbox-staging", "--noprimaryconf", "--nolocalconf", "--noautoexec"}, commands)},
        LineCase{"StagingWithThePlayersAndTheGamesConf", nativeStaging,
                 both("/home/spieler/.config/dosbox/dosbox-staging.conf"), gameOnly,
                 concat({"/usr/bin/dosbox-staging", "--noprimaryconf", "--nolocalconf", "--conf",
                         "/home/spieler/.config/dosbox/dosbox-staging.conf", "--conf", gameFile, "--noautoexec"},
                        commands)},
        // DOSBox-X: -fastlaunch, -nopromptfolder, -defaultconf and each file with -conf, -noautoexec.
        LineCase{
            "DosboxX", nativeX, nothing, gameOnly,
            concat({"/usr/bin/dosbox-x", "-fastlaunch", "-nopromptfolder", "-defaultconf", "-noautoexec"}, commands)},
        LineCase{"DosboxXWithThePlayersAndTheGamesConf", nativeX, both("/home/spieler/.config/dosbox-x/dosbox-x.conf"),
                 gameOnly,
                 concat({"/usr/bin/dosbox-x", "-fastlaunch", "-nopromptfolder", "-defaultconf", "-conf",
                         "/home/spieler/.config/dosbox-x/dosbox-x.conf", "-conf", gameFile, "-noautoexec"},
                        commands)},
        // Flatpak: one --filesystem= for each folder, none inside another, before the app id.
        LineCase{"StagingFlatpakInTheHome",
                 stagingApp,
                 {},
                 gameOnly,
                 concat({"/usr/bin/flatpak", "run", "--filesystem=/home/spieler/varnok", "io.github.dosbox-staging",
                         "--nolocalconf", "--noautoexec"},
                        commands)},
        LineCase{"FlatpakWithADriveOutsideTheHomeAndOneInsideTheGame",
                 xApp,
                 sandboxGame,
                 {"/home/spieler/varnok", "/media/spieler/STICK", "/home/spieler/varnok/SAVE", "/home/spieler/varnok",
                  "/tmp/ram disk"},
                 concat({"/usr/bin/flatpak", "run", "--filesystem=/home/spieler/varnok",
                         "--filesystem=/media/spieler/STICK", "--filesystem=/tmp/ram disk", "com.dosbox_x.DOSBox-X",
                         "-fastlaunch", "-nopromptfolder", "-userconf", "-conf", confText, "-noautoexec"},
                        commands)},
        LineCase{"FlatpakDoesNotTakeAFolderPrefixForItsParent",
                 stagingApp,
                 {},
                 {"/media/stick", "/media/stick2"},
                 concat({"/usr/bin/flatpak", "run", "--filesystem=/media/stick", "--filesystem=/media/stick2",
                         "io.github.dosbox-staging", "--nolocalconf", "--noautoexec"},
                        commands)},
        LineCase{"DosboxFlatpakWithTheGamesConf", dosboxApp, sandboxGame, gameOnly,
                 concat({"/usr/bin/flatpak", "run", "--filesystem=/home/spieler/varnok", "com.dosbox.DOSBox",
                         "-userconf", "-conf", confText, "-noautoexec"},
                        commands)},
        LineCase{"FlatpakIsNeverGivenTheRoot", stagingApp, {}, {"/"}, {}},
        LineCase{"FlatpakCannotShareUsr", stagingApp, {}, {"/usr/share/games/varnok"}, {}},
        LineCase{"FlatpakWouldReadAColonAsASuffix", stagingApp, {}, {"/media/a:ro"}, {}},
        // Snap: the home but its hidden folders, /media, /run/media, /mnt.
        LineCase{"SnapInTheHomeAndOnAStick",
                 xSnap,
                 {},
                 {"/home/spieler/varnok", "/media/spieler/STICK", "/run/media/spieler/X", "/mnt/ram"},
                 concat({"/snap/bin/dosbox-x", "-fastlaunch", "-nopromptfolder", "-noautoexec"}, commands)},
        LineCase{"StagingSnap", stagingSnap, sandboxGame, gameOnly,
                 concat({"/snap/bin/dosbox-staging", "--nolocalconf", "--conf", confText, "--noautoexec"}, commands)},
        LineCase{"SnapCannotReadTmp", xSnap, {}, {"/home/spieler/varnok", "/tmp/ram"}, {}},
        LineCase{"SnapCannotReadAHiddenFolderOfTheHome", xSnap, {}, {"/home/spieler/.local/share/varnok"}, {}},
        LineCase{"SnapCannotReadANeighboursHome", xSnap, {}, {"/home/spieler2/varnok"}, {}}),
    [](const ::testing::TestParamInfo<LineCase>& c) { return c.param.name; });

// The first folder is one the Snap can read, so this also checks that the folder reported is the
// one that caused the refusal and not simply the first of the list.
TEST(EmulatorInvocationRefusal, NamesTheFolderTheSandboxCannotHave) {
    const auto invocation = platform::emulatorInvocation(xSnap, commands, {}, {"/home/spieler/varnok", "/srv/d"}, home);
    EXPECT_EQ(invocation.hiddenFolder, fs::path("/srv/d"));
}

} // namespace
