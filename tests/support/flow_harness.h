// The launcher's flow on a scripted platform: a virtual clock, a scripted terminal, a recording
// audio output, and the real DOS services on a temporary game directory and drive map.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/flow.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/sound/speaker.h"
#include "support/fake_clock.h"
#include "support/fake_terminal.h"
#include "support/recording_audio.h"
#include "support/temp_dir.h"

namespace testing_support {

// Thrown by the harness's exec in place of replacing the process.
struct HandedOff {
    std::string path;
    std::vector<std::string> argv;
};

class FlowHarness {
public:
    enum class End { exited, handedOff, waitingForKey };

    // A game directory with the settings file, the sound setting 2, two valid FX sound files and
    // a menue.exe; drive C: is the game directory.
    FlowHarness();

    TempDir scratch; // the run's own folder, holding the three below
    TempDir game{scratch, "game"};
    TempDir drives{scratch, "drives"};       // folders that drive links point at
    TempDir driveMap{scratch, "dosdevices"}; // the folder of drive links
    FakeClock clock{{12, 0, 0, 0}};
    FakeTerminal terminal{clock};
    RecordingAudio audio{clock};
    // Where the launcher is started; empty: the game directory itself.
    std::filesystem::path startDirectory;
    // The emulator a DOS game program is handed to; none and no display unless a test sets them.
    platform::EmulatorSettings emulator;

    // Makes `letter` (lower case) a drive: a new folder under `drives`, or `target` if given.
    std::filesystem::path mapDrive(char letter, std::optional<std::filesystem::path> target = {});
    // Links `letter` to a path that does not exist: a drive without a medium.
    void mapDriveWithoutMedium(char letter);

    // The settings file's five records.
    void writeSettings(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode);
    // A file the game directory's FX check reads: header, count, records of 30 + 20 bytes.
    static std::string fxFile(int declared, int present, std::string_view magic = "SL",
                              std::string_view version = "10");

    // Keys typed at a virtual time from the start of the run.
    void typeAt(double seconds, std::string_view bytes);
    void type(std::string_view bytes) { typeAt(0, bytes); }

    // Runs the flow until it ends, hands off, or waits for a key that the script does not have.
    End run();

    int exitCode = -1;
    std::optional<HandedOff> handedOff;
    std::optional<launcher::LauncherState> finalState;
    launcher::LauncherEnd ending; // how the flow ended, its failure and cause
    // Every failure handed to a handler of the flow, in order (a fatal report's is not).
    std::vector<platform::FailureNumber> failuresHandled;

    // What the screen shows: the code page 437 text at a row from a column, and a cell's colours.
    std::string textAt(int row, int column, std::size_t length) const;
    // The row's text with trailing blanks removed.
    std::string row(int row) const;
    // Whether some row reads exactly `text` (trailing blanks removed).
    bool showsRow(std::string_view text) const;
    int foreground(int row, int column) const;
    int background(int row, int column) const;
    // Every row of the screen, for failure messages.
    std::string dump() const;
    // Seconds of virtual time that passed.
    double elapsed() const;

    const platform::Console& consoleView() const { return *console_; }

    // Keeps a copy of the first screen drawn that shows `text` (code page 437) at the row and
    // column, for notices that the flow clears again before it stops.
    void snapshotWhen(int row, int column, std::string text);
    // The snapshot's text at a row from a column, and a cell's foreground; empty without one.
    std::string snapshotText(int row, int column, std::size_t length) const;
    std::string snapshotRow(int row) const;
    int snapshotForeground(int row, int column) const;
    bool hasSnapshot() const { return snapshot_ != nullptr; }

private:
    std::unique_ptr<platform::Console> console_;
    std::unique_ptr<platform::Speaker> speaker_;
    std::unique_ptr<platform::Dos> dos_;
    std::shared_ptr<platform::Screen> snapshot_;
};

// Code page 437 for the German letters used in expectations.
std::string cp437(std::string_view utf8);

} // namespace testing_support
