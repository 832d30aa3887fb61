// Every failure number that a host condition can raise, raised by that condition on a real file
// system (tmpfs mounts for the drive conditions), with the reaction of the handler in force; the
// last test prints the table of the numbers reached and of those no host condition can raise.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/tmpfs.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/failure.h"
#include "support/flow_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::cp437;
using testing_support::FlowHarness;
namespace keys = testing_support::keys;

using testing_support::Tmpfs;

// One run of the flow: the harness, the media mounted for it (unmounted first), and why the
// run cannot be made here, if it cannot.
struct Scene {
    // Declared first, so it is destroyed last: the tmpfs mounts lie below its drives directory and
    // must be unmounted before the harness goes.
    FlowHarness h;
    // Held by pointer, so that a mount keeps its place in memory when the vector grows. The vector
    // is destroyed after the destructor body has detached the bind mounts and before `h`.
    std::vector<std::unique_ptr<Tmpfs>> media;
    // Once this is set, runCase returns without starting the flow, and the case counts as not run
    // rather than as failed. An arrange step that needs a mount has to look here before it goes
    // on.
    std::optional<std::string> cannotRun;

    // Mounts a tmpfs with `options` and makes it drive `letter`.
    void mountDrive(char letter, const std::string& options, unsigned long flags = 0) {
        // The mount point bears the drive's letter: 'd' gives medium-d below the drives directory.
        // WriteFault builds the same path again to reach the medium from outside the launcher.
        const fs::path where = h.drives.path() / ("medium-" + std::string(1, letter));
        media.push_back(std::make_unique<Tmpfs>(where, options, flags));
        // A mount that fails leaves its reason in `cannotRun` and the letter unmapped. Mapping it
        // all the same would put the drive on the ordinary host directory, without the limits
        // given in `options`.
        if (!media.back()->mounted()) {
            cannotRun = media.back()->why();
            return;
        }
        h.mapDrive(letter, where);
    }
    // Takes away every write permission and leaves the file readable, so that reading it still
    // works and the failure comes from the write.
    void makeReadOnly(const fs::path& relative) const { ::chmod((h.game.path() / relative).c_str(), 0444); }
    // Puts `source` over the file `target` with a bind mount, taken down before the media.
    bool bind(const fs::path& source, const fs::path& target) {
        // A bind mount takes neither a file system type nor options, hence the null pointers. The
        // target has to exist already, and for a file source it has to be a file.
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        bound.push_back(target);
        return true;
    }
    // Holds the targets whose mount succeeded and no others, so the destructor never detaches
    // something this scene did not mount.
    std::vector<fs::path> bound;
    ~Scene() {
        // MNT_DETACH takes the mount out of the tree at once even if the file is still open
        // somewhere. A plain unmount would be refused as busy, and the tmpfs below could then not
        // be unmounted either.
        for (const auto& target : bound) ::umount2(target.c_str(), MNT_DETACH);
    }
};

// What a run shows of the failures: the number last handed to a handler, and the number the
// fatal report names (0: none).
struct Reached {
    // This and `reported` are kept apart because a failure raised inside a handler's own step
    // shows in the fatal report; runCase chooses between the two by the case's `viaReport`.
    int handed = 0;
    int reported = 0;
};

// The failure number whose text begins the fatal report's line on the screen, or 0.
int reportedNumber(const FlowHarness& h) {
    // The fixed part of the report's line, between the failure text and the address. For a row "X
    // in Zeile 0 von Modul START    an Adresse 0006:0040" the part before it is "X", and that is
    // looked up among the failure texts.
    const std::string tail = " in Zeile 0 von Modul START    an Adresse ";
    for (int row = 1; row <= 25; ++row) {
        const std::string text = h.row(row);
        const auto at = text.find(tail);
        if (at == std::string::npos) continue;
        // There is no reverse table, so each number's text is compared with the whole part before
        // the tail. Should several numbers share a text, the lowest is returned; a row that
        // matches none is passed over and the search goes on below it.
        for (int n = 1; n <= 255; ++n) {
            if (platform::failureText(platform::FailureNumber{n}) == text.substr(0, at)) return n;
        }
    }
    return 0;
}

// The screen holds CP437 and the literals here are UTF-8, so a text with umlauts has to be
// converted before it is compared. It also makes the lengths agree: "Setupmenü" is 10 bytes in
// UTF-8 but 9 screen cells. Plain ASCII texts are the same in both and go without it.
std::string onScreen(const char* utf8) { return cp437(utf8); }

void expectTitleScreenWithDrive(const FlowHarness& h, const std::string& drive) {
    EXPECT_EQ(h.row(9), std::string(34, ' ') + "Varnok") << h.dump();
    // An empty `drive` stands for a start that read no drive. The line then ends in "aktives
    // Laufwerk: ", whose last blank the loop below removes; the colon stops the loop, so it cannot
    // run the string empty.
    std::string line = std::string(24, ' ') + "aktives Laufwerk: " + drive;
    while (line.back() == ' ') line.pop_back(); // as row() gives it
    EXPECT_EQ(h.row(16), line) << h.dump();
}

// The drive-failure notice was shown and the typed letter led back to the title screen.
void expectDriveNoticeThenTitle(const FlowHarness& h, const std::string& typedDrive) {
    // Looked for with showed() and not on a row, because the title screen is expected to be up by
    // the end of the run.
    EXPECT_TRUE(h.terminal.showed("Eingestelltes Laufwerk ist nicht beschreibbar!"));
    EXPECT_TRUE(h.terminal.showed("bitte geben sie ein andren Laufwerksbuchstaben an: "));
    // The drive is expected as typed, with its case kept: "c" at the prompt leads to "c:\" here,
    // where the settings' own drive reads "C:\".
    expectTitleScreenWithDrive(h, typedDrive);
}

// The setup-failure notice was shown for five seconds and the setup menu is back.
void expectSetupNoticeThenSetupMenu(const FlowHarness& h) {
    EXPECT_TRUE(h.terminal.showed(onScreen("Datenträger nicht beschreibbar!")));
    EXPECT_EQ(h.textAt(2, 34, 9), onScreen("Setupmenü")) << h.dump();
    // A lower bound on the whole run, not on the notice alone: the keys before it take time as
    // well, so a run shorter than five seconds proves that the notice was cut short.
    EXPECT_GE(h.elapsed(), 5.0) << "the notice stays five seconds";
    EXPECT_EQ(h.finalState->tempDrive, "C:\\") << "the temp drive is not changed";
}

// An end of the launcher by a fatal notice: exit code 2, no fatal report, no key prompt.
void expectPlainEnd(const FlowHarness& h, FlowHarness::End end) {
    EXPECT_EQ(end, FlowHarness::End::exited) << h.dump();
    EXPECT_EQ(h.exitCode, 2);
    EXPECT_EQ(h.row(1), "") << "no fatal report";
    EXPECT_FALSE(h.terminal.showed(onScreen("Beliebige Taste zum Fortsetzen drücken")));
}

// The fatal report at `place`, then the key prompt, then exit code 3.
void expectFatalReport(const FlowHarness& h, FlowHarness::End end, const char* place) {
    EXPECT_EQ(end, FlowHarness::End::exited) << h.dump();
    EXPECT_EQ(h.exitCode, 3);
    bool atPlace = false;
    // The report's row depends on what was on the screen before, so all 25 rows are searched.
    // Comparing the end works because row() gives a line without its trailing blanks.
    for (int row = 1; row <= 25; ++row) atPlace = atPlace || h.row(row).ends_with(place);
    EXPECT_TRUE(atPlace) << "the report names " << place << "\n" << h.dump();
    EXPECT_TRUE(h.terminal.showed(onScreen("Beliebige Taste zum Fortsetzen drücken")));
    // The arrange step scripts one last key for the prompt. If it were left over, the launcher
    // would have ended without waiting for it.
    EXPECT_FALSE(h.terminal.scriptLeft()) << "the key prompt took the key";
}

// Creates the directories of `dosPath` (such as "C:\A\B\") below the game directory.
void makeDirectories(const FlowHarness& h, const std::string& dosPath) {
    // Drops the drive part: "C:\A\B\" leaves "A\B\". The path therefore needs at least three
    // characters, and the drive has to be the one that the game directory stands for.
    std::string relative = dosPath.substr(3);
    for (char& c : relative) {
        // To the host a backslash is an ordinary character of a name; unconverted, the path would
        // become one directory with a long name instead of a chain.
        if (c == '\\') c = '/';
    }
    fs::create_directories(h.game.path() / relative);
}

// A temp drive deep enough that the directory capture's command line ("cd >" and the file
// name) exceeds the 124 characters DOS's command tail holds, while the drive probe's own names
// stay within DOS's 129.
std::string deepTempDrive() {
    // The length is counted: "C:" is 2, twelve levels of 9 characters such as "\ORDNER01" make
    // 110, and "\X\" makes 113. With "cd >" and Pfad.lab the command is 4 + 113 + 8 = 125
    // characters, one over the limit, while the probe's test.lab makes a name of 121.
    std::string drive = "C:";
    for (int level = 1; level <= 12; ++level)
        drive += "\\ORDNER" + std::string(level < 10 ? "0" : "") + std::to_string(level);
    // The level "X" is there for its two characters: without it the command line would have 123
    // and would still fit. Any change to the names or the number of levels needs the sum done
    // again.
    return drive + "\\X\\";
}

// Makes the game directory's file at `relative` a link to the memory of the process that opens
// it: reading or writing it at position 0 meets no memory there, and the system reports an I/O
// error, as a failing disk would.
bool linkToOwnMemory(Scene& s, const fs::path& relative) {
    // Leaves the reason in the scene as well as returning false, so a caller may ignore the
    // result: runCase finds `cannotRun` set.
    if (!fs::exists("/proc/self/mem")) {
        s.cannotRun = "/proc is not mounted";
        return false;
    }
    // A symbolic link cannot be created over an existing name, so the harness's own file has to go
    // first.
    fs::remove(s.h.game.path() / relative);
    // "self" is resolved when the link is followed, so the file opens as the memory of whichever
    // process opens it. The open succeeds; the error comes with the first read or write.
    fs::create_symlink("/proc/self/mem", s.h.game.path() / relative);
    return true;
}

struct FaultCase {
    // Becomes part of a GoogleTest name, so it may hold only letters and digits, and together with
    // `number` it must be unique.
    const char* name; // for the test's name
    int number;       // the number the condition raises
    // Chooses which number is checked: true takes the one named by the fatal report, false the
    // last one handed to a handler.
    bool viaReport;   // raised in a handler's step: the fatal report names it
    const char* condition;
    // This text and `reaction` go into the printed table and are compared with nothing; what the
    // launcher really does is proved by `check` alone, so the two have to be kept in step by hand.
    const char* handler;
    const char* reaction;
    // Runs before the flow starts. It prepares the files, mounts and settings and scripts the keys
    // with their times, since nothing can be typed once run() has been called.
    std::function<void(Scene&)> arrange;
    // Runs after the flow has ended, while the scene's mounts and files are still there, so it can
    // look at the disk as well as at the screen.
    std::function<void(const Scene&, FlowHarness::End)> check;
};

// Both the parameterized test and the table test run these cases, each time in a new Scene, so a
// case must not rely on anything left by another. The list is built on first use, which keeps it
// independent of the order in which static objects are initialized.
const std::vector<FaultCase>& faultCases() {
    static const std::vector<FaultCase> cases = {
        {"NoGraphicsMode", 5, false, "the display cannot show 256 colours (mode 13h)", "graphics failure",
         "error notice and alarm tune, a new key ends the launcher (exit 0)",
         [](Scene& s) {
             s.h.terminal.setCanShow256Colours(false);
             s.h.type(keys::enter);
             // Scripted for a later time than the enter key, so that it arrives as a new key while
             // the notice is up.
             s.h.typeAt(3, "k");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectPlainEnd(s.h, end);
             EXPECT_EQ(s.h.textAt(12, 14, 46), "Grafikmodus 13h konnte nicht gestartet werden!");
             EXPECT_EQ(s.h.audio.played.size(), 1u) << "the alarm tune";
             // The absence of the record shows that the failure came before the temp files were
             // begun, not during them.
             EXPECT_FALSE(s.h.game.exists("DATA.LAB")) << "no level record";
         }},
        {"CommandLineTooLong", 5, false,
         "a temp drive 113 characters deep: the directory capture's command line is too long", "drive failure",
         "drive notice and prompt over \"Bitte Warten...\", then the title screen",
         [](Scene& s) {
             // The directories have to exist. Without them the run would stop at a missing
             // directory, number 76 as in MissingDirectory, and never get as far as the command
             // line.
             makeDirectories(s.h, deepTempDrive());
             s.h.writeSettings("0", deepTempDrive(), "Auto");
             s.h.type(keys::esc);
             // Answers the drive prompt with a short drive, for which the same command line fits.
             s.h.typeAt(2.5, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             EXPECT_TRUE(s.h.terminal.showed("Bitte Warten..."));
             expectDriveNoticeThenTitle(s.h, "c:\\");
             // The long drive has been replaced in the settings by the typed one; the flag and the
             // third record are as they were.
             EXPECT_EQ(s.h.game.read("Data/data.lab"), "0\r\n\"c:\\\"\r\n\"Auto\"\r\n");
         }},
        {"TypeMarkInSettings", 13, false, "the settings file's launch flag reads \"1.5%\"", "start",
         "no notice; the title screen follows, the settings file stays as it is",
         [](Scene& s) { s.h.game.write("Data/data.lab", "1.5%\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n"); },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             // The flag is the first record, so reading stops before the drive in the second one
             // and the title screen shows none.
             expectTitleScreenWithDrive(s.h, "");
             EXPECT_EQ(s.h.game.read("Data/data.lab"), "1.5%\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
         }},
        {"WriteFault", 25, false,
         "temp drive D: a tmpfs with no room for another file, on which Muenze1.lab is the launcher's "
         "own memory (/proc/self/mem, bound over it): the coin file is rewritten in its place, and "
         "its write at address 0 the system refuses with an I/O error",
         "temp-files failure", "error notice and alarm tune, a new key ends the launcher (exit 0)",
         [](Scene& s) {
             // Three entries: the root, Muenze1.lab and one more, which the drive probe uses and
             // gives back and the level record keeps; the coin file then finds no room for a new
             // file beside it.
             s.mountDrive('d', "size=64k,nr_inodes=3");
             if (s.cannotRun) return;
             const fs::path medium = s.h.drives.path() / "medium-d";
             // The bind mount needs a file to lie on. This one takes the second of the three
             // inodes; the byte in it is hidden as soon as the mount is in place.
             std::ofstream(medium / "MUENZE1.LAB").put('0');
             // Both the missing /proc and a refused bind are limits of the host and not of the
             // launcher, so either one makes the case not run.
             if (!fs::exists("/proc/self/mem") || !s.bind("/proc/self/mem", medium / "MUENZE1.LAB")) {
                 s.cannotRun = "/proc/self/mem cannot be bound over a file here";
                 return;
             }
             s.h.writeSettings("0", "D:\\", "Auto");
             s.h.type(keys::enter);
             s.h.typeAt(3, "k");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectPlainEnd(s.h, end);
             EXPECT_EQ(s.h.textAt(11, 14, 37), onScreen("Beim erstellen der temporären Dateien"));
         }},
        {"NoEndMarker", 53, false, "no end marker ende.lab on the temp drive (every ordinary start)", "start",
         "no notice; the title screen follows", [](Scene&) {},
         [](const Scene& s, FlowHarness::End end) {
             // Nothing is arranged because the harness's default files already lack the marker.
             // The run ends waiting at the title screen, so 53 is also the last number handed
             // over.
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectTitleScreenWithDrive(s.h, "C:\\");
         }},
        {"NoGameProgram", 53, false, "menue.exe missing at the hand-off", "temp-files failure",
         "error notice and alarm tune, a new key ends the launcher (exit 0)",
         [](Scene& s) {
             // The flow reaches this program only after the enter key has started the hand-off, so
             // the start itself is undisturbed.
             fs::remove(s.h.game.path() / "menue.exe");
             s.h.type(keys::enter);
             s.h.typeAt(3, "k");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectPlainEnd(s.h, end);
             EXPECT_EQ(s.h.textAt(11, 14, 37), onScreen("Beim erstellen der temporären Dateien"));
             EXPECT_EQ(s.h.audio.played.size(), 1u);
         }},
        {"NoEmulatorForADosGame", 53, false, "menue.exe is a DOS program and no emulator is installed",
         "graphics failure", "error notice and alarm tune, a new key ends the launcher (exit 0)",
         [](Scene& s) {
             // "MZ" marks a DOS program, and with 62 more bytes the file is exactly 64 long, the
             // size of the old header. The filler also fills the field that would lead to a
             // Windows header: 0x01010101, far beyond the end of the file, so it cannot pass for a
             // Windows program.
             s.h.game.write("menue.exe", "MZ" + std::string(62, '\x01'));
             s.h.emulator.display.x11 = ":0";
             // An empty path means not found. Together with the snap directory inside the scratch
             // directory, it keeps an emulator installed on the test machine from being picked up.
             s.h.emulator.findProgram = [](std::string_view) { return fs::path{}; };
             s.h.emulator.places.snapDirectory = s.h.scratch.path() / "snap";
             s.h.type(keys::enter);
             s.h.typeAt(3, "k");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectPlainEnd(s.h, end);
             EXPECT_EQ(s.h.textAt(12, 14, 46), "Grafikmodus 13h konnte nicht gestartet werden!");
             EXPECT_FALSE(s.h.game.exists("DATA.LAB")) << "no level record";
         }},
        {"NoSoundSettingInFallback", 53, true,
         "Data\\Sound.lab missing when the FX-failure handler's speaker fallback reads it", "FX failure (its step)",
         "fatal report at 0006:0040, key prompt, exit 0",
         [](Scene& s) {
             fs::remove(s.h.game.path() / "Menue.snd");
             // The directory in place of the file raises the first failure and so brings the
             // FX-failure handler into play; the missing Sound.lab then fails inside that handler.
             // The second failure is the one this case is about.
             fs::create_directory(s.h.game.path() / "Menue.snd");
             fs::remove(s.h.game.path() / "Data/Sound.lab");
             s.h.type(keys::enter);
             s.h.typeAt(5, "q");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectFatalReport(s.h, end, "0006:0040");
             EXPECT_TRUE(s.h.terminal.showed("Schwerer Fehler beim Laden"));
         }},
        {"ChannelStillOpen", 55, true,
         "Menue.snd is empty and Sound.lab holds no record: the not-found notice's read of it "
         "fails and leaves channel 1 open; the FX-failure notice's own read opens channel 1",
         "FX failure (its speaker fallback)", "fatal report at 0006:0040, key prompt, exit 0",
         [](Scene& s) {
             s.h.game.write("Menue.snd", "");
             s.h.game.write("Data/Sound.lab", "");
             s.h.type(keys::enter);
             // Later than in the case before, because here two notices come before the key prompt.
             s.h.typeAt(20, "q");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectFatalReport(s.h, end, "0006:0040");
             EXPECT_TRUE(s.h.terminal.showed("Schwerer Fehler beim Laden"));
         }},
        {"ReadFault", 57, false,
         "the settings file is a link to /proc/self/mem, whose read at address 0 the system "
         "refuses with an I/O error",
         "start", "no notice; the title screen follows", [](Scene& s) { linkToOwnMemory(s, "Data/data.lab"); },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             // The very first read fails, so no drive was read. In SettingsCutShort the same start
             // does show one, because the second record was still complete.
             expectTitleScreenWithDrive(s.h, "");
             // Replacing the file on saving would have left a regular file in place of the link.
             EXPECT_TRUE(fs::is_symlink(s.h.game.path() / "Data/data.lab")) << "nothing was rewritten";
         }},
        {"DiskFull", 61, false, "temp drive D: a tmpfs of 8 KiB that fills up with the coin files",
         "temp-files failure", "error notice and alarm tune, a new key ends the launcher (exit 0)",
         [](Scene& s) {
             // Only the size is limited, so space runs out and not inodes. With pages of 4 KiB the
             // medium holds two pages of data, and each non-empty file takes at least one.
             s.mountDrive('d', "size=8k");
             s.h.writeSettings("0", "D:\\", "Auto");
             s.h.type(keys::enter);
             s.h.typeAt(3, "k");
         },
         [](const Scene& s, FlowHarness::End end) {
             expectPlainEnd(s.h, end);
             EXPECT_EQ(s.h.textAt(11, 14, 37), onScreen("Beim erstellen der temporären Dateien"));
             EXPECT_EQ(s.h.game.read("Data/data.lab").substr(0, 3), "0\r\n") << "the launch flag 1 is never written";
         }},
        {"SettingsCutShort", 62, false, "the settings file holds two records of three", "start",
         "no notice; the title screen shows the drive read",
         [](Scene& s) { s.h.game.write("Data/data.lab", "0\r\n\"C:\\\"\r\n"); },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             // Both records present were read before the end of the file was met, so the drive is
             // known although the read as a whole failed.
             expectTitleScreenWithDrive(s.h, "C:\\");
         }},
        {"DoubleColon", 64, false, "\"D:\" typed at the drive prompt: the temp drive D::\\", "drive failure",
         "drive notice and prompt again; the next letter leads to the title",
         [](Scene& s) {
             // The unmapped A: only serves to bring up the drive prompt and raises 71 first. The
             // prompt adds ":\" to what is typed, so "D:" becomes "D::\" and raises 64; the "c" at
             // 6 answers the second prompt. The last number handed over is then 64.
             s.h.writeSettings("0", "A:\\", "Auto");
             s.h.typeAt(2.5, "D:\r");
             s.h.typeAt(6, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             EXPECT_TRUE(s.h.terminal.showed("Aktuelles Laufwerk: D::\\"));
             expectDriveNoticeThenTitle(s.h, "c:\\");
         }},
        {"NoInodeLeft", 67, false, "temp drive D: a tmpfs without a free inode (nr_inodes=1): no entry for test.lab",
         "drive failure", "drive notice and prompt, then the title screen",
         [](Scene& s) {
             // The root directory takes the only inode, while 64 KiB stay free. The system reports
             // ENOSPC for a full medium and for missing inodes alike, so together with DiskFull
             // this case checks that 61 and 67 are told apart.
             s.mountDrive('d', "size=64k,nr_inodes=1");
             s.h.writeSettings("0", "D:\\", "Auto");
             s.h.typeAt(2.5, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectDriveNoticeThenTitle(s.h, "c:\\");
         }},
        {"UnmappedDrive", 68, false, "temp drive E: with no link in the drive map", "drive failure",
         "drive notice and prompt, then the title screen",
         [](Scene& s) {
             // The same arrangement as FloppyWithoutDisk but for the letter: an unmapped E: raises
             // 68, an unmapped A: raises 71.
             s.h.writeSettings("0", "E:\\", "Auto");
             s.h.typeAt(2.5, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectDriveNoticeThenTitle(s.h, "c:\\");
         }},
        {"WriteProtected", 70, false, "D: chosen in the setup menu is a read-only tmpfs", "setup failure",
         "\"Datentr\xC3\xA4ger nicht beschreibbar!\" for 5 s, then the setup menu",
         [](Scene& s) {
             s.mountDrive('d', "size=64k", MS_RDONLY);
             s.h.type(keys::esc);
             // Three steps down reach drive D: in the setup menu; two reach C:, as in
             // ReadOnlySettings. A change to the menu's order has to be followed here.
             s.h.typeAt(1.0, std::string(keys::down) + std::string(keys::down) + std::string(keys::down));
             s.h.typeAt(1.5, keys::enter);
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectSetupNoticeThenSetupMenu(s.h);
         }},
        {"FloppyWithoutDisk", 71, false, "temp drive A: unmapped: a floppy drive without a disk", "drive failure",
         "drive notice and prompt, then the title screen",
         [](Scene& s) {
             s.h.writeSettings("0", "A:\\", "Auto");
             s.h.typeAt(2.5, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectDriveNoticeThenTitle(s.h, "c:\\");
         }},
        {"LinkWithoutTarget", 71, false,
         "D: chosen in the setup menu links to a directory that is not there (no medium)", "setup failure",
         "\"Datentr\xC3\xA4ger nicht beschreibbar!\" for 5 s, then the setup menu",
         [](Scene& s) {
             // Here the drive letter is mapped and only the target is missing, which tells the
             // case apart from UnmappedDrive with its 68.
             s.h.mapDriveWithoutMedium('d');
             s.h.type(keys::esc);
             s.h.typeAt(1.0, std::string(keys::down) + std::string(keys::down) + std::string(keys::down));
             s.h.typeAt(1.5, keys::enter);
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectSetupNoticeThenSetupMenu(s.h);
         }},
        {"ReadOnlySettings", 75, false,
         "the settings file is read-only when the setup menu saves drive C:", "path prompt",
         "the path prompt; the typed path is made current, the save retried, and when it fails "
         "again the prompt is back",
         [](Scene& s) {
             s.makeReadOnly("Data/data.lab");
             s.h.type(keys::esc);
             s.h.typeAt(1.0, std::string(keys::down) + std::string(keys::down));
             s.h.typeAt(1.5, keys::enter);
             // Answers the path prompt and sets off the retry. The file is still read-only, so the
             // retry has to fail as well.
             s.h.typeAt(4.0, "C:\\\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             using F = platform::FailureNumber;
             // The whole list is compared and not just the last number, since all three failures
             // bear the same one and only their count shows that the save was tried again.
             EXPECT_EQ(s.h.failuresHandled, (std::vector<F>(3, F::pathFileAccessError)))
                 << "the start's reset of the settings, then the save and its retry: the prompt is back";
             EXPECT_EQ(s.h.finalState->gameDirectory, "C:\\") << "the typed path";
             EXPECT_TRUE(s.h.terminal.showed("Bitte Pfad den ganzen Pfad von Varnok angeben:"));
         }},
        {"PlantedDirectoryCapture", 75, false,
         "a read-only Pfad.lab on the temp drive that names another directory: the directory "
         "capture cannot write it",
         "drive failure",
         "drive notice and prompt, then the title screen; the planted text is "
         "never read",
         [](Scene& s) {
             // Pfad.lab is the file into which the directory capture writes its result. If the
             // failed write went unnoticed, this old text would be taken for the current
             // directory; the check on `gameDirectory` would show it.
             s.h.game.write("Pfad.lab", "C:\\PUB\\EVIL\r\n");
             s.makeReadOnly("Pfad.lab");
             s.h.type(keys::esc);
             s.h.typeAt(2.5, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectDriveNoticeThenTitle(s.h, "c:\\");
             EXPECT_NE(s.h.finalState->gameDirectory, "C:\\PUB\\EVIL");
             EXPECT_EQ(s.h.game.read("Pfad.lab"), "C:\\PUB\\EVIL\r\n");
         }},
        {"DirectoryInPlaceOfFxFile", 75, false, "Menue.snd is a directory", "FX failure",
         "notice and speaker fallback, the open retried 3 times, then the next file "
         "and the hand-off",
         [](Scene& s) {
             fs::remove(s.h.game.path() / "Menue.snd");
             // A missing file would raise 53; a directory of that name can be found but not opened
             // as a file, which gives 75.
             fs::create_directory(s.h.game.path() / "Menue.snd");
             s.h.type(keys::enter);
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::handedOff) << s.h.dump();
             EXPECT_TRUE(s.h.terminal.showed("Schwerer Fehler beim Laden"));
             EXPECT_TRUE(s.h.terminal.showed("Sound wird auf Speaker-Sound gestellt!"));
             EXPECT_EQ(s.h.game.read("Data/Sound.lab"), "1\r\n") << "switched to speaker sound";
             // One tune for the first try and one for each of the 3 retries make 4; after that the
             // handler goes on to the next file, so the run still ends with the hand-off.
             EXPECT_EQ(s.h.audio.played.size(), 4u) << "the alarm tune at the first try and each retry";
         }},
        {"MissingDirectory", 76, false, "temp drive C:\\NOPE\\, a directory that does not exist", "drive failure",
         "drive notice and prompt, then the title screen",
         [](Scene& s) {
             s.h.writeSettings("0", "C:\\NOPE\\", "Auto");
             s.h.typeAt(2.5, "c\r");
         },
         [](const Scene& s, FlowHarness::End end) {
             EXPECT_EQ(end, FlowHarness::End::waitingForKey);
             expectDriveNoticeThenTitle(s.h, "c:\\");
         }},
    };
    return cases;
}

// The numbers of the table that no host condition raises in the launcher, and why.
const std::map<int, const char*>& unreachable() {
    // The last test fails both for a number that is neither here nor reached and for one that is
    // here and reached all the same. An entry therefore has to be removed when a case for its
    // number is added.
    static const std::map<int, const char*> reasons = {
        {7, "fxTable needs at most 2185 x 30 bytes: only an exhausted memory refuses it, and "
            "then far more than the launcher fails"},
        {9, "the FX check answers a record count outside 1-2184 with the wrong-format notice "
            "before it re-sizes; the first re-sizing asks for 500"},
        {52, "the launcher's calls name channel 1 and fixed, non-empty file names"},
        {54, "each channel is used only in the mode it was opened in"},
        {72, "no host file system here reports a medium of the wrong type (EMEDIUMTYPE) for a "
             "file"},
    };
    return reasons;
}

// Runs one case: arranges it, runs the flow, checks the number and the reaction.
std::optional<Reached> runCase(const FaultCase& fault, std::string& cannotRun) {
    // Lives until the function returns, so the mounts are still in place for `check` and are gone
    // before the next case.
    Scene scene;
    fault.arrange(scene);
    if (scene.cannotRun) {
        // `cannotRun` is written only together with the empty result; after a completed run it
        // keeps the caller's value.
        cannotRun = *scene.cannotRun;
        return std::nullopt;
    }
    const FlowHarness::End end = scene.h.run();
    const auto& handled = scene.h.failuresHandled;
    // A run can hand over several numbers, and the last is taken: DoubleColon has 71 first and
    // then 64. An empty list gives 0, a number no case expects.
    Reached reached{handled.empty() ? 0 : static_cast<int>(handled.back()), reportedNumber(scene.h)};
    const int number = fault.viaReport ? reached.reported : reached.handed;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; this way the
    // reaction is still checked after a wrong number.
    EXPECT_EQ(number, fault.number) << fault.condition << "\n" << scene.h.dump();
    fault.check(scene, end);
    return reached;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.number << " " << fault.name; }

class FailureTable : public testing::TestWithParam<FaultCase> {};

TEST_P(FailureTable, TheConditionRaisesItsNumberAndTheHandlerInForceReacts) {
    std::string cannotRun;
    // GTEST_SKIP returns from the function it stands in, so it has to be here in the test body and
    // not in runCase.
    if (!runCase(GetParam(), cannotRun)) GTEST_SKIP() << cannotRun;
}

INSTANTIATE_TEST_SUITE_P(HostConditions, FailureTable, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             // Gives names such as 53_NoGameProgram. The number alone would not
                             // do, as several cases share 53, 71 or 75.
                             return std::to_string(param.param.number) + "_" + param.param.name;
                         });

// The failure texts are CP437, as the launcher shows them; the table and the test messages go to
// the host's output and need UTF-8.
std::string utf8Text(int number) {
    return platform::cp437ToUtf8(platform::failureText(platform::FailureNumber{number}));
}

// Runs every case itself instead of collecting results from FailureTable, whose tests may be
// filtered out or run in another process. The expectations inside runCase count here too, so a
// case that fails there also fails this test.
TEST(FailureTableReport, EveryNumberIsReachedOrSaysWhyNot) {
    // Ordered by number, so the reasons added after the cases still print at their place; cases
    // with the same number stay in the order of the list.
    std::map<int, std::vector<std::string>> rows;
    std::map<int, bool> reached;
    std::map<int, bool> notRunHere; // a medium this host does not let the test mount
    for (const auto& fault : faultCases()) {
        std::string cannotRun;
        const auto result = runCase(fault, cannotRun);
        // 0 stands for a case that was not run. No case expects 0, so it can never pass for a
        // match below.
        const int number = !result ? 0 : fault.viaReport ? result->reported : result->handed;
        // The described reaction is printed only if the expected number really came; otherwise the
        // row says what came instead or why nothing was run.
        const std::string how = !result                  ? "NOT RUN (" + cannotRun + ")"
                                : number == fault.number ? fault.reaction
                                                         : "GOT " + std::to_string(number) + " INSTEAD";
        rows[fault.number].push_back("| " + std::to_string(fault.number) + " | " + utf8Text(fault.number) + " | " +
                                     fault.condition + " | " + fault.handler + " | " + how + " |");
        // One matching case is enough for its number; the others that share it are judged by their
        // own expectations in runCase.
        if (number == fault.number) reached[fault.number] = true;
        // Excuses a number such as 61 or 70, whose cases need a mount, on a host that refuses
        // mounts; otherwise the check at the end would call it unexplained.
        if (!result) notRunHere[fault.number] = true;
    }
    for (const auto& [number, why] : unreachable()) {
        rows[number].push_back("| " + std::to_string(number) + " | " + utf8Text(number) +
                               " | not raised by any host condition: " + why + " | - | - |");
    }

    std::cout << "\nFailure numbers reached by real host conditions:\n"
              << "| No. | Text | Condition | Handler in force | Reaction |\n"
              << "|---|---|---|---|---|\n";
    for (const auto& [number, lines] : rows) {
        for (const auto& line : lines) std::cout << line << "\n";
    }
    std::cout << std::flush;

    // The text given for number 0 serves as the mark of a number without a text of its own:
    // whatever has the same text is left out of the check.
    const std::string noText = std::string(platform::failureText(platform::FailureNumber{}));
    for (int number = 1; number <= 255; ++number) {
        if (platform::failureText(platform::FailureNumber{number}) == noText) continue;
        // Asking with [] enters false for a number not yet in the map, which does no harm as these
        // two maps are not printed.
        EXPECT_TRUE(reached[number] || notRunHere[number] || unreachable().contains(number))
            << number << " (" << utf8Text(number) << ") is neither reached nor explained";
        // A number both reached and listed as unreachable means that the reason given for it is
        // wrong.
        EXPECT_FALSE(reached[number] && unreachable().contains(number)) << number;
    }
}

} // namespace
