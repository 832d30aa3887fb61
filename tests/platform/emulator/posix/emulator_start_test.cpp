// The emulator's start on the host's files: stand-in programs, a stand-in `flatpak` with a real
// installation's export folder, and a Snap folder, in a scratch host; the game directory as C:
// and a drive link as D:, as the drive map hands them over.
#include "platform/emulator/emulator_start.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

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

    void program(const fs::path& path, const std::string& body = "exit 0\n") const {
        scratch_.write(path.lexically_relative(scratch_.path()), "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }

    platform::EmulatorSettings settings() const {
        platform::EmulatorSettings s;
        s.display = true;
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
        if (fs::is_symlink(links() / "d:")) run.drives.push_back({'D', links() / "d:"});
        run.program = {'C', {"MENUE.EXE"}};
        run.gameDirectory = game();
        run.programFile = game() / "MENUE.EXE";
        return platform::emulatorStart(run, s);
    }

    testing_support::TempDir scratch_;
};

// The player with only a Flatpak DOSBox Staging, the game's drive D: on a stick outside the home
// reached through a link; the game directory's own DOSBox.Conf.
TEST_F(EmulatorStartOnTheHost, AFlatpakGetsExactlyTheFoldersThroughTheLinksAndTheMountsNameThem) {
    program(bin() / "flatpak");
    program(scratch_.path() / "flatpak" / "exports" / "bin" / "io.github.dosbox-staging",
            "exec flatpak run io.github.dosbox-staging \"$@\"\n");
    const testing_support::TempDir stick;
    fs::create_directory_symlink(stick.path(), links() / "d:");
    scratch_.write("game/DosBox.Conf", "[cpu]\ncycles=max\n");
    const std::string g = fs::canonical(game()).string();
    const std::string d = fs::canonical(stick.path()).string();

    const auto started = start(settings());
    ASSERT_FALSE(started.failed());
    EXPECT_EQ(started->argv, (Args{(bin() / "flatpak").string(), "run", "--filesystem=" + g, "--filesystem=" + d,
                                   "io.github.dosbox-staging", "--nolocalconf", "--conf", g + "/DosBox.Conf",
                                   "--noautoexec", "-c", "MOUNT C \"" + g + "\"", "-c", "MOUNT D \"" + d + "\"", "-c",
                                   "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));
    EXPECT_EQ(started->emulator.kind, EmulatorKind::staging);
}

TEST_F(EmulatorStartOnTheHost, ANativeDosboxGetsTheGamesConfAfterThePlayersAndTheLinkAsItIs) {
    program(bin() / "dosbox", "echo 'DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.'\n");
    fs::create_directory(scratch_.path() / "ram");
    fs::create_directory_symlink(scratch_.path() / "ram", links() / "d:");
    scratch_.write("game/dosbox.conf", "");
    const auto started = start(settings());
    ASSERT_FALSE(started.failed());
    EXPECT_EQ(started->argv,
              (Args{(bin() / "dosbox").string(), "-userconf", "-conf", (game() / "dosbox.conf").string(), "-noautoexec",
                    "-c", "MOUNT C \"" + game().string() + "\"", "-c", "MOUNT D \"" + (links() / "d:").string() + "\"",
                    "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));
    EXPECT_EQ(started->emulator.kind, EmulatorKind::dosbox);
}

TEST_F(EmulatorStartOnTheHost, ASnapReadsTheHomeAndIsRefusedAFolderOutsideIt) {
    program(snap() / "dosbox-x");
    fs::create_directory(scratch_.path() / "ram"); // inside the home
    fs::create_directory_symlink(scratch_.path() / "ram", links() / "d:");
    // A home reached through a link, as /home is a link to /var/home on some systems.
    fs::create_directory_symlink(scratch_.path(), scratch_.path() / "home-link");
    auto s = settings();
    s.home = scratch_.path() / "home-link";
    const auto started = start(s);
    ASSERT_FALSE(started.failed());
    const std::string ram = fs::canonical(scratch_.path() / "ram").string();
    EXPECT_EQ(started->argv, (Args{(snap() / "dosbox-x").string(), "-fastlaunch", "-nopromptfolder", "-noautoexec",
                                   "-c", "MOUNT C \"" + fs::canonical(game()).string() + "\"", "-c",
                                   "MOUNT D \"" + ram + "\"", "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));

    const testing_support::TempDir outside;
    fs::remove(links() / "d:");
    fs::create_directory_symlink(outside.path(), links() / "d:");
    const auto refused = start(settings());
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(refused.failure().number, platform::FailureNumber::fileNotFound);
    ASSERT_TRUE(refused.failure().cause);
    const auto* unread = std::get_if<platform::SnapCannotRead>(&*refused.failure().cause);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->folder, fs::canonical(outside.path()).string());
    EXPECT_EQ(unread->emulatorTitle, "DOSBox-X");
}

TEST_F(EmulatorStartOnTheHost, AChosenEmulatorThatIsNotThereStartsNothingElse) {
    program(bin() / "dosbox", "echo 'DOSBox version 0.74-3'\n");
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
    auto s = settings();
    s.choice = "dosbox";
    const auto started = start(s);
    ASSERT_FALSE(started.failed());
    EXPECT_EQ(started->argv.front(), (bin() / "dosbox").string());
}

// What the emulator lacks names the game program, and no emulator is looked for without a window
// to open.
TEST_F(EmulatorStartOnTheHost, WithoutAWindowOrAnEmulatorTheFailureNamesTheProgram) {
    int looks = 0;
    auto s = settings();
    s.findProgram = [&](std::string_view) {
        ++looks;
        return fs::path{};
    };
    for (const bool display : {false, true}) {
        s.display = display;
        const auto refused = start(s);
        ASSERT_TRUE(refused.failed());
        ASSERT_TRUE(refused.failure().cause);
        const HostCause& cause = *refused.failure().cause;
        const std::string program = (game() / "MENUE.EXE").string();
        if (display) {
            ASSERT_TRUE(std::holds_alternative<platform::EmulatorMissing>(cause));
            EXPECT_EQ(std::get<platform::EmulatorMissing>(cause).program, program);
        } else {
            ASSERT_TRUE(std::holds_alternative<platform::NoDisplay>(cause));
            EXPECT_EQ(std::get<platform::NoDisplay>(cause).program, program);
        }
        if (!display) {
            EXPECT_EQ(looks, 0);
        }
    }
    EXPECT_GT(looks, 0);
}

} // namespace
