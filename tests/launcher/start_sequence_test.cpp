// The start sequence: graphics proof, the files for the game, the hand-off and its fatal notices.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "support/flow_harness.h"
#include "support/listening_socket.h"

namespace {

namespace fs = std::filesystem;
using platform::HostCause;
using testing_support::cp437;
using testing_support::FlowHarness;

// One hundred zeros, each on a line with a DOS line end, 300 bytes in all. Each of the twenty coin
// files must hold exactly this.
std::string coinFile() {
    std::string coins;
    for (int i = 0; i < 100; ++i) coins += "0\r\n";
    return coins;
}

TEST(StartSequence, AFullRunLeavesTheGameItsFilesAndHandsOff) {
    FlowHarness h;
    // The settings start with 0 as their first value. The check of data.lab below expects 1 there,
    // with the drive and the mode unchanged.
    h.writeSettings("0", "C:\\", "Manuel");
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.game.read("DATA.LAB"), "\"lev03-\"\r\n");
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(h.game.read("MUENZE" + std::to_string(k) + ".LAB"), coinFile()) << k;
    EXPECT_EQ(h.game.read("Data/data.lab"), "1\r\n\"C:\\\"\r\n\"Manuel\"\r\n\"Unbenannt\"\r\n0\r\n");
    EXPECT_EQ(std::filesystem::path(h.handedOff->path).filename(), "menue.exe");
    EXPECT_FALSE(h.terminal.releasedForGood()) << "the game gets the keys' signals as they were";
    // The wait notice is still on the screen at the hand-off, so nothing has cleared it in
    // between.
    EXPECT_EQ(h.textAt(13, 30, 15), "Bitte Warten...") << h.dump();
    EXPECT_GE(h.elapsed(), 1.0) << "the one-second wait";
    EXPECT_TRUE(h.audio.played.empty());
    EXPECT_EQ(h.game.read("Data/Sound.lab"), "2\r\n") << "valid FX files leave the sound setting alone";
    ASSERT_TRUE(h.finalState);
    EXPECT_EQ(h.finalState->fxTable.size(), 3u) << "the records of Bigscore.snd, from 1";
    EXPECT_TRUE(h.terminal.released()) << "the terminal is given back before the hand-off";
}

// Z: is a drive like any other: the last letter, typed at the drive prompt or saved as the temp
// drive, takes the game's files as D: does (the emulator's own Z: is the emulator's concern).
TEST(StartSequence, EveryLetterUpToZIsATempDrive) {
    for (const char letter : {'D', 'Y', 'Z'}) {
        SCOPED_TRACE(std::string(1, letter));
        // Each letter takes both ways in: typed at the prompt, or already stored in the settings.
        // Both must end with the same files on the drive and the same settings.
        for (const bool typed : {false, true}) {
            FlowHarness h;
            // The drive links have lower-case names, so D becomes d by the distance between the
            // two alphabets.
            const auto drive = h.mapDrive(static_cast<char>(letter - 'A' + 'a'));
            if (typed) {
                h.writeSettings("0", "A:\\", "Auto"); // no disk: the drive prompt
                h.typeAt(2.5, std::string(1, letter) + "\r");
                h.typeAt(3.0, "\r");
            } else {
                h.writeSettings("0", std::string(1, letter) + ":\\", "Auto");
                h.type("\r");
            }
            ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << (typed ? "typed\n" : "saved\n") << h.dump();
            EXPECT_TRUE(std::filesystem::exists(drive / "MUENZE20.LAB"));
            EXPECT_TRUE(std::filesystem::exists(drive / "DATA.LAB"));
            // A typed letter is stored as well, replacing the A: that was there. Both ways
            // therefore expect the same text.
            EXPECT_EQ(h.game.read("Data/data.lab"),
                      "1\r\n\"" + std::string(1, letter) + ":\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
        }
    }
}

TEST(StartSequence, WithoutGraphicsTheNoticeEndsAfterANewKey) {
    FlowHarness h;
    // The game program is not a DOS program in this test, so its graphics depend on the terminal's
    // colours. DosGame covers the other case.
    h.terminal.setCanShow256Colours(false);
    h.type("\r");
    h.type("x"); // typed before the notice: thrown away
    h.typeAt(5.0, "y");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_EQ(h.exitCode, 2) << "the start abandoned";
    EXPECT_GE(h.elapsed(), 5.0) << "only the key after the notice ends it";
    EXPECT_EQ(h.textAt(11, 30, 13), "! E R R O R !") << h.dump();
    EXPECT_EQ(h.foreground(11, 30), 4);
    EXPECT_EQ(h.textAt(12, 14, 46), "Grafikmodus 13h konnte nicht gestartet werden!");
    EXPECT_EQ(h.foreground(12, 14), 0);
    EXPECT_EQ(h.background(12, 14), 4);
    EXPECT_EQ(h.textAt(13, 28, 17), "!Programmabbruch!");
    // The notice plays a single sound of 17 tones, and only once, although keys were waiting when
    // it came up.
    ASSERT_EQ(h.audio.played.size(), 1u);
    EXPECT_EQ(h.audio.played[0].tones.size(), 17u);
    // The graphics are tried before the level record is written, so a start that ends here leaves
    // no such file behind.
    EXPECT_FALSE(h.game.exists("DATA.LAB"));
    EXPECT_EQ(h.row(1), "") << "no fatal report";
}

TEST(StartSequence, AMissingGameProgramGivesTheTempFilesNotice) {
    FlowHarness h;
    // The missing program is noticed late: the coin files and the settings are already written by
    // then, as the last checks show. The notice is the one for the temporary files and not the one
    // for graphics.
    std::filesystem::remove(h.game.path() / "menue.exe");
    h.type("\r");
    h.typeAt(3.0, "k");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    const struct {
        int row, column;
        const char* utf8;
        int fg, bg;
    } lines[] = {
        {10, 30, "! E R R O R !", 4, 0},
        {11, 14, "Beim erstellen der temporären Dateien", 10, 4},
        {12, 14, "ist ein Fehler aufgetrehten.", 10, 4},
        {13, 14, "Ändern sie das Laufwerk im Setupmenü!", 10, 4},
        {14, 28, "!Programmabbruch!", 10, 4},
    };
    for (const auto& l : lines) {
        const std::string text = cp437(l.utf8);
        EXPECT_EQ(h.textAt(l.row, l.column, text.size()), text) << h.dump();
        EXPECT_EQ(h.foreground(l.row, l.column), l.fg) << l.utf8;
        EXPECT_EQ(h.background(l.row, l.column), l.bg) << l.utf8;
    }
    EXPECT_EQ(h.audio.played.size(), 1u);
    EXPECT_TRUE(h.game.exists("MUENZE20.LAB"));
    EXPECT_EQ(h.game.read("Data/data.lab").substr(0, 3), "1\r\n");
}

TEST(StartSequence, ALevelRecordThatCannotBeWrittenGivesTheGraphicsNotice) {
    FlowHarness h;
    // DOS names ignore case, so the folder Data.lab occupies the name DATA.LAB and the record
    // cannot be created. The level record comes before the coin files, which is why MUENZE1.LAB
    // must be missing.
    std::filesystem::create_directories(h.game.path() / "Data.lab"); // a directory in its place
    h.type("\r");
    h.typeAt(3.0, "k");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_EQ(h.textAt(12, 14, 46), "Grafikmodus 13h konnte nicht gestartet werden!") << h.dump();
    EXPECT_FALSE(h.game.exists("MUENZE1.LAB"));
}

// A game program that is a DOS program, handed to a stand-in DOSBox-X in the scratch folder whose
// window opens on a display socket there.
struct DosGame {
    // Sets up a complete, working DOS start; a test then takes away or replaces the part it is
    // about. The MZ at the front marks menue.exe as a DOS program. The emulator is named directly,
    // and the snap folder is moved into the scratch folder so that Snaps installed on the machine
    // play no part.
    DosGame() {
        h.game.write("menue.exe", "MZ" + std::string(62, '\x01'));
        h.scratch.write("bin/dosbox-x", "#!/bin/sh\nexit 0\n");
        ::chmod(emulator().c_str(), 0755);
        h.emulator.choice = emulator().string();
        h.emulator.places.snapDirectory = h.scratch.path() / "snap";
        h.emulator.display.x11 = display().string();
    }
    fs::path emulator() const { return h.scratch.path() / "bin" / "dosbox-x"; }
    fs::path display() const { return h.scratch.path() / "X0"; }

    // Must stay declared before server: members are initialised in this order, and display() needs
    // the harness's scratch folder to make the socket's path.
    FlowHarness h;
    testing_support::ListeningSocket server = testing_support::ListeningSocket::atPath(display());
};

// The game's graphics appear in the emulator's window: the terminal's colours do not decide.
TEST(DosGameProof, ATerminalOfSixteenColoursStartsADosGame) {
    DosGame dos;
    FlowHarness& h = dos.h;
    // The same setting ends the start with the graphics notice when the game is not a DOS program.
    h.terminal.setCanShow256Colours(false);
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    // What is handed over to is the emulator, not menue.exe as in a start without one.
    EXPECT_EQ(h.handedOff->path, dos.emulator().string());
    EXPECT_EQ(h.textAt(13, 30, 15), "Bitte Warten...") << h.dump();
    EXPECT_TRUE(h.game.exists("DATA.LAB"));
    EXPECT_TRUE(h.game.exists("MUENZE20.LAB"));
}

// A `dosbox` on PATH is asked what it is (a program run) while "Bitte Warten..." stands, before the
// game's files are written, and once.
TEST(DosGameProof, ADosboxIsAskedWhatItIsDuringTheWait) {
    DosGame dos;
    FlowHarness& h = dos.h;
    const fs::path asked = h.scratch.path() / "asked";
    const fs::path levelRecord = h.game.path() / "DATA.LAB";
    h.scratch.write("bin/dosbox", "#!/bin/sh\n"
                                  "if [ -e '" +
                                      levelRecord.string() +
                                      "' ]; then echo after-the-files; "
                                      "else echo before-the-files; fi >> '" +
                                      asked.string() +
                                      "'\n"
                                      "echo 'DOSBox version 0.74-3'\n");
    ::chmod((h.scratch.path() / "bin" / "dosbox").c_str(), 0755);
    // With dosbox-x gone and no choice set, the search path leads to the dosbox script alone.
    fs::remove(dos.emulator());
    h.emulator.choice.clear();
    h.emulator.places.searchPath = (h.scratch.path() / "bin").string();
    // Stays empty until the notice is first shown, which keeps "never shown" apart from "shown,
    // and not yet asked".
    std::optional<bool> askedBeforeTheNotice;
    // Runs for each screen presented, but keeps the answer of the first one that carries the
    // notice. Later screens would find the file present and spoil the result.
    h.terminal.setOnPresent([&](const platform::Screen& screen) {
        if (!askedBeforeTheNotice && screen.rowText(13).find("Bitte Warten...") != std::string::npos)
            askedBeforeTheNotice = fs::exists(asked);
    });
    h.type("\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.handedOff->path, (h.scratch.path() / "bin" / "dosbox").string());
    ASSERT_TRUE(askedBeforeTheNotice);
    EXPECT_FALSE(*askedBeforeTheNotice) << "asked before the notice was on the screen";
    // The exact text proves two things at once: one line means asked once, and its words mean
    // before the level record was written.
    EXPECT_EQ(h.scratch.read("asked"), "before-the-files\n");
}

// Without an emulator, or without a display that answers, a DOS game cannot show its graphics
// whatever the terminal shows: the graphics notice, before any file of the game is written, and
// the cause kept for the line after the end.
TEST(DosGameProof, WithoutTheEmulatorsWindowTheGraphicsNoticeEndsTheStart) {
    const struct {
        const char* name;
        std::function<void(FlowHarness&)> arrange;
        HostCause cause; // its kind only
    } cases[] = {
        {"no emulator",
         [](FlowHarness& h) {
             h.emulator.choice.clear();
             // An empty path stands for a program that was not found. Replacing the search makes
             // the result independent of what the machine has installed.
             h.emulator.findProgram = [](std::string_view) { return fs::path{}; };
         },
         platform::EmulatorMissing{}},
        {"a display that does not answer",
         [](FlowHarness& h) {
             // A second socket path is used because the server of DosGame still listens on X0.
             testing_support::leaveDeadSocket(h.scratch.path() / "X1");
             h.emulator.display.x11 = (h.scratch.path() / "X1").string();
         },
         platform::DisplayNotAnswering{}},
        {"no display named", [](FlowHarness& h) { h.emulator.display = {}; }, platform::NoDisplay{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, and only then changed by arrange, so each failure has a single
        // cause in an otherwise working setup.
        DosGame dos;
        FlowHarness& h = dos.h;
        c.arrange(h);
        h.type("\r");
        h.typeAt(5.0, "y");
        EXPECT_EQ(h.run(), FlowHarness::End::exited);
        EXPECT_EQ(h.exitCode, 2) << "the start abandoned";
        EXPECT_EQ(h.textAt(12, 14, 46), "Grafikmodus 13h konnte nicht gestartet werden!") << h.dump();
        EXPECT_FALSE(h.game.exists("DATA.LAB")) << "no level record";
        ASSERT_TRUE(h.ending.cause);
        // Compares which alternative of the variant is held and not its contents, as the table
        // gives default values without paths or names.
        EXPECT_EQ(h.ending.cause->index(), c.cause.index());
    }
}

} // namespace
