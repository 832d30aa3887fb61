// The launcher's own lines for the causes the end-to-end tests cannot bring about on a plain
// machine, the ends that say nothing, and how the game directory is found.
#include "launcher/game_directory.h"
#include "launcher/player_messages.h"
#include "platform/host/posix/native.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using launcher::LauncherEnd;
using platform::HostCause;
using platform::host::HostError;
using C = platform::host::HostCondition;

// Sets the first three fields of an end and leaves its place at the default; a test that needs a
// place assigns it afterwards. The cause is taken by value and moved in, so a case can pass a
// temporary or std::nullopt.
LauncherEnd endWith(int status, int number, std::optional<HostCause> cause) {
    return {status, platform::FailureNumber{number}, std::move(cause)};
}

// None of the refused files here lies below /games/varnok, the game directory passed in, so their
// lines end with the advice about the temp drive. Files inside the game directory get other advice
// and have a test of their own.
TEST(CauseLine, EachCauseGivesItsLine) {
    struct Case {
        LauncherEnd end;
        const char* line;
    };
    // The fourth field of a cause changes its meaning with the kind: a drive for driveNotReady and
    // driveMissing, the place of the choice for emulatorNotThere, the emulator's name for the Snap
    // and Flatpak kinds. For a refused file the host's condition picks the advice, not the DOS
    // number: 70 stands with a read-only medium and with a denied permission, and each gets its
    // own remedy. The drive E: turns into the lower-case link name e: in the ln command.
    const Case cases[] = {
        {endWith(2, 71, HostCause{HostCause::Kind::driveNotReady, "/media/stick", {}, "D:"}),
         "varnok: drive D: is not ready: its link leads to /media/stick, which is not there. Mount the medium, "
         "or choose another temp drive in the setup menu (Esc on the title screen)."},
        {endWith(3, 68, HostCause{HostCause::Kind::driveMissing, "/home/p/.config/varnok/dosdevices", {}, "E:"}),
         "varnok: there is no drive E:. Link it to a folder (ln -s FOLDER /home/p/.config/varnok/dosdevices/e:), "
         "or choose another temp drive in the setup menu (Esc on the title screen)."},
        {endWith(2, 53, HostCause{HostCause::Kind::emulatorUnfit, "/games/x\"y/MENUE.EXE", {}, {}}),
         "varnok: DOSBox cannot be given the drives and names of /games/x\"y/MENUE.EXE safely. Keep the game and "
         "the drives' folders at paths of at most 200 characters without double quotes, and DOS names of at most "
         "8 + 3 letters or digits."},
        {endWith(2, 70, HostCause{HostCause::Kind::refused, "/mnt/ro/MUENZE1.LAB", HostError(C::readOnlyFileSystem), {}}),
         "varnok: /mnt/ro/MUENZE1.LAB: Read-only file system. Make the medium writable, or choose another temp "
         "drive in the setup menu (Esc on the title screen)."},
        {endWith(2, 61, HostCause{HostCause::Kind::refused, "/home/p/DATA.LAB", HostError(C::quotaExceeded), {}}),
         "varnok: /home/p/DATA.LAB: Disk quota exceeded. Free some space there, or choose another temp drive "
         "in the setup menu (Esc on the title screen)."},
        {endWith(2, 67, HostCause{HostCause::Kind::refused, "/mnt/d/MUENZE1.LAB", HostError(C::diskFull), {}}),
         "varnok: /mnt/d/MUENZE1.LAB: No space left on device. Free some space there, or choose another temp "
         "drive in the setup menu (Esc on the title screen)."},
        {endWith(2, 70, HostCause{HostCause::Kind::refused, "/mnt/d/PFAD.LAB", HostError(C::accessDenied), {}}),
         "varnok: /mnt/d/PFAD.LAB: Permission denied. Give your user the right to write there (chmod u+w), or "
         "choose another temp drive in the setup menu (Esc on the title screen)."},
        // A short write tells a full disk without an errno.
        {endWith(2, 61, HostCause{HostCause::Kind::refused, "/mnt/d/DATA.LAB", {}, {}}),
         "varnok: /mnt/d/DATA.LAB: No space left on device. Free some space there, or choose another temp drive "
         "in the setup menu (Esc on the title screen)."},
        {endWith(2, 53, HostCause{HostCause::Kind::emulatorNotThere, "io.github.dosbox-staging", {},
                                  "/home/p/.config/varnok/varnok.conf"}),
         "varnok: the emulator io.github.dosbox-staging, chosen in /home/p/.config/varnok/varnok.conf, is not "
         "installed; no other is started in its place. Install it: flatpak install flathub "
         "io.github.dosbox-staging, or sudo snap install dosbox-staging. Or choose another one there."},
        {endWith(2, 53, HostCause{HostCause::Kind::emulatorNotThere, "/opt/x/dosbox-x", {}, "VARNOK_EMULATOR"}),
         "varnok: the emulator /opt/x/dosbox-x, chosen in VARNOK_EMULATOR, is not installed; no other is started "
         "in its place. Install it: flatpak install flathub com.dosbox_x.DOSBox-X, or sudo snap install dosbox-x. "
         "Or choose another one there."},
        {endWith(2, 53, HostCause{HostCause::Kind::emulatorNotThere, "dosbox", {}, "VARNOK_EMULATOR"}),
         "varnok: the emulator dosbox, chosen in VARNOK_EMULATOR, is not installed; no other is started in its "
         "place. Install it: sudo apt install dosbox, or flatpak install flathub com.dosbox.DOSBox. Or choose "
         "another one there."},
        {endWith(2, 53, HostCause{HostCause::Kind::snapCannotRead, "/srv/ram", {}, "DOSBox-X"}),
         "varnok: DOSBox-X, installed as a Snap, cannot read /srv/ram: a Snap sees only your home folder (without "
         "its hidden folders), /media and /mnt. Move the folder there, or install DOSBox-X as a Flatpak or from "
         "your distribution."},
        {endWith(2, 53, HostCause{HostCause::Kind::flatpakCannotShare, "/usr/games/varnok", {}, "DOSBox Staging"}),
         "varnok: DOSBox Staging, installed as a Flatpak, cannot be given the folder /usr/games/varnok: Flatpak "
         "keeps it for itself (the root, /usr, /etc and the like) or reads a colon or backslash in it otherwise. "
         "Move the folder, for example into your home folder or under /media."},
        // A failure the host had no say in: the DOS failure itself is named.
        {endWith(3, 55, std::nullopt), "varnok: the launcher stopped on DOS error 55, \"Datei bereits geöffnet\"."},
    };
    // causeLine returns an optional string, so an end that wrongly stayed silent fails here as
    // well as one with other words.
    for (const Case& c : cases) EXPECT_EQ(launcher::causeLine(c.end, "/games/varnok"), c.line);
}

// These calls leave out the log error and expect the same lines as for a log that could be opened.
TEST(EmulatorLine, NamesTheEmulatorItsInstallationAndTheLog) {
    using platform::EmulatorInstallation;
    using platform::EmulatorKind;
    EXPECT_EQ(launcher::emulatorLine({EmulatorKind::staging, EmulatorInstallation::flatpak, "/usr/bin/flatpak",
                                      "io.github.dosbox-staging"},
                                     "/home/p/.local/state/varnok/dosbox.log"),
              "varnok: the game runs in DOSBox Staging's window (Flatpak); its messages go to "
              "/home/p/.local/state/varnok/dosbox.log.");
    // An empty log path drops the clause about messages, and the sentence ends right after the
    // installation.
    EXPECT_EQ(launcher::emulatorLine({EmulatorKind::dosboxX, EmulatorInstallation::snap, "/snap/bin/dosbox-x", {}}, {}),
              "varnok: the game runs in DOSBox-X's window (Snap).");
    EXPECT_EQ(launcher::emulatorLine({EmulatorKind::dosbox, EmulatorInstallation::native, "/usr/bin/dosbox", {}}, {}),
              "varnok: the game runs in DOSBox's window.");
}

// The status decides before the cause is looked at: a cause is given each time, and still no line
// comes back. The value 130 is the shell's convention for an end by Ctrl+C, 128 plus signal number
// 2. The ends with status 2 or 3 in the other tests do get a line.
TEST(CauseLine, TheOtherEndsSayNothing) {
    for (const int status : {0, 1, 130})
        EXPECT_EQ(launcher::causeLine(endWith(status, 0, HostCause{HostCause::Kind::noDisplay, {}, {}, {}}),
                                      "/games/varnok"),
                  std::nullopt);
}

// A file of the game directory cannot be helped by another temp drive: the fix names the file and
// its folder, a read-only medium, the disk, or the folder that is missing.
TEST(CauseLine, AFileOfTheGameDirectoryGetsItsFixThereNotOnTheTempDrive) {
    // Real folders are used so that the expected lines match the disk: game has a Data folder but
    // no Levels, and bareGame has neither. The files named in the causes are not created.
    const testing_support::TempDir game;
    fs::create_directory(game.path() / "Data");
    const testing_support::TempDir bareGame;
    const std::string g = game.path().string();
    const std::string settings = g + "/Data/data.lab";
    struct Case {
        LauncherEnd end;
        fs::path gameDirectory;
        std::string line;
    };
    // The same host conditions as in the temp drive's table lead to other advice once the path
    // lies below the game directory. A denied write names both the file and its folder in the
    // chmod command. A refusal without a host error again reads as a full disk, now that of the
    // game directory. For the missing folder the line takes the parent of the refused file: Levels
    // for Levels/x.lab. The last row shows that a path outside falls back to the temp drive's
    // wording even with a real game directory.
    const Case cases[] = {
        {endWith(3, 75, HostCause{HostCause::Kind::refused, settings, HostError(C::accessDenied), {}}), game.path(),
         "varnok: " + settings + ": Permission denied. Give your user the right to write the file and its folder "
         "(chmod u+w '" + settings + "' '" + g + "/Data')."},
        {endWith(2, 70, HostCause{HostCause::Kind::refused, g + "/Data/Sound.lab", HostError(C::readOnlyFileSystem), {}}), game.path(),
         "varnok: " + g + "/Data/Sound.lab: Read-only file system. The game directory is on a read-only medium: "
         "copy the whole game to a folder you can write, and start Varnok there."},
        {endWith(2, 61, HostCause{HostCause::Kind::refused, settings, {}, {}}), game.path(),
         "varnok: " + settings + ": No space left on device. Free some space on the disk of the game directory."},
        {endWith(2, 76, HostCause{HostCause::Kind::refused, g + "/Levels/x.lab", HostError(C::notFound), {}}), game.path(),
         "varnok: " + g + "/Levels/x.lab: the folder " + g + "/Levels is missing in the game directory. Copy the "
         "game's files again, complete."},
        // The DOS name's path was not found: the only folder named below a drive's root is Data.
        {endWith(2, 76, HostCause{HostCause::Kind::refused, {}, {}, {}}), bareGame.path(),
         "varnok: the game directory " + bareGame.path().string() + " has no Data folder, where the game keeps "
         "its settings. Copy the game's files again, complete."},
        // A file elsewhere keeps the temp drive's advice.
        {endWith(2, 70, HostCause{HostCause::Kind::refused, "/mnt/ro/MUENZE1.LAB", HostError(C::readOnlyFileSystem), {}}), game.path(),
         "varnok: /mnt/ro/MUENZE1.LAB: Read-only file system. Make the medium writable, or choose another temp "
         "drive in the setup menu (Esc on the title screen)."},
    };
    for (const Case& c : cases) EXPECT_EQ(launcher::causeLine(c.end, c.gameDirectory), c.line);
}

// The fatal report at the sound setting's read, where an earlier read stopped at the end of the
// file and left it open: the file is named as empty or damaged, not as "already open".
TEST(CauseLine, AnEmptyOrDamagedSoundSettingIsNamedAsSuch) {
    // Number 55 alone would give the line "Datei bereits geöffnet", as the table of causes shows.
    // The place set on the next line must take precedence over the number. It also supplies the
    // file's name, since there is no host cause to carry a path.
    LauncherEnd end = endWith(3, 55, std::nullopt);
    end.place = launcher::places::speakerFallbackRead;
    EXPECT_EQ(launcher::causeLine(end, "/games/varnok"),
              "varnok: /games/varnok/Data/Sound.lab, the sound setting, is empty or damaged. Copy the game's files "
              "again, or write the number 2 into it (1 for speaker sound).");
    const testing_support::TempDir game;
    fs::create_directory(game.path() / "Data");
    // The same end, its place still set, now gets a cause from the host. The order of precedence
    // is therefore host cause, then place, then the bare DOS number.
    end.cause = HostCause{HostCause::Kind::refused, (game.path() / "Data/Sound.lab").string(), HostError(C::ioError), {}};
    EXPECT_NE(launcher::causeLine(end, game.path())->find("Sound.lab: Input/output error"), std::string::npos)
        << "what the host said wins";
}

TEST(CauseLine, TheColourLineSuggestsThe256ColourEntryThatFitsTheTerminal) {
    // The suggestion keeps to the terminal's family: screen.xterm-new counts as screen in spite of
    // its suffix, while an unrelated name such as vt220, or an empty one, falls back to
    // xterm-256color. The name travels in the cause's fourth field.
    const std::pair<const char*, const char*> cases[] = {
        {"screen", "screen-256color"}, {"screen.xterm-new", "screen-256color"}, {"tmux", "tmux-256color"},
        {"xterm", "xterm-256color"},   {"vt220", "xterm-256color"},             {"", "xterm-256color"},
    };
    for (const auto& [term, fitting] : cases) {
        const auto line = launcher::causeLine(endWith(2, 5, HostCause{HostCause::Kind::fewColours, {}, {}, term}), {});
        ASSERT_TRUE(line);
        // The current TERM is quoted as it is, so an empty one shows as (TERM=). The suggested
        // entry has to close the line.
        EXPECT_NE(line->find(std::string("(TERM=") + term + ")"), std::string::npos) << *line;
        EXPECT_TRUE(line->ends_with(std::string("terminal (TERM=") + fitting + ").")) << *line;
    }
}

TEST(ShownSafely, ControlBytesAndBytesOfNoCharacterAreShownEscaped) {
    // An escape is \x with two upper-case hex digits for each byte, while printable UTF-8 and
    // plain backslashes pass unchanged. The NUL case needs the explicit length 3, as a string
    // built from the bare literal would stop after the a. Splitting "\x9B" "6n" keeps the compiler
    // from reading the 6 as a further hex digit. C2 9B is valid UTF-8 for U+009B and is still
    // escaped, whereas C2 A0, just past the C1 range, is kept. E2 86 lacks its third byte, so both
    // bytes are escaped.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/p/Spiele", "/home/p/Spiele"},
        {"Grüße → 🎮", "Grüße → 🎮"},
        {"C:\\VARNOK", "C:\\VARNOK"},
        {"xterm\x1b]0;owned\x07", "xterm\\x1B]0;owned\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\nnew\rline\x7f", "tab\\x09here\\x0Anew\\x0Dline\\x7F"},
        {"\xC2\x9B" "6n", "\\xC2\\x9B6n"},   // CSI as a UTF-8 C1 control
        {"\x9B" "6n", "\\x9B6n"},              // CSI as an 8-bit byte
        {"\xC2\xA0", "\xC2\xA0"},              // no-break space, the first character after C1
        {"cut \xE2\x86", "cut \\xE2\\x86"},  // a character cut short
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(launcher::shownSafely(text), shown) << text;
}

TEST(CauseLine, TextsFromOutsideReachTheTerminalOnlyEscaped) {
    // ESC [2J would clear the screen if it were printed raw. The path goes through the whole of
    // causeLine here, which shows that the escaping is applied to the finished line's outside text
    // and not just offered by shownSafely.
    const auto line = launcher::causeLine(
        endWith(2, 70, HostCause{HostCause::Kind::refused, "/mnt/\x1b[2J/MUENZE1.LAB", HostError(C::readOnlyFileSystem), {}}), "/games/varnok");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->find('\x1b'), std::string::npos) << *line;
    // Only the ESC byte is replaced. The rest of the sequence stays readable, so the user can
    // still recognise the folder.
    EXPECT_NE(line->find("/mnt/\\x1B[2J/MUENZE1.LAB"), std::string::npos) << *line;
    const std::string noGame = launcher::noGameDirectoryLine("/home/\x1b]2;x\x07", "/home/p/.config/varnok/game");
    EXPECT_EQ(noGame.find('\x1b'), std::string::npos) << noGame;
    EXPECT_EQ(noGame.find('\x07'), std::string::npos) << noGame;
}

TEST(NoGameDirectoryLine, TheLinkHintCreatesTheFolderFirst) {
    const std::string line = launcher::noGameDirectoryLine("/home/p", "/home/p/.config/varnok/game");
    EXPECT_TRUE(line.ends_with("link it once: mkdir -p /home/p/.config/varnok && ln -s GAME-DIRECTORY "
                               "/home/p/.config/varnok/game"))
        << line;
    // usageText is given the configuration folder, not the link, and must add the name game
    // itself. The command stands on a line of its own, indented by two spaces, so it can be copied
    // whole.
    const std::string usage = launcher::usageText("/home/p/.config/varnok", {});
    EXPECT_NE(usage.find("  mkdir -p /home/p/.config/varnok && ln -s GAME-DIRECTORY /home/p/.config/varnok/game\n"),
              std::string::npos)
        << usage;
}

TEST(GameDirectory, AGameIsAMenueExeOrADataFolderInAnyCase) {
    // The kind of entry counts as much as its name: menue.exe must be a file and Data a folder.
    // The rows with the kinds swapped, and menue.ex with a letter missing, must not be taken for a
    // game.
    struct Case {
        const char* entry;
        bool directory;
        bool game;
    };
    const Case cases[] = {
        {"menue.exe", false, true}, {"MENUE.EXE", false, true}, {"Data", true, true}, {"DATA", true, true},
        {"data", false, false},     {"menue.exe", true, false}, {"menue.ex", false, false}, {"other", true, false},
        // Spellings that only the directory's listing finds.
        {"MENUE.exe", false, true}, {"mEnUe.ExE", false, true}, {"dAtA", true, true}, {"DATa", true, true},
        {"dAtA", false, false},     {"MENUE.exe", true, false},
    };
    for (const Case& c : cases) {
        // A fresh folder for each row, since an entry left by an earlier row could make the next
        // one look like a game.
        const testing_support::TempDir dir;
        if (c.directory)
            fs::create_directory(dir.path() / c.entry);
        else
            dir.write(c.entry, "x");
        EXPECT_EQ(launcher::holdsGame(dir.path()), c.game) << c.entry << (c.directory ? "/" : "");
    }
}

// The steps build on each other: no link, a link to a folder without a game, a link to the game,
// and last a game in the current directory too.
TEST(GameDirectory, TheCurrentDirectoryFirstThenTheLink) {
    const testing_support::TempDir here, game, config;
    fs::create_directory(game.path() / "Data");
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), std::nullopt);
    fs::create_directory_symlink(here.path(), config.path() / "game");
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), std::nullopt) << "a link to no game";
    // The old link has to go first, because creating a link fails where one already stands.
    fs::remove(config.path() / "game");
    fs::create_directory_symlink(game.path(), config.path() / "game");
    // The search returns the folder the link leads to, with links resolved, and not config/game.
    // The expected path goes through canonical for the same reason.
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), fs::canonical(game.path()));
    fs::create_directory(here.path() / "DATA");
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), here.path()) << "the current one wins";
    // An empty configuration folder is accepted, and the current directory alone is then enough.
    EXPECT_EQ(launcher::findGameDirectory(game.path(), {}), game.path());
}

// The game link, or the configuration folder, as another user's link is not followed: no game
// is found through it, and the line at the end names that link.
TEST(GameDirectory, AnotherUsersGameLinkIsNotFollowed) {
    // Giving a link to another user needs root's rights, so an ordinary test run skips the whole
    // case.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user's";
    const testing_support::TempDir here, game, config;
    fs::create_directory(game.path() / "Data");
    fs::create_directory_symlink(game.path(), config.path() / "game");
    // lchown changes the owner of the link itself, where chown would follow it and change the game
    // folder. The id 65534 serves as a user other than root, who runs this test.
    ASSERT_EQ(::lchown((config.path() / "game").c_str(), 65534, 65534), 0);
    EXPECT_EQ(launcher::findGameDirectory(here.path(), config.path()), std::nullopt);
    const auto foreign = launcher::gameLinkOfAnotherUser(config.path());
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->path, config.path() / "game");
    EXPECT_EQ(platform::host::Native::uid(foreign->owner), 65534u);

    // Now the configuration folder is reached through a foreign link, while the game link inside
    // goes back to root. A refusal can then come only from the outer link.
    fs::create_directory_symlink(config.path(), here.path() / "varnok");
    ASSERT_EQ(::lchown((here.path() / "varnok").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::lchown((config.path() / "game").c_str(), 0, 0), 0);
    // The empty Data folder is the current directory because it holds no game itself, so the
    // search has to turn to the configuration folder.
    EXPECT_EQ(launcher::findGameDirectory(game.path() / "Data", here.path() / "varnok"), std::nullopt);
    // The link reported is the one at the configuration folder, not the game link below it, which
    // belongs to root again.
    EXPECT_EQ(launcher::gameLinkOfAnotherUser(here.path() / "varnok")->path, here.path() / "varnok");
    EXPECT_EQ(launcher::findGameDirectory(game.path() / "Data", config.path()), fs::canonical(game.path()))
        << "root's link is followed";
}

TEST(GameDirectory, TheFoldersFollowTheXdgVariables) {
    // An absolute XDG value is used with varnok added. A relative one is ignored in favour of the
    // home folder, as the XDG rules ask, since its meaning would change with the current
    // directory.
    EXPECT_EQ(launcher::configFolder("/x/config", "/home/p"), fs::path("/x/config/varnok"));
    EXPECT_EQ(launcher::configFolder("relative", "/home/p"), fs::path("/home/p/.config/varnok"));
    EXPECT_EQ(launcher::configFolder(nullptr, nullptr), fs::path());
    EXPECT_EQ(launcher::emulatorLogFile("/x/state", "/home/p"), fs::path("/x/state/varnok/dosbox.log"));
    EXPECT_EQ(launcher::emulatorLogFile(nullptr, "/home/p"), fs::path("/home/p/.local/state/varnok/dosbox.log"));
    // An empty home counts like a missing one. The result is an empty path and not a relative
    // .local/state that would land in the current directory.
    EXPECT_EQ(launcher::emulatorLogFile(nullptr, ""), fs::path());
}

TEST(GameDirectory, TheDriveMapFolderFollowsXdgConfigHomeThenHome) {
    // Chains the two functions, so the rules for the variables are tested through to the drive
    // map's folder.
    auto driveMapFolder = [](const char* xdgConfigHome, const char* home) {
        return launcher::driveMapFolder(launcher::configFolder(xdgConfigHome, home));
    };
    EXPECT_EQ(driveMapFolder("/x/config", "/home/p"), "/x/config/varnok/dosdevices");
    EXPECT_EQ(driveMapFolder("", "/home/p"), "/home/p/.config/varnok/dosdevices");
    EXPECT_EQ(driveMapFolder("relative", "/home/p"), "/home/p/.config/varnok/dosdevices");
    EXPECT_EQ(driveMapFolder(nullptr, "/home/p"), "/home/p/.config/varnok/dosdevices");
    // An empty configuration folder must stay empty here. Adding the name to it would give the
    // relative path dosdevices.
    EXPECT_EQ(driveMapFolder(nullptr, nullptr), fs::path());
}

} // namespace
