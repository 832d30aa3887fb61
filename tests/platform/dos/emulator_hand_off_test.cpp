// The hand-off to the emulator found on the host: stand-in programs, a stand-in `flatpak` with
// a real installation's export folder, and a Snap folder, in a scratch host. The command given
// to exec is recorded and refused, so the launcher stays whole and the test can look at it.
#include "dos_fixture.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::writeFile;
using platform::HostCause;
using Args = std::vector<std::string>;

class EmulatorHandOff : public dostest::GameDirectoryTest {
protected:
    // The file begins with the MZ signature of a DOS executable and is 64 bytes long (2 + 62). The
    // rest is filler, which is enough because the program is never really run.
    EmulatorHandOff() { writeFile(game() / "MENUE.EXE", "MZ" + std::string(62, '\x01')); }

    fs::path bin() const { return scratch_.path() / "bin"; }
    fs::path snap() const { return scratch_.path() / "snap"; }

    // Writes a shell script that can be executed, making its parent folders first. The chmod comes
    // after the write because the file has to exist by then; without the execute bit it would not
    // count as a program.
    void program(const fs::path& path, const std::string& body = "exit 0\n") const {
        fs::create_directories(path.parent_path());
        writeFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }

    platform::DosConfig recording() {
        auto c = config();
        c.hasDisplay = [] { return true; };
        c.emulatorPlaces.searchPath = bin().string();
        c.emulatorPlaces.flatpakInstallations = {scratch_.path() / "flatpak"};
        c.emulatorPlaces.snapDirectory = snap();
        c.home = scratch_.path();
        c.announceEmulator = [this](const platform::Emulator& e, const fs::path&,
                                    const std::optional<platform::host::HostError>&) {
            announced_ = std::string(platform::emulatorTitle(e.kind));
        };
        c.exec = [this](const char*, char* const a[]) {
            for (int i = 0; a[i] != nullptr; ++i) argv_.emplace_back(a[i]);
            return platform::host::HostError(platform::host::HostCondition::notFound);
        };
        return c;
    }

    // The failure and cause of the hand-off of menue.exe with `c`.
    std::pair<int, std::optional<HostCause>> handOff(const platform::DosConfig& c) {
        dos_ = std::make_unique<platform::Dos>(c);
        // Opened before the program is started, so that isOpen(1) can show afterwards whether the
        // hand-off left the launcher's files alone.
        dos().openFile("Data.lab", platform::OpenMode::output, 1);
        try {
            dos().runProgram("menue.exe");
        } catch (const platform::Failure& failure) {
            return {static_cast<int>(failure.number), failure.cause};
        }
        // Reached only when runProgram returns without a failure; number 0 then stands for that.
        return {0, std::nullopt};
    }

    Args argv_;
    std::string announced_;
};

// The player of the issue: only a Flatpak DOSBox Staging, the game's drive D: on a stick
// outside the home reached through a link; the game directory's own DOSBox.Conf.
TEST_F(EmulatorHandOff, AFlatpakGetsExactlyTheFoldersThroughTheLinksAndTheMountsNameThem) {
    program(bin() / "flatpak");
    program(scratch_.path() / "flatpak" / "exports" / "bin" / "io.github.dosbox-staging",
            "exec flatpak run io.github.dosbox-staging \"$@\"\n");
    const testing_support::TempDir stick;
    // The link named d: is what makes drive D:, and its target lies outside the scratch home.
    fs::create_directory_symlink(stick.path(), links() / "d:");
    // The spelling in mixed case matters: the expected command line repeats it exactly, so the
    // file must be found whatever its case and passed on under its real name.
    writeFile(game() / "DosBox.Conf", "[cpu]\ncycles=max\n");
    // The expected paths are resolved as well, since the temporary folder may itself lie behind a
    // link.
    const std::string g = fs::canonical(game()).string();
    const std::string d = fs::canonical(stick.path()).string();

    EXPECT_EQ(handOff(recording()).first, 53); // exec refused: everything taken back
    // Order counts here: what stands before the app id is read by flatpak run, what follows it
    // goes to the emulator.
    EXPECT_EQ(argv_, (Args{(bin() / "flatpak").string(), "run", "--filesystem=" + g, "--filesystem=" + d,
                           "io.github.dosbox-staging", "--nolocalconf", "--conf", g + "/DosBox.Conf",
                           "--noautoexec", "-c", "MOUNT C \"" + g + "\"", "-c", "MOUNT D \"" + d + "\"", "-c",
                           "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));
    EXPECT_EQ(announced_, "DOSBox Staging");
}

TEST_F(EmulatorHandOff, ANativeDosboxGetsTheGamesConfAfterThePlayersAndTheLinkAsItIs) {
    program(bin() / "dosbox", "echo 'DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.'\n");
    fs::create_directory(scratch_.path() / "ram");
    // A native emulator is in no sandbox, so the MOUNT below names the link itself and not the
    // folder behind it.
    fs::create_directory_symlink(scratch_.path() / "ram", links() / "d:");
    writeFile(game() / "dosbox.conf", "");
    EXPECT_EQ(handOff(recording()).first, 53);
    EXPECT_EQ(argv_, (Args{(bin() / "dosbox").string(), "-userconf", "-conf", (game() / "dosbox.conf").string(),
                           "-noautoexec", "-c", "MOUNT C \"" + game().string() + "\"", "-c",
                           "MOUNT D \"" + (links() / "d:").string() + "\"", "-c", "C:", "-c", "C:\\MENUE.EXE",
                           "-c", "EXIT"}));
    EXPECT_EQ(announced_, "DOSBox");
}

TEST_F(EmulatorHandOff, ASnapReadsTheHomeAndRefusesAFolderOutsideWith53BeforeAnythingIsGivenUp) {
    program(snap() / "dosbox-x");
    fs::create_directory(scratch_.path() / "ram"); // inside the home
    fs::create_directory_symlink(scratch_.path() / "ram", links() / "d:");
    // A home reached through a link, as /home is a link to /var/home on some systems.
    fs::create_directory_symlink(scratch_.path(), scratch_.path() / "home-link");
    auto c = recording();
    c.home = scratch_.path() / "home-link";
    EXPECT_EQ(handOff(c).first, 53);
    const std::string ram = fs::canonical(scratch_.path() / "ram").string();
    EXPECT_EQ(argv_, (Args{(snap() / "dosbox-x").string(), "-fastlaunch", "-nopromptfolder", "-noautoexec", "-c",
                           "MOUNT C \"" + fs::canonical(game()).string() + "\"", "-c", "MOUNT D \"" + ram + "\"",
                           "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));

    argv_.clear();
    const testing_support::TempDir outside;
    fs::remove(links() / "d:");
    fs::create_directory_symlink(outside.path(), links() / "d:");
    const auto [failure, cause] = handOff(recording());
    EXPECT_EQ(failure, 53);
    ASSERT_TRUE(cause);
    const auto* unread = std::get_if<platform::SnapCannotRead>(&*cause);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->folder, fs::canonical(outside.path()).string());
    EXPECT_EQ(unread->emulatorTitle, "DOSBox-X");
    EXPECT_TRUE(argv_.empty());
    EXPECT_TRUE(dos().isOpen(1)); // nothing given up
}

TEST_F(EmulatorHandOff, AChosenEmulatorThatIsNotThereStartsNothingElse) {
    program(bin() / "dosbox", "echo 'DOSBox version 0.74-3'\n");
    for (const std::string choice : {"dosbox-x", "com.dosbox_x.DOSBox-X", "/opt/dosbox-x/dosbox-x"}) {
        SCOPED_TRACE(choice);
        auto c = recording();
        c.emulatorChoice = choice;
        c.emulatorChoiceSource = "VARNOK_EMULATOR";
        const auto [failure, cause] = handOff(c);
        EXPECT_EQ(failure, 53);
        ASSERT_TRUE(cause);
        const auto* missing = std::get_if<platform::ChosenEmulatorMissing>(&*cause);
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->emulator, choice);
        EXPECT_EQ(missing->chosenIn, "VARNOK_EMULATOR");
        EXPECT_TRUE(argv_.empty());
        EXPECT_TRUE(dos().isOpen(1));
    }
    auto c = recording();
    c.emulatorChoice = "dosbox";
    EXPECT_EQ(handOff(c).first, 53);
    ASSERT_FALSE(argv_.empty());
    EXPECT_EQ(argv_.front(), (bin() / "dosbox").string());
}

} // namespace
