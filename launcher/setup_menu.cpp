// The setup menu: the game directory's capture, the choice of temp drive and start mode.
#include "files/line_records.h"
#include "files/settings_files.h"
#include "launcher/flow.h"
#include "launcher/texts.h"
#include "platform/console/console.h"
#include "platform/console/key_values.h"
#include "platform/dos/dos.h"
#include "platform/console/timing_sleep.h"

namespace launcher {
namespace {

constexpr int lastDriveIndex = 7;

} // namespace

void Flow::setupPreparation() {
    auto& console = services_.console;
    auto& dos = services_.dos;
    console.clearScreen();
    console.setColor(15, 0);
    printAt(13, 30, texts::pleaseWait);
    // The answer to Esc stays on the screen while the game directory is captured.
    console.flush();
    step([&] { files::readSettings(dos, 2, {state_.launchFlag, state_.tempDrive, state_.startMode}); });
    step([&] { dos.runCommand("cd >" + state_.tempDrive + "Pfad.lab"); });
    step([&] { dos.openFile(state_.tempDrive + "Pfad.lab", platform::OpenMode::input, 1); });
    step([&] { state_.gameDirectory = files::readTextItem(dos, 1); });
    step([&] { dos.closeFile(1); });
    step([&] { dos.deleteFiles(state_.tempDrive + "Pfad.lab"); });
    installHandler(FailureHandler::setupFailure);
    setupMenu();
}

void Flow::setupMenu() {
    auto& console = services_.console;
    auto& dos = services_.dos;
    state_.driveTable = {"A:\\", "B:\\", "C:\\", "D:\\", "E:\\", "F:\\", "G:\\", "H:\\"};
    console.clearScreen();
    printAt(2, 34, texts::setupTitle);
    printAt(5, 30, texts::tempFilesPlace);
    printAt(6, 30, std::string(texts::onDrive) + state_.tempDrive);
    printAt(8, 20, texts::availableDrives);
    printAt(23, 20, texts::changeWithKeys);
    int counter = 1;
    for (int index = 0; index <= lastDriveIndex; ++index) {
        if (state_.driveTable[index].empty()) continue;
        printAt(8 + counter, 30, state_.driveTable[index]);
        ++counter;
    }
    state_.selection = 0;
    for (;;) {
        state_.key = console.pollKey();
        if (state_.key == platform::keys::down) {
            if (++state_.selection > lastDriveIndex) state_.selection = 0;
        } else if (state_.key == platform::keys::up) {
            if (--state_.selection < 0) state_.selection = lastDriveIndex;
        }
        if (state_.key == "0") state_.startMode = texts::startModeAuto;
        if (state_.key == "1") state_.startMode = texts::startModeMessage;
        if (state_.key == "2") state_.startMode = texts::startModeManual;
        printAt(state_.selection + 9, 27, "\x1A");
        printAt(state_.selection >= lastDriveIndex ? 9 : state_.selection + 10, 27, " ");
        printAt(state_.selection <= 0 ? lastDriveIndex + 9 : state_.selection + 8, 27, " ");
        printAt(22, 20, std::string(texts::startOfPrograms) + state_.startMode + "  ");
        if (state_.key == platform::keys::enter || state_.key == platform::keys::esc) break;
        // Every poll redraws; between polls the loop sleeps in the kernel until a key comes.
        if (state_.key.empty()) console.waitForKey();
    }
    step([&] { dos.changeDirectory(state_.gameDirectory); });
    if (state_.key == platform::keys::esc) startSequence();

    driveProbe(state_.driveTable[static_cast<std::size_t>(state_.selection)]);
    state_.tempDrive = state_.driveTable[static_cast<std::size_t>(state_.selection)];
    installHandler(FailureHandler::pathPrompt);
    // Opened, written and closed as one step: when the close finds the disk refusing the data,
    // the retry writes the whole file again instead of closing a channel already freed.
    step([&] { files::writeSettings(dos, 0, state_.tempDrive, state_.startMode); });
    console.clearScreen();
    console.setColor(15, 0);
    printAt(12, 20, std::string(texts::newDrive) + state_.tempDrive);
    markClock();
    waitSinceMark(2);
    startSequence();
}

Ending Flow::setupFailureNotice() {
    auto& console = services_.console;
    console.clearScreen();
    console.setColor(12, 0);
    printAt(12, 14, texts::mediumNotWritable);
    console.setColor(15, 0);
    platform::sleepSeconds(console, services_.clock, 5);
    console.clearScreen();
    return Ending::toSetupMenu;
}

Ending Flow::pathPromptNotice() {
    state_.gameDirectory = services_.console.inputLine(texts::pathPrompt);
    // The typed path makes the retry succeed when it names the game directory; a path that
    // cannot be made current is passed over and the retry shows whether it helped.
    try {
        services_.dos.changeDirectory(state_.gameDirectory);
    } catch (const platform::Failure&) {}
    return Ending::retry;
}

} // namespace launcher
