// The scene of an end-to-end test: a scratch copy of the example game directory with the
// stand-in game program as "menue.exe", a configuration folder of its own with the drive map,
// scratch folders and tmpfs mounts for other drives, the sound libraries' runtime folders, and
// the checks every road repeats.
//
// Usage:
//     testing_support::E2eGame game{thisBuild()};           // C: is the game directory
//     game.writeSettings("0", "D:\\", "Auto");
//     const auto d = game.mapDrive('d');                    // a fresh folder as drive D:
//     TerminalSession session(game.program());              // the real launcher in a pty
//     ASSERT_TRUE(session.waitForText("Varnok"));
//     expectLine(session.screen(), {9, 35, "Varnok", 14, 0});
//     session.sendKeys("\r");
//     expectCleanEnd(session, ExitStatus::exited(0));
#pragma once

#include "support/fx_sound_file.h"

#include "support/sound_library_environment.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Where the sources and the build of the launcher under test lie.
struct BuildPaths {
    std::filesystem::path source; // the repository, with examples/game
    std::filesystem::path build;  // the build directory, with the stand-in game program "menue"
    std::filesystem::path binary; // the launcher
};

#ifdef VARNOK_BINARY
// The build this test was compiled in (every test gets these definitions).
inline BuildPaths thisBuild() { return {VARNOK_SOURCE_DIR, VARNOK_BUILD_DIR, VARNOK_BINARY}; }
#endif

class E2eGame {
public:
    // Copies examples/game and the built stand-in game program into a fresh directory.
    // Throws std::filesystem::filesystem_error when the copy fails.
    explicit E2eGame(BuildPaths build);

    // The game directory, the launcher's start directory and so drive C:.
    const std::filesystem::path& directory() const { return game_; }
    // The value of XDG_CONFIG_HOME; the drive links lie in its varnok/dosdevices.
    const std::filesystem::path& configHome() const { return config_; }
    // The value of XDG_STATE_HOME; DOSBox's log lies in its varnok/ (not created beforehand).
    std::filesystem::path stateHome() const { return root_.path() / "state"; }

    // Links drive `letter` (either case) to a new empty folder and returns that folder.
    std::filesystem::path mapDrive(char letter);
    // Links drive `letter` to `target`, which need not exist (a drive without its medium).
    void mapDrive(char letter, const std::filesystem::path& target);
    // A new folder for a drive's medium, not linked yet (for a mount point).
    std::filesystem::path driveFolder(std::string_view name) const;

    // The settings file with five records, as the launcher writes it.
    void writeSettings(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode) const;
    // Bytes of a file below the game directory: written (folders created), read (empty when
    // absent), tested.
    void write(const std::filesystem::path& relative, std::string_view bytes) const;
    std::string read(const std::filesystem::path& relative) const;
    bool exists(const std::filesystem::path& relative) const;
    // Makes a file below the game directory read-only, which is DOS's read-only attribute.
    void makeReadOnly(const std::filesystem::path& relative) const;

    // The launcher to run here: VARNOK_BINARY in the game directory, this drive map and state
    // folder, the sound libraries' folders in this scene, and COLORTERM as given (truecolor, so
    // cells carry the VGA palette's RGB values).
    Program program(std::optional<std::string> colorTerm = std::string("truecolor"),
                    std::optional<std::string> term = std::nullopt) const;

private:
    BuildPaths build_;
    TempDir root_;
    std::filesystem::path game_;
    std::filesystem::path config_;
    std::filesystem::path links_;
};

// The five records of a settings file: launch flag, temp drive, start mode, "Unbenannt", 0.
std::string settingsRecords(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode);
// A coin file's bytes: 100 records of the integer 0.
std::string coinFileRecords();
// The name of coin file k, "Muenze<k>.lab".
std::string coinFileName(int k);
// What a game run leaves on the temp drive `drive`, in the capitals DOS gives new names: the end
// marker, the level record and the coin files (all but coin file `skipCoin`, when given).
void leaveTempFiles(const std::filesystem::path& drive, int skipCoin = 0);

// Finds a host file whatever the case of its name (the DOS layer stores new names in capitals);
// nullopt when none matches.
std::optional<std::filesystem::path> findFile(const std::filesystem::path& directory, std::string_view name);
// Writes `bytes` to a host file, its folders created as needed.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// The bytes of the file `name` in `directory` found without regard to case; nullopt when absent.
std::optional<std::string> readFile(const std::filesystem::path& directory, std::string_view name);

// A tmpfs mounted at a folder for one test, unmounted again at the end.
class ScratchMount {
public:
    // `options` as for mount -o (size=64k); read-only with `readOnly`, after `prepare` has put
    // its files on the writable medium.
    ScratchMount(const std::filesystem::path& where, const std::string& options, bool readOnly = false,
                 const std::function<void(const std::filesystem::path&)>& prepare = {});
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    // Why the mount failed, for GTEST_SKIP.
    std::string why() const { return why_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string why_;
};

// A text placed on the screen: row, column, the text as UTF-8, and its PC colours.
struct Placed {
    int row;
    int column;
    std::string text;
    int fg;
    int bg;
};

// The RGB value of PC colour 0-15 on the VGA.
Rgb vgaColour(int pcColour);

// Checks that `line.text` stands at its place, every cell in the VGA colours of line.fg on
// line.bg, blinking when fg is 16-31 (as sent in 24-bit colour).
void expectLine(const VtermScreen& screen, const Placed& line);
// Checks each of `lines`.
void expectLines(const VtermScreen& screen, const std::vector<Placed>& lines);

// Waits for the end and checks it: the exit status, the terminal's settings as at the start,
// the cursor shown again.
void expectCleanEnd(TerminalSession& session, ExitStatus status = ExitStatus::exited(0));

// For a launcher that empties the key queue before it waits: sends `key` again and again
// until `done` holds or the program has ended, up to the default timeout.
testing::AssertionResult pressUntil(TerminalSession& session, std::string_view key, const ScreenPredicate& done,
                                    std::string_view what);
// As pressUntil, until the program has ended.
testing::AssertionResult pressUntilExit(TerminalSession& session, std::string_view key);

// The process id that the stand-in game program reports ("Prozess: <pid>"); 0 when not shown.
long reportedProcessId(const VtermScreen& screen);

} // namespace testing_support
