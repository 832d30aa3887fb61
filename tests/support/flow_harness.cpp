/*
 * Runs the launcher's flow once on virtual time and real temporary folders, and keeps what it left
 * for a test to check. The constructor lays down the game files and makes the console and speaker.
 * Drives, settings and keys have to be in place before run(), which builds the DOS services,
 * drives the flow to its end and drops the services again. A hand-off or an endless wait for a key
 * arrives as an exception and becomes an End value. The console outlives the run, so the screen
 * queries read its last picture, while the snapshot holds an earlier one.
 */
#include "support/flow_harness.h"

#include "support/fx_sound_file.h"

#include <chrono>

#include "platform/host/cp437.h"
#include "platform/console/screen.h"

namespace testing_support {

FlowHarness::FlowHarness() {
    writeSettings("0", "C:\\", "Auto");
    game.write("Data/Sound.lab", "2\r\n");
    game.write("Menue.snd", fxFile(3, 3));
    game.write("Bigscore.snd", fxFile(2, 2));
    game.write("menue.exe", std::string(64, 'x'));
    console_ = std::make_unique<platform::Console>(terminal, clock);
    speaker_ = std::make_unique<platform::Speaker>(clock, audio);
}

std::filesystem::path FlowHarness::mapDrive(char letter, std::optional<std::filesystem::path> target) {
    std::filesystem::path where = target ? *target : drives.path() / std::string(1, letter);
    std::filesystem::create_directories(where);
    // For 'd' the link is named "d:". Linking a letter a second time throws, as create_symlink
    // does not replace a link.
    std::filesystem::create_symlink(where, driveMap.path() / (std::string(1, letter) + ":"));
    return where;
}

void FlowHarness::mapDriveWithoutMedium(char letter) {
    // Nothing here creates "no-medium", and create_symlink accepts a target that does not exist,
    // so the link dangles.
    std::filesystem::create_symlink(drives.path() / "no-medium", driveMap.path() / (std::string(1, letter) + ":"));
}

void FlowHarness::writeSettings(std::string_view launchFlag, std::string_view tempDrive, std::string_view mode) {
    game.write("Data/data.lab", std::string(launchFlag) + "\r\n\"" + std::string(tempDrive) + "\"\r\n\"" +
                                    std::string(mode) + "\"\r\n\"Unbenannt\"\r\n0\r\n");
}

std::string FlowHarness::fxFile(int declared, int present, std::string_view magic, std::string_view version) {
    return fxSoundFile(declared, present, magic, version);
}

void FlowHarness::typeAt(double seconds, std::string_view bytes) {
    terminal.sendAt(std::chrono::duration_cast<platform::Monotonic>(std::chrono::duration<double>(seconds)), bytes);
}

FlowHarness::End FlowHarness::run() {
    platform::DosConfig config;
    config.startDirectory = startDirectory.empty() ? game.path() : startDirectory;
    config.driveMapDirectory = driveMap.path();
    config.arguments = {};
    config.releaseHost = [this] { console_->release(); };
    config.reclaimHost = [] {};
    config.emulator = emulator;
    // A real exec does not return when it succeeds, so this one leaves by throwing. The arguments
    // are copied first, up to the null pointer that ends argv. HandedOff has no base class, so a
    // handler for std::exception lets it pass.
    config.exec = [](const platform::host::ProcessProgram& program, char* const argv[]) -> platform::host::HostError {
        HandedOff off{program.path.string(), {}};
        for (int i = 0; argv[i]; ++i) off.argv.emplace_back(argv[i]);
        throw off;
    };
    dos_ = std::make_unique<platform::Dos>(config);
    failuresHandled.clear();
    // Declared outside the try block so that its state and end can still be read after an
    // exception.
    launcher::Flow flow({*console_, clock, *speaker_, *dos_},
                        [this](const platform::Failure& failure) { failuresHandled.push_back(failure.number); });
    const std::filesystem::path processDirectory = std::filesystem::current_path();
    End end = End::exited;
    try {
        exitCode = flow.run();
    } catch (const HandedOff& off) {
        handedOff = off;
        end = End::handedOff;
        // The hand-off has made the game's directory the process's; a real one never comes
        // back, this one must not leave the process in a directory that is about to go.
        std::filesystem::current_path(processDirectory);
    } catch (const NoMoreKeys&) {
        end = End::waitingForKey;
    }
    finalState = flow.state();
    ending = flow.end();
    dos_.reset();
    return end;
}

std::string FlowHarness::textAt(int row, int column, std::size_t length) const {
    // Columns count from 1 and the string from 0: column 9 starts at index 8. A length beyond the
    // row's end is cut short.
    return console_->screen().rowText(row).substr(static_cast<std::size_t>(column - 1), length);
}

std::string FlowHarness::row(int r) const {
    std::string text = console_->screen().rowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// An empty text matches as soon as one row is blank, since row() trims that row to nothing.
bool FlowHarness::showsRow(std::string_view text) const {
    for (int r = 1; r <= 25; ++r) {
        if (row(r) == text) return true;
    }
    return false;
}

int FlowHarness::foreground(int row, int column) const { return console_->screen().cell(row, column).attribute & 0x0F; }

// Takes bits 4 to 6 and leaves out the top bit: attribute 0x9E gives background 1, and
// foreground() gives 14.
int FlowHarness::background(int row, int column) const {
    return (console_->screen().cell(row, column).attribute >> 4) & 0x07;
}

std::string FlowHarness::dump() const {
    std::string out;
    for (int r = 1; r <= 25; ++r) {
        out += (r < 10 ? " " : "") + std::to_string(r) + "|" + platform::cp437ToUtf8(row(r)) + "\n";
    }
    return out;
}

double FlowHarness::elapsed() const {
    // now() is not const in the clock's interface, but FakeClock's only returns the time, so the
    // cast changes nothing.
    return std::chrono::duration<double>(const_cast<FakeClock&>(clock).now()).count();
}

void FlowHarness::snapshotWhen(int row, int column, std::string text) {
    // The text is captured by value because the callback outlives this call. A second call
    // replaces the first one's callback, and a snapshot once taken is kept.
    terminal.setOnPresent([this, row, column, text](const platform::Screen& screen) {
        if (!snapshot_ && screen.rowText(row).substr(static_cast<std::size_t>(column - 1), text.size()) == text) {
            snapshot_ = std::make_shared<platform::Screen>(screen);
        }
    });
}

std::string FlowHarness::snapshotText(int row, int column, std::size_t length) const {
    if (!snapshot_) return {};
    return snapshot_->rowText(row).substr(static_cast<std::size_t>(column - 1), length);
}

std::string FlowHarness::snapshotRow(int r) const {
    if (!snapshot_) return {};
    std::string text = snapshot_->rowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int FlowHarness::snapshotForeground(int row, int column) const {
    // -1 is no colour, so a missing snapshot cannot pass for black, which is 0.
    return snapshot_ ? snapshot_->cell(row, column).attribute & 0x0F : -1;
}

std::string cp437(std::string_view utf8) { return platform::utf8ToCp437(utf8); }

} // namespace testing_support
