// The real launcher hands the DOS game to stand-in emulators on PATH, which record their whole
// command line and what the descriptors they inherit lead to: DOSBox Staging, DOSBox-X and DOSBox
// natively, DOSBox Staging as a Flatpak app (a stand-in `flatpak` that answers `info` for its one
// app and the export folder a real installation has); the order when several are there, the
// player's choice through VARNOK_EMULATOR and varnok.conf, and a chosen one that is missing. The
// emulator's window would open on a display socket in the scene.
#include "support/e2e_game.h"
#include "support/listening_socket.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::ExitStatus;
using testing_support::Program;
using testing_support::TempDir;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using Args = std::vector<std::string>;

// A stand-in that records its name and arguments, one a line, in <its path>.args, where each
// /proc/self/fd/N among them leads in <its path>.fds, and SDL_VIDEODRIVER in <its path>.video, and
// ends with status 0; asked for its version as the launcher asks (so that no emulator writes its
// settings for it) it says `version` and adds a line to <its path>.asked.
void writeStandIn(const fs::path& path, const std::string& version = "") {
    testing_support::writeFile(
        path, "#!/bin/sh\n"
              "if [ \"$*\" = '--noprimaryconf --version' ]; then echo asked >> \"$0.asked\"; "
              "echo '" +
                  version +
                  "'; exit 0; fi\n"
                  "printf '%s\\n' \"$0\" \"$@\" > \"$0.args\"\n"
                  "for a in \"$@\"; do case \"$a\" in *'/proc/self/fd/'*)\n"
                  "  n=${a##*/proc/self/fd/}; n=${n%%\\\"*}; readlink \"/proc/$$/fd/$n\" >> \"$0.fds\" ;;\n"
                  "esac; done\n"
                  "printf '%s\\n' \"${SDL_VIDEODRIVER-}\" > \"$0.video\"\n");
    fs::permissions(path, fs::perms::owner_all);
}

// A stand-in `flatpak`: `info` succeeds for `app` only, `run` records as the emulators do.
void writeStandInFlatpak(const fs::path& path, const std::string& app) {
    testing_support::writeFile(path, "#!/bin/sh\n"
                                     "case \"$1\" in\n"
                                     "info) [ \"$2\" = " +
                                         app +
                                         " ] ;;\n"
                                         "run) printf '%s\\n' \"$0\" \"$@\" > \"$0.args\"; pwd -P > \"$0.cwd\" ;;\n"
                                         "*) exit 1 ;;\n"
                                         "esac\n");
    fs::permissions(path, fs::perms::owner_all);
}

// The lines a stand-in recorded in <program><suffix>.
Args recorded(const fs::path& program, const std::string& suffix = ".args") {
    Args lines;
    std::string line;
    for (const char c :
         testing_support::readFile(program.parent_path(), program.filename().string() + suffix).value_or("")) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

// The arguments with every inherited descriptor's number written N: which number a descriptor
// gets is the host's.
Args numbered(Args args) {
    static const std::regex descriptor("/proc/self/fd/[0-9]+");
    for (auto& argument : args) argument = std::regex_replace(argument, descriptor, "/proc/self/fd/N");
    return args;
}

Args concat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class EmulatorChoice : public ::testing::Test {
protected:
    EmulatorChoice() {
        game_.write("menue.exe", "MZ" + std::string(62, '\x01')); // a DOS program
        fs::create_directories(flatpakSystem_.path());
    }

    // The launcher with only `bin` (and the shell's tools) on PATH, a display, no Flatpak
    // installation but the scratch one.
    Program program() const {
        Program p = game_.program();
        p.environment.push_back({"PATH", bin_.path().string() + ":/usr/bin:/bin"});
        p.environment.push_back({"DISPLAY", (display_.path() / "X0").string()});
        p.environment.push_back({"FLATPAK_SYSTEM_DIR", flatpakSystem_.path().string()});
        p.environment.push_back({"FLATPAK_USER_DIR", (flatpakSystem_.path() / "user").string()});
        p.environment.push_back({"VARNOK_EMULATOR", std::nullopt});
        return p;
    }

    // Enter on the title screen; the stand-in's status 0 ends the launcher's process.
    std::string startGame(const Program& p, ExitStatus end = ExitStatus::exited(0)) const {
        TerminalSession session(p);
        EXPECT_TRUE(session.waitForText("Enter --> Spiel starten"));
        session.sendKeys("\r");
        if (end == ExitStatus::exited(0)) {
            EXPECT_EQ(session.waitForExit(), end) << session.screen().dump();
        } else {
            // The graphics proof of a DOS game fails without the emulator's window.
            EXPECT_TRUE(session.waitForText("Grafikmodus 13h konnte nicht gestartet werden!"))
                << session.screen().dump();
            EXPECT_TRUE(testing_support::pressUntilExit(session, " "));
            EXPECT_EQ(session.waitForExit(), end);
        }
        return session.received();
    }

    // The commands after the options, for a game in its root with C: only, mounted by the
    // descriptor the native emulator inherits.
    static Args commands() {
        return {"-c", "MOUNT C \"/proc/self/fd/N\"", "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"};
    }
    std::string game() const { return fs::canonical(game_.directory()).string(); }

    E2eGame game_{thisBuild()};
    TempDir bin_;
    TempDir flatpakSystem_;
    TempDir display_;
    testing_support::ListeningSocket server_ = testing_support::ListeningSocket::atPath(display_.path() / "X0");
};

// The player of a Flatpak-only desktop: DOSBox Staging from Flathub, the temp drive on a stick
// outside the home, reached through a link; the sandbox gets both folders as the links resolve.
TEST_F(EmulatorChoice, AFlatpakStagingGetsTheGameAndTheStickThroughTheirLinks) {
    writeStandInFlatpak(bin_.path() / "flatpak", "io.github.dosbox-staging");
    testing_support::writeFile(flatpakSystem_.path() / "exports" / "bin" / "io.github.dosbox-staging",
                               "#!/bin/sh\nexec flatpak run io.github.dosbox-staging \"$@\"\n");
    fs::permissions(flatpakSystem_.path() / "exports" / "bin" / "io.github.dosbox-staging", fs::perms::owner_all);
    const TempDir media;
    fs::create_directories(media.path() / "STICK");
    fs::create_directory_symlink(media.path() / "STICK", media.path() / "stick-link");
    game_.mapDrive('d', media.path() / "stick-link");
    const std::string g = fs::canonical(game_.directory()).string();
    const std::string d = fs::canonical(media.path() / "STICK").string();

    const std::string said = startGame(program());
    EXPECT_EQ(recorded(bin_.path() / "flatpak"),
              (Args{(bin_.path() / "flatpak").string(), "run", "--filesystem=" + g, "--filesystem=" + d,
                    "io.github.dosbox-staging", "--nolocalconf", "--noautoexec", "-c", "MOUNT C \"" + g + "\"", "-c",
                    "MOUNT D \"" + d + "\"", "-c", "C:", "-c", "C:\\MENUE.EXE", "-c", "EXIT"}));
    EXPECT_NE(said.find("the game runs in DOSBox Staging's window (Flatpak); its messages go to"), std::string::npos)
        << said;
}

// The same player starting Varnok anywhere, the whole game on the stick behind the game link:
// the sandbox gets the stick's game folder, and the emulator starts in it.
TEST_F(EmulatorChoice, AFlatpakStagingRunsTheGameOnAStickBehindTheGameLink) {
    writeStandInFlatpak(bin_.path() / "flatpak", "io.github.dosbox-staging");
    testing_support::writeFile(flatpakSystem_.path() / "exports" / "bin" / "io.github.dosbox-staging",
                               "#!/bin/sh\nexec flatpak run io.github.dosbox-staging \"$@\"\n");
    fs::permissions(flatpakSystem_.path() / "exports" / "bin" / "io.github.dosbox-staging", fs::perms::owner_all);
    const TempDir media, elsewhere;
    fs::create_directories(media.path() / "STICK");
    fs::copy(game_.directory(), media.path() / "STICK" / "VARNOK", fs::copy_options::recursive);
    fs::create_directory_symlink(media.path() / "STICK", media.path() / "stick-link");
    fs::create_directory_symlink(media.path() / "stick-link" / "VARNOK", game_.configHome() / "varnok" / "game");
    const std::string g = fs::canonical(media.path() / "STICK" / "VARNOK").string();

    Program anywhere = program();
    anywhere.workingDirectory = elsewhere.path();
    startGame(anywhere);
    EXPECT_EQ(recorded(bin_.path() / "flatpak"),
              (Args{(bin_.path() / "flatpak").string(), "run", "--filesystem=" + g, "io.github.dosbox-staging",
                    "--nolocalconf", "--noautoexec", "-c", "MOUNT C \"" + g + "\"", "-c", "C:", "-c", "C:\\MENUE.EXE",
                    "-c", "EXIT"}));
    EXPECT_EQ(testing_support::readFile(bin_.path(), "flatpak.cwd"), g + "\n");
}

// Nothing is looked for on the title screen; at Enter a lone `dosbox` is asked once what it is.
// Without settings files of the player's or the game's it is given one that holds nothing, so
// that it reads none of its working directory; its window is held to the X display that answers.
TEST_F(EmulatorChoice, TheSearchWaitsForTheGameAndAsksADosboxOnce) {
    writeStandIn(bin_.path() / "dosbox", "DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.");
    TerminalSession session(program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    EXPECT_FALSE(fs::exists(bin_.path() / "dosbox.asked"));
    session.sendKeys("\r");
    EXPECT_EQ(session.waitForExit(), ExitStatus::exited(0)) << session.screen().dump();
    EXPECT_EQ(testing_support::readFile(bin_.path(), "dosbox.asked"), "asked\n");
    EXPECT_EQ(numbered(recorded(bin_.path() / "dosbox")),
              concat({(bin_.path() / "dosbox").string(), "-conf", "/proc/self/fd/N", "-noautoexec"}, commands()));
    EXPECT_EQ(recorded(bin_.path() / "dosbox", ".fds"), (Args{"/dev/null", game()}));
    EXPECT_EQ(recorded(bin_.path() / "dosbox", ".video"), Args{"x11"});
}

// The player's own settings file of DOSBox Staging by its path, the game's on top through the
// descriptor the emulator inherits.
TEST_F(EmulatorChoice, DosboxStagingComesFirstAndGetsThePlayersConfThenTheGames) {
    writeStandIn(bin_.path() / "dosbox", "DOSBox version 0.74-3");
    writeStandIn(bin_.path() / "dosbox-x");
    writeStandIn(bin_.path() / "dosbox-staging");
    game_.write("DOSBOX.CONF", "[cpu]\ncycles=max\n");
    const fs::path players = game_.configHome() / "dosbox" / "dosbox-staging.conf";
    testing_support::writeFile(players, "[sdl]\nfullscreen=false\n");
    startGame(program());
    EXPECT_EQ(numbered(recorded(bin_.path() / "dosbox-staging")),
              concat({(bin_.path() / "dosbox-staging").string(), "--noprimaryconf", "--nolocalconf", "--conf",
                      players.string(), "--conf", "/proc/self/fd/N", "--noautoexec"},
                     commands()));
    EXPECT_EQ(recorded(bin_.path() / "dosbox-staging", ".fds"),
              (Args{fs::canonical(game_.directory() / "DOSBOX.CONF").string(), game()}));
    EXPECT_FALSE(fs::exists(bin_.path() / "dosbox.args"));
    EXPECT_FALSE(fs::exists(bin_.path() / "dosbox-x.args"));
}

TEST_F(EmulatorChoice, VarnokEmulatorBeforeVarnokConfBeforeTheOrder) {
    writeStandIn(bin_.path() / "dosbox", "DOSBox version 0.74-3");
    writeStandIn(bin_.path() / "dosbox-x");
    writeStandIn(bin_.path() / "dosbox-staging");
    testing_support::writeFile(game_.configHome() / "varnok" / "varnok.conf",
                               "# my emulator\nemulator = dosbox-x\nwindow = big\n");

    const std::string said = startGame(program());
    EXPECT_EQ(numbered(recorded(bin_.path() / "dosbox-x")), concat({(bin_.path() / "dosbox-x").string(), "-fastlaunch",
                                                                    "-nopromptfolder", "-defaultconf", "-noautoexec"},
                                                                   commands()));
    EXPECT_NE(said.find("the setting \"window\" is unknown"), std::string::npos) << said;

    Program chosen = program();
    chosen.environment.push_back({"VARNOK_EMULATOR", (bin_.path() / "dosbox").string()});
    startGame(chosen);
    EXPECT_EQ(numbered(recorded(bin_.path() / "dosbox")),
              concat({(bin_.path() / "dosbox").string(), "-conf", "/proc/self/fd/N", "-noautoexec"}, commands()));
}

TEST_F(EmulatorChoice, AChosenEmulatorThatIsMissingStartsNoOtherAndIsNamed) {
    writeStandIn(bin_.path() / "dosbox", "DOSBox version 0.74-3");
    Program chosen = program();
    chosen.environment.push_back({"VARNOK_EMULATOR", "com.dosbox_x.DOSBox-X"});
    const std::string said = startGame(chosen, ExitStatus::exited(2));
    EXPECT_FALSE(fs::exists(bin_.path() / "dosbox.args"));
    EXPECT_NE(said.find("the emulator com.dosbox_x.DOSBox-X, chosen in VARNOK_EMULATOR, is not installed"),
              std::string::npos)
        << said;
}

} // namespace
