// The emulator's command line built from drives, place, program and arguments, with the names
// and paths that cannot be put to it safely refused.
#include "platform/emulator/emulator_command_line.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::EmulatorDrive;
using platform::EmulatorRun;

// The launcher's usual run: C: the game directory, D: the temp drive, in C:\GAMES.
EmulatorRun usualRun() {
    // Every case starts from a fresh run built here, so what one case edits cannot reach the next.
    EmulatorRun run;
    // The order counts: setC writes to the first drive, the floppy case copies the first two by
    // index, and RootAndOnlyC drops D by removing the last.
    run.drives = {{'C', "/home/spieler/varnok"}, {'D', "/home/spieler/.config/varnok/dosdevices/d:"}};
    run.currentDrive = 'C';
    // Directory and program are held as single names without drive or backslashes. {"GAMES"} comes
    // out as "CD \GAMES", and an empty list means the root.
    run.currentDirectory = {"GAMES"};
    run.program = {'C', {"GAMES", "MENUE.EXE"}};
    return run;
}

// The whole vector is compared, so the order is fixed too: the mounts come before the change of
// drive, the drive before its directory, and EXIT after the program. Each command is one argument
// with its own "-c" in front, and the quotes around a host path are part of that argument's text.
TEST(EmulatorCommandLine, MountsTheDrivesGoesToThePlaceRunsTheProgramAndEnds) {
    const auto line = platform::emulatorCommandLine(usualRun());
    ASSERT_FALSE(line.unfit);
    EXPECT_EQ(line.arguments, (std::vector<std::string>{
                                  "-c",
                                  "MOUNT C \"/home/spieler/varnok\"",
                                  "-c",
                                  "MOUNT D \"/home/spieler/.config/varnok/dosdevices/d:\"",
                                  "-c",
                                  "C:",
                                  "-c",
                                  "CD \\GAMES",
                                  "-c",
                                  "C:\\GAMES\\MENUE.EXE",
                                  "-c",
                                  "EXIT",
                              }));
}

// A run changed by one edit, and the "-c" commands it gives, or none for failure 53.
struct LineCase {
    // Also the suffix of the test's name, so it must be unique in the list and hold only letters
    // and digits.
    std::string name;
    std::function<void(EmulatorRun&)> edit;
    std::vector<std::string> commands; // empty: refused with 53
};

// Lets a failing case print its name instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class EmulatorCommands : public ::testing::TestWithParam<LineCase> {};

// Applies the case's edit to the usual run, builds the line, then either expects a refusal or
// strips the "-c" arguments and compares the bare commands.
TEST_P(EmulatorCommands, AreBuiltOrRefusedWith53) {
    const auto& c = GetParam();
    EmulatorRun run = usualRun();
    c.edit(run);
    const auto line = platform::emulatorCommandLine(run);
    // An empty list can stand for a refusal because each accepted run in the table ends at least
    // with EXIT. A refused run must also give no arguments at all, not the part built before the
    // fault was found.
    if (c.commands.empty()) {
        EXPECT_TRUE(line.unfit);
        EXPECT_TRUE(line.arguments.empty());
        return;
    }
    ASSERT_FALSE(line.unfit);
    ASSERT_FALSE(line.arguments.empty());
    std::vector<std::string> commands;
    // Takes the arguments in pairs. The bound i + 1 keeps an odd count from reading past the end:
    // with three arguments only the first pair is read, and the check for an even count after the
    // loop reports the leftover one.
    for (std::size_t i = 0; i + 1 < line.arguments.size(); i += 2) {
        EXPECT_EQ(line.arguments[i], "-c");
        commands.push_back(line.arguments[i + 1]);
    }
    EXPECT_EQ(line.arguments.size() % 2, 0u);
    EXPECT_EQ(commands, c.commands);
}

// These repeat the drive roots of usualRun as they look once mounted; a change there must be made
// here as well.
const std::string mountC = "MOUNT C \"/home/spieler/varnok\"";
const std::string mountD = "MOUNT D \"/home/spieler/.config/varnok/dosdevices/d:\"";

// Replaces the root of whichever drive is first, without looking at its letter, so it fits only a
// run whose drives still stand in their usual order.
void setC(EmulatorRun& run, const std::string& path) { run.drives[0].root = path; }

// The accepted runs come first, the refused ones after them. Several limits are tested from both
// sides, such as eight letters against nine in a name, so a limit that moves by one fails a case.
INSTANTIATE_TEST_SUITE_P(
    Runs, EmulatorCommands,
    ::testing::Values(
        LineCase{"RootAndOnlyC",
                 [](EmulatorRun& r) {
                     // Without D there is one MOUNT, and with an empty directory no CD stands
                     // between "C:" and the program. The program is given anew because the usual
                     // one lies in GAMES.
                     r.drives.pop_back();
                     r.currentDirectory.clear();
                     r.program = {'C', {"MENUE.EXE"}};
                 },
                 {mountC, "C:", "C:\\MENUE.EXE", "EXIT"}},
        LineCase{"FloppiesAsFloppiesAndTheCurrentDriveD",
                 [](EmulatorRun& r) {
                     // The new list copies the old C and D before it replaces them. Only A and B
                     // get "-t floppy".
                     r.drives = {{'A', "/media/floppy"}, {'B', "/media/b"}, r.drives[0], r.drives[1]};
                     r.currentDrive = 'D';
                     r.currentDirectory = {"SPIEL", "V1"};
                     r.program = {'D', {"SPIEL", "V1", "MENUE.EXE"}};
                 },
                 {"MOUNT A \"/media/floppy\" -t floppy", "MOUNT B \"/media/b\" -t floppy", mountC, mountD,
                  "D:", "CD \\SPIEL\\V1", "D:\\SPIEL\\V1\\MENUE.EXE", "EXIT"}},
        LineCase{"ArgumentsFollowTheProgramWithPercentDoubled",
                 [](EmulatorRun& r) {
                     // Arguments are joined with single blanks and not quoted, so "zwei drei"
                     // reaches the program as two words. The one percent sign becomes two.
                     r.arguments = {"--eins", "zwei drei", "100%"};
                 },
                 {mountC, mountD, "C:", "CD \\GAMES", "C:\\GAMES\\MENUE.EXE --eins zwei drei 100%%", "EXIT"}},
        LineCase{
            "HostPathCharactersStayInsideTheQuotes",
            [](EmulatorRun& r) { setC(r, "/spiele/a b&c|d;e>f<g'h\\i"); },
            {"MOUNT C \"/spiele/a b&c|d;e>f<g'h\\i\"", mountD, "C:", "CD \\GAMES", "C:\\GAMES\\MENUE.EXE", "EXIT"}},
        LineCase{"PercentInAPathIsDoubled",
                 [](EmulatorRun& r) { setC(r, "/spiele/%PATH%"); },
                 {"MOUNT C \"/spiele/%%PATH%%\"", mountD, "C:", "CD \\GAMES", "C:\\GAMES\\MENUE.EXE", "EXIT"}},
        LineCase{"AnUmlautInAHostPathIsPassedAsItIs",
                 [](EmulatorRun& r) { setC(r, "/home/j\xC3\xBCrgen"); },
                 {"MOUNT C \"/home/j\xC3\xBCrgen\"", mountD, "C:", "CD \\GAMES", "C:\\GAMES\\MENUE.EXE", "EXIT"}},
        LineCase{"DriveZIsTheEmulatorsOwn",
                 [](EmulatorRun& r) {
                     // Z is passed over without a MOUNT and does not make the run unfit, as long
                     // as it is not the current drive.
                     r.drives.push_back({'Z', "/z"});
                 },
                 {mountC, mountD, "C:", "CD \\GAMES", "C:\\GAMES\\MENUE.EXE", "EXIT"}},
        LineCase{"EightLettersAndThreeFit",
                 [](EmulatorRun& r) {
                     // Names at the upper limit: SPIELALT and MENUEPRG have eight letters, EXE has
                     // three.
                     r.currentDirectory = {"SPIELALT.V1"};
                     r.program = {'C', {"SPIELALT.V1", "MENUEPRG.EXE"}};
                 },
                 {mountC, mountD, "C:", "CD \\SPIELALT.V1", "C:\\SPIELALT.V1\\MENUEPRG.EXE", "EXIT"}},
        LineCase{"EightDrivesAtTheRootFit",
                 [](EmulatorRun& r) {
                     r.drives.clear();
                     for (char l = 'C'; l <= 'J'; ++l) r.drives.push_back({l, "/d"});
                     // Leaving out the directory saves the CD: eight mounts, "C:", the program and
                     // EXIT make eleven commands, which still fit.
                     r.currentDirectory.clear();
                     r.program = {'C', {"M.EXE"}};
                 },
                 {"MOUNT C \"/d\"", "MOUNT D \"/d\"", "MOUNT E \"/d\"", "MOUNT F \"/d\"", "MOUNT G \"/d\"",
                  "MOUNT H \"/d\"", "MOUNT I \"/d\"", "MOUNT J \"/d\"", "C:", "C:\\M.EXE", "EXIT"}},
        // Refused: each would split an argument, start a further command or reach another place.
        LineCase{"EightDrivesAndADirectoryAreMoreThanTheEmulatorRuns",
                 [](EmulatorRun& r) {
                     // The same eight drives, but GAMES stays the current directory. Its CD would
                     // be the twelfth command, and the run is refused.
                     r.drives.clear();
                     for (char l = 'C'; l <= 'J'; ++l) r.drives.push_back({l, "/d"});
                 },
                 {}},
        LineCase{"AQuoteInAHostPath", [](EmulatorRun& r) { setC(r, "/a\" -t floppy \"b"); }, {}},
        LineCase{"ANewlineInAHostPath", [](EmulatorRun& r) { setC(r, "/a\nEXIT"); }, {}},
        LineCase{"ACarriageReturnInAHostPath", [](EmulatorRun& r) { setC(r, "/a\rb"); }, {}},
        LineCase{"ATabInAHostPath", [](EmulatorRun& r) { setC(r, "/a\tb"); }, {}},
        LineCase{"ARelativeHostPath", [](EmulatorRun& r) { setC(r, "spiele"); }, {}},
        LineCase{"AHostPathLongerThan200", [](EmulatorRun& r) { setC(r, "/" + std::string(200, 'x')); }, {}},
        LineCase{"AQuoteInAnUnusedDrivesPath",
                 [](EmulatorRun& r) {
                     // E is neither the current drive nor the program's, yet its path is checked
                     // too, since every drive but Z gets a MOUNT.
                     r.drives.push_back({'E', "/e\"f"});
                 },
                 {}},
        LineCase{"TheCurrentDriveNotHandedOver", [](EmulatorRun& r) { r.currentDrive = 'E'; }, {}},
        LineCase{"TheCurrentDriveZ",
                 [](EmulatorRun& r) {
                     // Z is in the list here, so the refusal comes from its being the current
                     // drive and not from a missing entry.
                     r.drives.push_back({'Z', "/z"});
                     r.currentDrive = 'Z';
                 },
                 {}},
        LineCase{"TheProgramOnADriveNotHandedOver", [](EmulatorRun& r) { r.program.drive = 'F'; }, {}},
        LineCase{"ABlankInTheDirectory", [](EmulatorRun& r) { r.currentDirectory = {"MY GAME"}; }, {}},
        LineCase{"ALongHostNameAsDirectory", [](EmulatorRun& r) { r.currentDirectory = {"SPIELESAMMLUNG"}; }, {}},
        LineCase{"ANineLetterDirectory", [](EmulatorRun& r) { r.currentDirectory = {"SPIELEALT"}; }, {}},
        LineCase{"ANineLetterProgramName", [](EmulatorRun& r) { r.program.components.back() = "MENUEPROG.EXE"; }, {}},
        LineCase{"AFourLetterExtension", [](EmulatorRun& r) { r.currentDirectory = {"SPIEL.ALTE"}; }, {}},
        LineCase{"AnUmlautInTheDirectory",
                 [](EmulatorRun& r) {
                     // A byte above 0x7F is refused in a DOS name, while the umlaut in a host path
                     // above is passed through unchanged.
                     r.currentDirectory = {"M\x9A"
                                           "NZE"};
                 },
                 {}},
        LineCase{"ARedirectionInTheProgramName", [](EmulatorRun& r) { r.program.components.back() = "A>B.EXE"; }, {}},
        LineCase{"APipeInAnArgument", [](EmulatorRun& r) { r.arguments = {"a|b"}; }, {}},
        LineCase{"ANewlineInAnArgument", [](EmulatorRun& r) { r.arguments = {"a\nEXIT"}; }, {}},
        LineCase{"ACommandLineLongerThanDosPasses", [](EmulatorRun& r) { r.arguments = {std::string(126, 'a')}; }, {}}),
    [](const ::testing::TestParamInfo<LineCase>& runCase) { return runCase.param.name; });

} // namespace
