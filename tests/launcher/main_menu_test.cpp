// The title screen, the drive probe, the drive prompt and the fatal report it can lead to.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/flow_harness.h"

namespace {

using testing_support::cp437;
using testing_support::FlowHarness;

// A text and the place of its first letter, with rows and columns counted from 1.
struct Placed {
    int row;
    int column;
    const char* utf8;
};

TEST(MainMenu, TitleScreenHasEveryTextAtItsPlaceAndColour) {
    FlowHarness h;
    h.terminal.send("x");
    // The cursor key begins with the same byte as the Esc key. It must be read as one sequence, or
    // this would open the setup.
    h.terminal.send("\x1b[B");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey) << "letters and cursor keys change nothing";
    const Placed texts[] = {
        {9, 35, "Varnok"},
        {11, 25, "ESC   --> Setup starten"},
        {13, 25, "Enter --> Spiel starten"},
        {16, 25, "aktives Laufwerk: C:\\"},
        {17, 25, "Bitte Taste drücken..."},
        {4, 10, "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !"},
        {20, 10, "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !"},
    };
    for (const auto& t : texts) {
        // The screen holds code page 437, with one byte to a cell. In UTF-8 the ü of drücken takes
        // two bytes, so the length has to be taken after the conversion.
        const std::string text = cp437(t.utf8);
        EXPECT_EQ(h.textAt(t.row, t.column, text.size()), text) << h.dump();
        EXPECT_EQ(h.foreground(t.row, t.column), t.row == 9 ? 14 : 15) << t.utf8;
        EXPECT_EQ(h.background(t.row, t.column), 0) << t.utf8;
    }
    const std::string credits = h.row(23);
    // More than 49 characters, the first 49 of them blank as checked below, put the start of the
    // credit line at column 50 or later.
    EXPECT_GT(credits.size(), 49u);
    EXPECT_LE(credits.size(), 79u) << "the credit line starts at column 50 and ends on the row";
    EXPECT_EQ(h.textAt(23, 1, 49), std::string(49, ' '));
    EXPECT_FALSE(h.consoleView().screen().cursorVisible());
    EXPECT_FALSE(h.game.exists("test.lab")) << "the probe's file is deleted again";
}

TEST(MainMenu, EnterLeadsToTheStartSequenceAndEscToTheSetup) {
    FlowHarness enter;
    enter.type("\r");
    EXPECT_EQ(enter.run(), FlowHarness::End::handedOff);

    FlowHarness esc;
    // The Esc key as terminals with the extended keyboard protocol send it: the key's code 27 in a
    // sequence that ends in u.
    esc.type("\x1b[27u");
    EXPECT_EQ(esc.run(), FlowHarness::End::waitingForKey);
    EXPECT_EQ(esc.textAt(2, 34, 9), cp437("Setupmenü")) << esc.dump();
}

TEST(MainMenu, AnEmptyFloppyDriveBringsThePromptAndATypedLetterIsSaved) {
    FlowHarness h;
    h.writeSettings("1", "A:\\", "Naricht");
    // Typed after the two-second sleep, when the line editor is already waiting.
    h.typeAt(2.5, "c\r");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    // The letter is completed with a colon and a backslash and keeps its small form; the other two
    // records come back unchanged.
    EXPECT_EQ(h.game.read("Data/data.lab"), "1\r\n\"c:\\\"\r\n\"Naricht\"\r\n")
        << "three records, the launch flag as read at start";
    EXPECT_EQ(h.row(16), std::string(24, ' ') + "aktives Laufwerk: c:\\") << h.dump();
}

// No key is typed, so the run stops at the prompt and the final screen shows the whole notice.
TEST(MainMenu, DriveNoticeShowsFehlerFirstAndThePromptTwoSecondsLater) {
    FlowHarness h;
    h.writeSettings("0", "A:\\", "Auto");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    EXPECT_EQ(h.textAt(11, 25, 7), "Fehler!") << h.dump();
    EXPECT_EQ(h.textAt(12, 20, 46), "Eingestelltes Laufwerk ist nicht beschreibbar!");
    EXPECT_EQ(h.textAt(14, 20, 27), "!!! Nur den Buchstaben !!!!");
    EXPECT_EQ(h.textAt(16, 20, 23), "Aktuelles Laufwerk: A:\\");
    EXPECT_EQ(h.textAt(13, 20, 51), "bitte geben sie ein andren Laufwerksbuchstaben an: ");
    // The sleep is counted in ticks of the PC timer, about 18.2 a second: 36 ticks of 65536 /
    // 1193182 seconds make 1.98 seconds, a little under two.
    EXPECT_NEAR(h.elapsed(), 36 * 65536.0 / 1193182, 0.06) << "the two-second sleep";
    EXPECT_TRUE(h.consoleView().screen().cursorVisible()) << "the line editor shows the cursor";
}

TEST(MainMenu, ATypedDriveWithItsColonFailsTheProbeAgain) {
    FlowHarness h;
    h.writeSettings("0", "A:\\", "Auto");
    h.typeAt(2.5, "D:\r");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    // The colon and backslash are added to whatever was typed, so D: turns into D::\, a name the
    // next probe refuses.
    EXPECT_EQ(h.finalState->tempDrive, "D::\\");
    EXPECT_EQ(h.game.read("Data/data.lab"), "0\r\n\"D::\\\"\r\n\"Auto\"\r\n");
    EXPECT_EQ(h.textAt(16, 20, 24), "Aktuelles Laufwerk: D::\\") << h.dump();
    using F = platform::FailureNumber;
    EXPECT_EQ(h.failuresHandled, (std::vector<F>{F::diskNotReady, F::diskNotReady, F::badFileName}))
        << "the start's look for the end marker on A:, then the probes of A:\\ and D::\\";
}

// A key pressed during this sleep is kept, unlike one typed ahead of the notices of the sound file
// check. With the c at 0.5 and the Enter at 3.0 the prompt reads a complete answer.
TEST(MainMenu, AKeyDuringTheSleepBecomesTheFirstTypedCharacter) {
    FlowHarness h;
    h.writeSettings("0", "A:\\", "Auto");
    h.typeAt(0.5, "c");
    h.typeAt(3.0, "\r");
    EXPECT_EQ(h.run(), FlowHarness::End::waitingForKey);
    EXPECT_LT(h.elapsed(), 3.5);
    EXPECT_EQ(h.finalState->tempDrive, "c:\\");
}

TEST(MainMenu, ARewriteThatFailsInsideTheNoticeGivesTheFatalReport) {
    FlowHarness h;
    h.writeSettings("0", "A:\\", "Auto");
    ::chmod((h.game.path() / "Data/data.lab").c_str(), 0444);
    h.typeAt(2.5, "c\r");
    // Comes after the failed save and answers the key prompt below the report.
    h.typeAt(4.0, "q");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_EQ(h.exitCode, 3) << "the fatal report";
    int reportRow = 0;
    // The report's row depends on what was on the screen before it, so it is searched for by its
    // first words. Rows start at 1, which leaves 0 to mean not found.
    for (int r = 1; r <= 25; ++r) {
        if (h.row(r).rfind("Pfad-/Datei-Zugriffsfehler", 0) == 0) reportRow = r;
    }
    ASSERT_NE(reportRow, 0) << h.dump();
    EXPECT_EQ(h.row(reportRow), "Pfad-/Datei-Zugriffsfehler in Zeile 0 von Modul START    an Adresse 0002:0080");
    EXPECT_EQ(h.row(reportRow + 2), cp437("Beliebige Taste zum Fortsetzen drücken"));
    EXPECT_FALSE(h.terminal.scriptLeft()) << "the key prompt took the key";
}

TEST(MainMenu, FatalReportGoesToAPlainStandardOutputWithoutKeyPrompt) {
    FlowHarness h;
    // With the output not on a terminal, the report is written as plain text between line breaks,
    // and the run ends without asking for a key.
    h.terminal.setStandardStreamsAreTerminal(false);
    // Holds two records here, the flag and the drive; the run still gets as far as the prompt and
    // the failed save.
    h.game.write("Data/data.lab", "0\r\n\"A:\\\"\r\n");
    ::chmod((h.game.path() / "Data/data.lab").c_str(), 0444);
    h.typeAt(2.5, "c\r");
    EXPECT_EQ(h.run(), FlowHarness::End::exited);
    EXPECT_EQ(h.terminal.standardOutput(),
              "\r\nPfad-/Datei-Zugriffsfehler in Zeile 0 von Modul START    an Adresse 0002:0080\r\n");
}

} // namespace
