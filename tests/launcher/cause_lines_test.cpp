// The cause lines: every line pinned by a row of one table, from the end and the facts of the
// file system as given; the facts themselves found on real folders; the ends that say nothing.
#include "launcher/cause_lines.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using launcher::CauseFacts;
using launcher::LauncherEnd;
using platform::HostCause;
using platform::host::HostError;
using C = platform::host::HostCondition;

// Leaving the cause out stands for a failure the host had no say in. The place of the failure is
// not a parameter: the test of the sound setting sets it on the finished end.
LauncherEnd endWith(int status, int number, std::optional<HostCause> cause = std::nullopt) {
    return {status, platform::FailureNumber{number}, std::move(cause)};
}

// An empty path means that no file is named. A missing error means that the host gave no reason,
// and the line then rests on the DOS number: 61 is told as a full disk, while 53 is given as the
// DOS error with its German text.
platform::HostRefusal refused(std::string path, std::optional<HostError> error) { return {std::move(path), error}; }

// The defaults must count the Data folder as present: the row with number 76 and no file expects
// the plain DOS error with these facts, not the line about a missing Data folder.
const CauseFacts elsewhere{};               // a file on a temp drive
const CauseFacts inTheGame{true, {}, true}; // a file of the game directory
// A missing folder takes the place of the host's reason. The row using this has the condition
// notFound, which reads "No such file or directory" with other facts but names the Levels folder
// here.
const CauseFacts folderMissing{true, "/games/varnok/Levels", true};
// Goes with a refusal that names no file. The same end, number 76 with an empty path, gives the
// bare DOS error under the default facts and the hint about the Data folder under these.
const CauseFacts noDataFolder{false, {}, false};

// The facts are handed in, not looked up, so the paths in the rows need not exist on the machine
// that runs the test. A line is built from the file or thing concerned, then the reason, then the
// remedy if the player has one.
TEST(CauseLine, EachCauseGivesItsLine) {
    // End and facts together choose the line. A quota error with number 61 advises another temp
    // drive when the file lies elsewhere, but free space on the game directory's disk when it lies
    // in the game, because changing the temp drive would not move that file.
    struct Case {
        LauncherEnd end;
        CauseFacts facts;
        const char* line;
    };
    // The kind of cause weighs more than the failure number: 53 alone leads to lines about a
    // missing file, the emulator, the display and more. Names are also taken apart for the advice.
    // The chosen emulator /opt/x/dosbox-x is matched by the last part of its path to the package
    // offered, and drive E: becomes the lower-case link name e: in the suggested command.
    const Case cases[] = {
        // A file on a temp drive: the host's reason, and the fix there.
        {endWith(2, 70, refused("/mnt/ro/MUENZE1.LAB", C::readOnlyFileSystem)), elsewhere,
         "varnok: /mnt/ro/MUENZE1.LAB: Read-only file system. Make the medium writable, or choose another temp "
         "drive in the setup menu (Esc on the title screen)."},
        {endWith(2, 70, refused("/mnt/d/PFAD.LAB", C::accessDenied)), elsewhere,
         "varnok: /mnt/d/PFAD.LAB: Permission denied. Give your user the right to write there (chmod u+w), or "
         "choose another temp drive in the setup menu (Esc on the title screen)."},
        {endWith(2, 67, refused("/mnt/d/MUENZE1.LAB", C::diskFull)), elsewhere,
         "varnok: /mnt/d/MUENZE1.LAB: No space left on device. Free some space there, or choose another temp "
         "drive in the setup menu (Esc on the title screen)."},
        {endWith(2, 61, refused("/home/p/DATA.LAB", C::quotaExceeded)), elsewhere,
         "varnok: /home/p/DATA.LAB: Disk quota exceeded. Free some space there, or choose another temp drive "
         "in the setup menu (Esc on the title screen)."},
        // A short write tells a full disk without the host's reason.
        {endWith(2, 61, refused("/mnt/d/DATA.LAB", std::nullopt)), elsewhere,
         "varnok: /mnt/d/DATA.LAB: No space left on device. Free some space there, or choose another temp drive "
         "in the setup menu (Esc on the title screen)."},
        {endWith(2, 53, refused("/mnt/d/MUENZE1.LAB", C::notFound)), elsewhere,
         "varnok: /mnt/d/MUENZE1.LAB: No such file or directory. Copy the game's files again, complete."},
        {endWith(2, 53, refused("/mnt/d/MENUE.EXE", C::notExecutable)), elsewhere,
         "varnok: /mnt/d/MENUE.EXE: Exec format error. Copy the game's files again, complete."},
        {endWith(2, 53, refused("/mnt/d/MUENZE1.LAB", std::nullopt)), elsewhere,
         "varnok: /mnt/d/MUENZE1.LAB: DOS error 53, \"Datei nicht gefunden\". Copy the game's files again, "
         "complete."},
        {endWith(3, 57, refused("/mnt/d/MUENZE1.LAB", C::ioError)), elsewhere,
         "varnok: /mnt/d/MUENZE1.LAB: Input/output error."}, // no fix the player could make
        // No file named: the DOS failure, or the game directory without its Data folder.
        {endWith(2, 53, refused({}, std::nullopt)), elsewhere,
         "varnok: DOS error 53, \"Datei nicht gefunden\". Copy the game's files again, complete."},
        {endWith(2, 76, refused({}, std::nullopt)), noDataFolder,
         "varnok: the game directory /games/varnok has no Data folder, where the game keeps its settings. Copy "
         "the game's files again, complete."},
        {endWith(2, 76, refused({}, std::nullopt)), elsewhere,
         "varnok: DOS error 76, \"Pfad nicht gefunden\". Copy the game's files again, complete."},
        // A file of the game directory, which no other temp drive can help.
        {endWith(3, 75, refused("/games/varnok/Data/data.lab", C::accessDenied)), inTheGame,
         "varnok: /games/varnok/Data/data.lab: Permission denied. Give your user the right to write the file "
         "and its folder (chmod u+w '/games/varnok/Data/data.lab' '/games/varnok/Data')."},
        {endWith(2, 70, refused("/games/varnok/Data/Sound.lab", C::readOnlyFileSystem)), inTheGame,
         "varnok: /games/varnok/Data/Sound.lab: Read-only file system. The game directory is on a read-only "
         "medium: copy the whole game to a folder you can write, and start Varnok there."},
        {endWith(2, 61, refused("/games/varnok/Data/data.lab", std::nullopt)), inTheGame,
         "varnok: /games/varnok/Data/data.lab: No space left on device. Free some space on the disk of the game "
         "directory."},
        {endWith(2, 61, refused("/games/varnok/Data/data.lab", C::quotaExceeded)), inTheGame,
         "varnok: /games/varnok/Data/data.lab: Disk quota exceeded. Free some space on the disk of the game "
         "directory."},
        {endWith(3, 57, refused("/games/varnok/Data/data.lab", C::ioError)), inTheGame,
         "varnok: /games/varnok/Data/data.lab: Input/output error. Copy the game's files again, complete."},
        {endWith(2, 53, refused("/games/varnok/Data/data.lab", std::nullopt)), inTheGame,
         "varnok: /games/varnok/Data/data.lab: DOS error 53, \"Datei nicht gefunden\". Copy the game's files "
         "again, complete."},
        {endWith(2, 76, refused("/games/varnok/Levels/x.lab", C::notFound)), folderMissing,
         "varnok: /games/varnok/Levels/x.lab: the folder /games/varnok/Levels is missing in the game directory. "
         "Copy the game's files again, complete."},
        // The drives.
        {endWith(2, 71, platform::DriveNotReady{'D', "/media/stick"}), elsewhere,
         "varnok: drive D: is not ready: its link leads to /media/stick, which is not there. Mount the medium, "
         "or choose another temp drive in the setup menu (Esc on the title screen)."},
        {endWith(3, 68, platform::DriveMissing{'E', "/home/p/.config/varnok/dosdevices"}), elsewhere,
         "varnok: there is no drive E:. Link it to a folder (ln -s FOLDER /home/p/.config/varnok/dosdevices/e:), "
         "or choose another temp drive in the setup menu (Esc on the title screen)."},
        // The game program.
        {endWith(2, 53, platform::ProgramMissing{"/games/varnok/MENUE.EXE"}), elsewhere,
         "varnok: menue.exe, the game program, is not in the game directory (/games/varnok). Copy the whole game "
         "there."},
        {endWith(2, 70, platform::UntrustedProgram{"/games/varnok/MENUE.EXE", "mallory"}), elsewhere,
         "varnok: /games/varnok/MENUE.EXE is not run: it belongs to mallory, or others than its owner may change "
         "it, and Varnok runs a game program only when it belongs to you or root and nobody else may write it. "
         "Put the game's own menue.exe there, owned by you or root, and take the others' write permission away "
         "(chmod go-w /games/varnok/MENUE.EXE)."},
        // The emulator.
        {endWith(2, 53, platform::EmulatorMissing{"/games/varnok/MENUE.EXE"}), elsewhere,
         "varnok: /games/varnok/MENUE.EXE is a DOS program, and DOSBox is needed to run it (DOSBox Staging, "
         "DOSBox-X or DOSBox). Install Debian's package dosbox (sudo apt install dosbox), or DOSBox Staging from "
         "Flathub (flatpak install flathub io.github.dosbox-staging)."},
        {endWith(2, 53,
                 platform::ChosenEmulatorMissing{"io.github.dosbox-staging", "/home/p/.config/varnok/varnok.conf"}),
         elsewhere,
         "varnok: the emulator io.github.dosbox-staging, chosen in /home/p/.config/varnok/varnok.conf, is not "
         "installed; no other is started in its place. Install it: flatpak install flathub "
         "io.github.dosbox-staging, or sudo snap install dosbox-staging. Or choose another one there."},
        {endWith(2, 53, platform::ChosenEmulatorMissing{"/opt/x/dosbox-x", "VARNOK_EMULATOR"}), elsewhere,
         "varnok: the emulator /opt/x/dosbox-x, chosen in VARNOK_EMULATOR, is not installed; no other is started "
         "in its place. Install it: flatpak install flathub com.dosbox_x.DOSBox-X, or sudo snap install dosbox-x. "
         "Or choose another one there."},
        {endWith(2, 53, platform::ChosenEmulatorMissing{"dosbox", "VARNOK_EMULATOR"}), elsewhere,
         "varnok: the emulator dosbox, chosen in VARNOK_EMULATOR, is not installed; no other is started in its "
         "place. Install it: sudo apt install dosbox, or flatpak install flathub com.dosbox.DOSBox. Or choose "
         "another one there."},
        {endWith(2, 53, platform::EmulatorUnfit{"/games/x\"y/MENUE.EXE"}), elsewhere,
         "varnok: DOSBox cannot be given the drives and names of /games/x\"y/MENUE.EXE safely. Keep the game and "
         "the drives' folders at paths of at most 200 characters without double quotes, and DOS names of at most "
         "8 + 3 letters or digits."},
        {endWith(2, 53, platform::SnapCannotRead{"DOSBox-X", "/srv/ram"}), elsewhere,
         "varnok: DOSBox-X, installed as a Snap, cannot read /srv/ram: a Snap sees only your home folder (without "
         "its hidden folders), /media and /mnt. Move the folder there, or install DOSBox-X as a Flatpak or from "
         "your distribution."},
        {endWith(2, 53, platform::FlatpakCannotShare{"DOSBox Staging", "/usr/games/varnok"}), elsewhere,
         "varnok: DOSBox Staging, installed as a Flatpak, cannot be given the folder /usr/games/varnok: Flatpak "
         "keeps it for itself (the root, /usr, /etc and the like) or reads a colon or backslash in it otherwise. "
         "Move the folder, for example into your home folder or under /media."},
        {endWith(2, 53, platform::NoDisplay{"/games/varnok/MENUE.EXE"}), elsewhere,
         "varnok: DOSBox needs a graphical session for the game's window, and neither DISPLAY nor WAYLAND_DISPLAY "
         "is set. Start Varnok in a terminal on the desktop."},
        {endWith(2, 53, platform::DisplayNotAnswering{"/games/varnok/MENUE.EXE", "DISPLAY=localhost:10\x1b[2J"}),
         elsewhere,
         "varnok: DOSBox cannot open the game's window: no display that it can use answers "
         "(DISPLAY=localhost:10\\x1B[2J). Start Varnok in a terminal on the desktop, or start that display again."},
        // The terminal, a link of another user's.
        {endWith(2, 5, platform::FewColours{"xterm"}), elsewhere,
         "varnok: the terminal shows fewer than 256 colours (TERM=xterm). Set COLORTERM=truecolor if it shows true "
         "colour, or use a 256-colour terminal (TERM=xterm-256color)."},
        {endWith(2, 75, platform::LinkOfAnotherUser{"/mnt/shared/d:", "mallory"}), elsewhere,
         "varnok: /mnt/shared/d: is a link of mallory's, and Varnok follows only your own links and root's, so "
         "that nobody can lead it to your files. Remove the link (or have mallory remove it), or put a link of your "
         "own in its place."},
        // A failure the host had no say in: the DOS failure itself is named.
        {endWith(3, 55), elsewhere, "varnok: the launcher stopped on DOS error 55, \"Datei bereits geöffnet\"."},
    };
    // The result is an optional text, and an empty optional equals no string, so a row whose line
    // goes missing fails here. The game directory passed in shows up in lines whose cause carries
    // no such folder, as with the missing Data folder.
    for (const Case& c : cases) EXPECT_EQ(launcher::causeLine(c.end, "/games/varnok", c.facts), c.line);
}

TEST(CauseLine, TheOtherEndsSayNothing) {
    // A cause is given on purpose. The same kind of cause yields a line at status 2 with number
    // 53, so the silence here cannot come from having nothing to tell. 130 is the status of an end
    // by Ctrl+C.
    for (const int status : {0, 1, 130})
        EXPECT_EQ(launcher::causeLine(endWith(status, 0, platform::NoDisplay{}), "/games/varnok", elsewhere),
                  std::nullopt);
}

// The fatal report at the sound setting's read, where an earlier read stopped at the end of the
// file and left it open: the file is named as empty or damaged, not as "already open".
TEST(CauseLine, AnEmptyOrDamagedSoundSettingIsNamedAsSuch) {
    // Without a place this very end gives the general line about DOS error 55, as the last row of
    // the big table shows. Setting the place is therefore the whole difference between the two
    // texts.
    LauncherEnd end = endWith(3, 55);
    end.place = launcher::places::speakerFallbackRead;
    EXPECT_EQ(launcher::causeLine(end, "/games/varnok", elsewhere),
              "varnok: /games/varnok/Data/Sound.lab, the sound setting, is empty or damaged. Copy the game's files "
              "again, or write the number 2 into it (1 for speaker sound).");
    // Number and place stay as they were, so this shows the host's reason outranking both. The
    // facts change too: an input/output error has no remedy on a temp drive, but for a file of the
    // game directory the advice is to copy the files again.
    end.cause = refused("/games/varnok/Data/Sound.lab", C::ioError);
    EXPECT_EQ(launcher::causeLine(end, "/games/varnok", inTheGame),
              "varnok: /games/varnok/Data/Sound.lab: Input/output error. Copy the game's files again, complete.")
        << "what the host said wins";
}

TEST(CauseLine, TheColourLineSuggestsThe256ColourEntryThatFitsTheTerminal) {
    // A name with a suffix goes with its family: screen.xterm-new gets the screen entry although
    // xterm occurs in it. Names outside the screen and tmux families, even an empty one, get the
    // xterm entry.
    const std::pair<const char*, const char*> cases[] = {
        {"screen", "screen-256color"}, {"screen.xterm-new", "screen-256color"},
        {"tmux", "tmux-256color"},     {"xterm", "xterm-256color"},
        {"vt220", "xterm-256color"},   {"", "xterm-256color"},
    };
    for (const auto& [term, fitting] : cases) {
        // The game directory can stay empty because this line does not mention it.
        const auto line = launcher::causeLine(endWith(2, 5, platform::FewColours{term}), {}, elsewhere);
        // Ends the test before an empty optional is dereferenced below. The rows after a failing
        // one are then not run.
        ASSERT_TRUE(line);
        // The closing bracket is part of the search, so the name must appear whole and an empty
        // one must still be shown, as (TERM=). The suggestion is checked separately at the end of
        // the line, since for most rows it begins with the same letters as the current name.
        EXPECT_NE(line->find(std::string("(TERM=") + term + ")"), std::string::npos) << *line;
        EXPECT_TRUE(line->ends_with(std::string("terminal (TERM=") + fitting + ").")) << *line;
    }
}

TEST(CauseLine, TextsFromOutsideReachTheTerminalOnlyEscaped) {
    // The foreign text comes in by three ways: a path, the name of a file's owner and the
    // terminal's name. Any of them could hold a control sequence; ESC [2J would clear the screen
    // and take the message with it.
    const HostCause causes[] = {
        refused("/mnt/\x1b[2J/MUENZE1.LAB", C::readOnlyFileSystem),
        platform::UntrustedProgram{"/mnt/\x1b[2J/MENUE.EXE", "\x1b[2J"},
        platform::FewColours{"\x1b[2J"},
    };
    for (const HostCause& cause : causes) {
        const auto line = launcher::causeLine(endWith(2, 70, cause), "/games/varnok", elsewhere);
        ASSERT_TRUE(line);
        // Searches the whole line, so for the program's cause both the path and the owner must
        // have been escaped.
        EXPECT_EQ(line->find('\x1b'), std::string::npos) << *line;
        // The ESC byte, 27 or hex 1B, must come out as the four visible characters \x1B, with the
        // rest of the sequence unchanged. This also rules out an answer that merely drops the byte
        // and hides what the name really holds.
        EXPECT_NE(line->find("\\x1B[2J"), std::string::npos) << *line;
    }
}

// What a line needs of the file system, looked up before it is formatted: whether the file lies in
// the game directory (by its real path too), the first folder missing on the way, and the game
// directory's Data folder where no file is named.
TEST(CauseFacts, AreFoundOnTheFoldersAsTheyAre) {
    // The rows below keep only paths, so these three folders have to live as long as the loop. One
    // is a game with its Data folder, one a game without it, and one lies outside both.
    const testing_support::TempDir game, bareGame, other;
    fs::create_directory(game.path() / "Data");
    // Gives the game a second name outside its own folder. The path link/Data/data.lab does not
    // begin with the game directory's path, yet it leads there, so comparing the texts of the
    // paths alone would wrongly place the file elsewhere.
    fs::create_directory_symlink(game.path(), other.path() / "link");
    const fs::path g = game.path();
    // Unlike in the table of lines, the facts are the expected result here, and the end and game
    // directory are the input.
    struct Case {
        LauncherEnd end;
        fs::path gameDirectory;
        bool inGameDirectory;
        // Empty when nothing is reported missing. That holds for a file outside the game directory
        // too: the row with /mnt/ro expects it empty whether or not that folder exists on this
        // machine.
        fs::path missingFolder;
        bool gameHasDataFolder;
    };
    // No file is created in these folders, so the lookup must cope with a path whose last part is
    // absent. For Levels/x.lab it has to stop at the folder: Levels is what is missing, and x.lab
    // is not reported. The last two rows have the same end and differ in the game directory alone,
    // which decides whether a Data folder is found.
    const Case cases[] = {
        {endWith(3, 75, refused((g / "Data/data.lab").string(), C::accessDenied)), g, true, {}, true},
        {endWith(2, 76, refused((g / "Levels/x.lab").string(), C::notFound)), g, true, g / "Levels", true},
        {endWith(2, 70, refused("/mnt/ro/MUENZE1.LAB", C::readOnlyFileSystem)), g, false, {}, true},
        {endWith(2, 70, refused((other.path() / "link/Data/data.lab").string(), C::readOnlyFileSystem)),
         g,
         true,
         {},
         true},
        {endWith(2, 76, refused({}, std::nullopt)), bareGame.path(), false, {}, false},
        {endWith(2, 76, refused({}, std::nullopt)), g, false, {}, true},
    };
    for (const Case& c : cases) {
        // Each row must carry a cause, and it must be a host refusal: dereferencing an empty cause
        // is undefined, and std::get throws for another kind. Rows with drives or emulators would
        // need a different label.
        SCOPED_TRACE(std::get<platform::HostRefusal>(*c.end.cause).path);
        const CauseFacts facts = launcher::causeFacts(c.end, c.gameDirectory);
        EXPECT_EQ(facts.inGameDirectory, c.inGameDirectory);
        // The expected folder is built from the path as given, so the lookup must report it in
        // that spelling and not in a resolved one, should the temporary folder itself be reached
        // through a link.
        EXPECT_EQ(facts.missingFolder, c.missingFolder);
        EXPECT_EQ(facts.gameHasDataFolder, c.gameHasDataFolder);
        // The form without facts must agree with the form that is handed the facts just found.
        // This ties the lookup to the table of lines, which always passes its facts in and so
        // would not notice the short form going its own way.
        EXPECT_EQ(launcher::causeLine(c.end, c.gameDirectory), launcher::causeLine(c.end, c.gameDirectory, facts));
    }
}

} // namespace
