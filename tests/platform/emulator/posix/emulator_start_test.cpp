// The emulator's start on the host's files: stand-in programs, a stand-in `flatpak` with a real
// installation's export folder, and a Snap folder, in a scratch host with a display socket that
// answers; the game directory as C: and a drive link as D:, as the drive map hands them over.
#include "platform/emulator/emulator_start.h"

#include "support/listening_socket.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using platform::EmulatorKind;
using platform::HostCause;
using Args = std::vector<std::string>;

class EmulatorStartOnTheHost : public ::testing::Test {
protected:
    EmulatorStartOnTheHost() {
        fs::create_directories(game());
        fs::create_directories(links());
    }

    fs::path game() const { return scratch_.path() / "game"; }
    fs::path links() const { return scratch_.path() / "dosdevices"; }
    fs::path bin() const { return scratch_.path() / "bin"; }
    fs::path snap() const { return scratch_.path() / "snap"; }
    fs::path display() const { return scratch_.path() / "X0"; }

    void program(const fs::path& path, const std::string& body = "exit 0\n") const {
        scratch_.write(path.lexically_relative(scratch_.path()), "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }

    // Names a display socket that answers and makes no choice of emulator; tests change the one
    // field they are about.
    platform::EmulatorSettings settings() const {
        platform::EmulatorSettings s;
        s.display.x11 = display().string();
        s.places.searchPath = bin().string();
        s.places.flatpakInstallations = {scratch_.path() / "flatpak"};
        s.places.snapDirectory = snap();
        s.home = scratch_.path();
        return s;
    }

    // C:\MENUE.EXE run from C:\, C: the game directory and D: the link d: when there is one.
    platform::FailureOr<platform::EmulatorStart> start(const platform::EmulatorSettings& s) const {
        platform::EmulatorRun run;
        run.drives.push_back({'C', game()});
        // The link itself is looked at, not its target, so even a link that leads nowhere would be
        // handed over as D:.
        if (fs::is_symlink(links() / "d:")) run.drives.push_back({'D', links() / "d:"});
        run.program = {'C', {"MENUE.EXE"}};
        run.gameDirectory = game();
        run.programFile = game() / "MENUE.EXE";
        return platform::emulatorStart(run, s);
    }

    // Must stay declared before server_: display() reads scratch_ when the socket is made, and on
    // destruction the socket goes before the directory that holds it.
    testing_support::TempDir scratch_;
    testing_support::ListeningSocket server_ = testing_support::ListeningSocket::atPath(display());
};

// A file that cannot be opened reads as an empty string, so a wrong path shows up as a failed
// comparison and not as an error of its own.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The player with only a Flatpak DOSBox Staging, the game's drive D: on a stick outside the home
// reached through a link; the game directory's own DOSBox.Conf.
TEST_F(EmulatorStartOnTheHost, AFlatpakGetsExactlyTheFoldersThroughTheLinksAndTheMountsNameThem) {
    program(bin() / "flatpak");
    program(scratch_.path() / "flatpak" / "exports" / "bin" / "io.github.dosbox-staging",
            "exec flatpak run io.github.dosbox-staging \"$@\"\n");
    const testing_support::TempDir stick;
    fs::create_directory_symlink(stick.path(), links() / "d:");
    // The odd capitals are deliberate input: the file has to be found whatever its case and then
    // named as it is spelled on disk.
    scratch_.write("game/DosBox.Conf", "[cpu]\ncycles=max\n");
    // The expected folders are resolved as well, because the arguments carry real paths and the
    // temporary directory may itself lie behind a link.
    const std::string g = fs::canonical(game()).string();
    const std::string d = fs::canonical(stick.path()).string();

    const auto started = start(settings());
    ASSERT_FALSE(started.failed());
    // Order matters here: what stands before the app's name is for `flatpak run`, what follows is
    // for the emulator. Each drive's folder appears twice, once as a permission and once in its
    // MOUNT, and the two must be the same path. The -c commands run in turn, so the mounts come
    // before C: and the program, and EXIT comes last.
    EXPECT_EQ(started->argv, (Args{(bin() / "flatpak").string(), "run", "--filesystem=" + g, "--filesystem=" + d,
                                   "io.github.dosbox-staging", "--nolocalconf", "--conf", g + "/DosBox.Conf",
                                   "--noautoexec", "-c", "MOUNT C \"" + g + "\"", "-c", "MOUNT D \"" + d + "\"", "-c",
                                   "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));
    EXPECT_EQ(started->emulator.kind, EmulatorKind::staging);
}

// A native emulator mounts the folders it inherits, whatever their paths hold: the folders looked
// at are the folders used, a drive's link swapped afterwards or not; the player's own settings
// file by its path, the game's on top through what it inherits; SDL held to the X display that
// answered.
TEST_F(EmulatorStartOnTheHost, ANativeDosboxMountsTheFoldersItInheritsAndReadsThePlayersFileThenTheGames) {
    // The version in this line decides which settings file is read: 0.74-3 leads to
    // .dosbox/dosbox-0.74-3.conf below the home.
    program(bin() / "dosbox", "echo 'DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.'\n");
    // A colon, a percent sign, an ampersand, blanks and a letter outside ASCII, none of which may
    // reach the mount command, as it names a descriptor and not this path.
    const fs::path ram = scratch_.path() / "Über: 100% & mehr";
    fs::create_directory(ram);
    fs::create_directory_symlink(ram, links() / "d:");
    scratch_.write("game/dosbox.conf", "[cpu]\ncycles=max\n");
    scratch_.write(".dosbox/dosbox-0.74-3.conf", "[sdl]\nfullscreen=false\n");
    const auto started = start(settings());
    ASSERT_FALSE(started.failed());
    const auto& argv = started->argv;
    // Sixteen is the program, two -conf pairs (4), -noautoexec, and five -c pairs (10). The
    // assertion also guards the fixed indices used below.
    ASSERT_EQ(argv.size(), 16u);
    EXPECT_EQ((Args{argv[0], argv[1], argv[2], argv[3]}),
              (Args{(bin() / "dosbox").string(), "-conf", (scratch_.path() / ".dosbox/dosbox-0.74-3.conf").string(),
                    "-conf"}));
    // The two MOUNT commands at 7 and 9 are left out, since their descriptor numbers can differ
    // from run to run; they are checked by prefix below.
    EXPECT_EQ((Args{argv[5], argv[6], argv[10], argv[11], argv[12], argv[13], argv[14], argv[15]}),
              (Args{"-noautoexec", "-c", "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));
    const std::string prefix = "MOUNT C \"/proc/self/fd/";
    ASSERT_TRUE(argv[7].starts_with(prefix)) << argv[7];
    ASSERT_TRUE(argv[9].starts_with("MOUNT D \"/proc/self/fd/")) << argv[9];
    // Cuts the path out of the quotes: MOUNT C " is 9 characters, and the closing quote is the
    // tenth to go. From a command of 25 characters ending in fd/7" that leaves the 15 of
    // /proc/self/fd/7. The path works in the test's own process only while `started` holds the
    // descriptor open.
    const fs::path c = argv[7].substr(9, argv[7].size() - 10);
    const fs::path d = argv[9].substr(9, argv[9].size() - 10);
    EXPECT_EQ(readAll(argv[4]), "[cpu]\ncycles=max\n");

    // D: now points at the scratch directory, while COIN.LAB is written to the folder it pointed
    // at before. Reading "1" through the mount path proves that the old folder is still the one in
    // use; following the link again would find no such file.
    fs::remove(links() / "d:");
    fs::create_directory_symlink(scratch_.path(), links() / "d:");
    scratch_.write("Über: 100% & mehr/COIN.LAB", "1");
    EXPECT_TRUE(fs::equivalent(c, game()));
    EXPECT_EQ(readAll(d / "COIN.LAB"), "1");
    EXPECT_EQ(started->emulator.kind, EmulatorKind::dosbox);
    EXPECT_EQ(started->inheritance.variables(),
              (std::vector<std::pair<std::string, std::string>>{{"SDL_VIDEODRIVER", "x11"}}));
}

TEST_F(EmulatorStartOnTheHost, ASnapReadsTheHomeAndIsRefusedAFolderOutsideIt) {
    program(snap() / "dosbox-x");
    fs::create_directory(scratch_.path() / "ram"); // inside the home
    fs::create_directory_symlink(scratch_.path() / "ram", links() / "d:");
    // A home reached through a link, as /home is a link to /var/home on some systems.
    fs::create_directory_symlink(scratch_.path(), scratch_.path() / "home-link");
    auto s = settings();
    // The drives' real paths do not begin with home-link, so the home has to be resolved before
    // the two are compared, or both folders would be refused.
    s.home = scratch_.path() / "home-link";
    const auto started = start(s);
    ASSERT_FALSE(started.failed());
    const std::string ram = fs::canonical(scratch_.path() / "ram").string();
    // A Snap gets real paths in its mounts, neither descriptors nor --filesystem permissions.
    EXPECT_EQ(started->argv, (Args{(snap() / "dosbox-x").string(), "-fastlaunch", "-nopromptfolder", "-noautoexec",
                                   "-c", "MOUNT C \"" + fs::canonical(game()).string() + "\"", "-c",
                                   "MOUNT D \"" + ram + "\"", "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));

    // A second temporary directory lies beside the scratch home, not in it; only the target of d:
    // changes, so the refusal is due to that folder.
    const testing_support::TempDir outside;
    fs::remove(links() / "d:");
    fs::create_directory_symlink(outside.path(), links() / "d:");
    const auto refused = start(settings());
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(refused.failure().number, platform::FailureNumber::fileNotFound);
    ASSERT_TRUE(refused.failure().cause);
    // Gives null when the cause is of another kind, which is why it is asserted before the fields
    // are read.
    const auto* unread = std::get_if<platform::SnapCannotRead>(&*refused.failure().cause);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->folder, fs::canonical(outside.path()).string());
    EXPECT_EQ(unread->emulatorTitle, "DOSBox-X");
}

TEST_F(EmulatorStartOnTheHost, AChosenEmulatorThatIsNotThereStartsNothingElse) {
    program(bin() / "dosbox", "echo 'DOSBox version 0.74-3'\n");
    // One choice by program name, one by Flatpak app id and one by absolute path. The dosbox
    // written above would be found in each case, so a silent fallback to it would make start()
    // succeed and the test fail.
    for (const std::string choice : {"dosbox-x", "com.dosbox_x.DOSBox-X", "/opt/dosbox-x/dosbox-x"}) {
        SCOPED_TRACE(choice);
        auto s = settings();
        s.choice = choice;
        s.choiceSource = "VARNOK_EMULATOR";
        const auto refused = start(s);
        ASSERT_TRUE(refused.failed());
        EXPECT_EQ(refused.failure().number, platform::FailureNumber::fileNotFound);
        ASSERT_TRUE(refused.failure().cause);
        const auto* missing = std::get_if<platform::ChosenEmulatorMissing>(&*refused.failure().cause);
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->emulator, choice);
        EXPECT_EQ(missing->chosenIn, "VARNOK_EMULATOR");
    }
    // The counterpart: the same dosbox does start once it is the one chosen.
    auto s = settings();
    s.choice = "dosbox";
    const auto started = start(s);
    ASSERT_FALSE(started.failed());
    EXPECT_EQ(started->argv.front(), (bin() / "dosbox").string());
}

// What the emulator lacks names the game program, and no emulator is looked for without any
// display named.
TEST_F(EmulatorStartOnTheHost, WithoutADisplayAnEmulatorOrAnAnswerTheFailureNamesTheProgram) {
    int looks = 0;
    auto s = settings();
    // Finds nothing and counts the calls, which shows whether a search took place at all.
    s.findProgram = [&](std::string_view) {
        ++looks;
        return fs::path{};
    };
    s.display = {};
    const std::string gameProgram = (game() / "MENUE.EXE").string();
    const auto unnamed = start(s);
    ASSERT_TRUE(unnamed.failed());
    ASSERT_TRUE(unnamed.failure().cause);
    ASSERT_TRUE(std::holds_alternative<platform::NoDisplay>(*unnamed.failure().cause));
    EXPECT_EQ(std::get<platform::NoDisplay>(*unnamed.failure().cause).program, gameProgram);
    // The display is checked before the search, so a missing display is reported even though no
    // emulator could be found either.
    EXPECT_EQ(looks, 0);

    s.display.x11 = display().string();
    const auto missing = start(s);
    ASSERT_TRUE(missing.failed());
    ASSERT_TRUE(missing.failure().cause);
    ASSERT_TRUE(std::holds_alternative<platform::EmulatorMissing>(*missing.failure().cause));
    EXPECT_EQ(std::get<platform::EmulatorMissing>(*missing.failure().cause).program, gameProgram);
    EXPECT_GT(looks, 0);

    // `dead` comes from fresh settings, without the counting search, so this dosbox-x is found and
    // only the display is left to fail.
    program(bin() / "dosbox-x");
    testing_support::leaveDeadSocket(scratch_.path() / "X1");
    auto dead = settings();
    dead.display = {(scratch_.path() / "X1").string(), "wayland-1", scratch_.path(), ""};
    const auto unanswered = start(dead);
    ASSERT_TRUE(unanswered.failed());
    EXPECT_EQ(unanswered.failure().number, platform::FailureNumber::fileNotFound);
    ASSERT_TRUE(unanswered.failure().cause);
    const auto* cause = std::get_if<platform::DisplayNotAnswering>(&*unanswered.failure().cause);
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->program, gameProgram);
    // Both displays tried are listed with their variable names, X first.
    EXPECT_EQ(cause->looked, "DISPLAY=" + (scratch_.path() / "X1").string() + ", WAYLAND_DISPLAY=wayland-1");
}

} // namespace
