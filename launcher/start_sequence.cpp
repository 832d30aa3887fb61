// The start sequence: graphics proof, level record, FX check, coin files, settings, hand-off.
#include "files/settings_files.h"
#include "launcher/flow.h"
#include "launcher/texts.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

namespace launcher {

void Flow::startSequence() {
    auto& console = services_.console;
    auto& dos = services_.dos;
    installHandler(FailureHandler::graphicsFailure);
    // The graphics proof: a DOS game draws in the PC emulator's window, which the DOS services
    // prove there; any other game in this terminal, which must show mode 13h's 256 colours.
    step([&] {
        if (dos.graphicsScreen(texts::gameProgram) == platform::GraphicsScreen::terminal) console.setGraphicsMode13();
    });
    console.setTextMode();
    console.clearScreen();
    console.setColor(15, 0);
    printAt(13, 30, texts::pleaseWait);
    markClock();
    // The wait is the player's anyway: the lookups of the file work after it get their index
    // meanwhile, once the notice is on the screen.
    console.flush();
    dos.indexKeptListings();
    waitSinceMark(1);
    step([&] { files::writeLevelRecord(dos, state_.tempDrive); });
    installHandler(FailureHandler::fxFailure);
    runFxChecks();
    installHandler(FailureHandler::tempFilesFailure);
    step([&] { files::writeCoinFiles(dos, state_.tempDrive); });
    step([&] { files::writeSettings(dos, 1, state_.tempDrive, state_.startMode); });
    step([&] { dos.closeAllFiles(); });
    step([&] { dos.runProgram(texts::gameProgram); });
    throw EndLauncher{false, exitStatus::cleanup}; // not reached: the game program has taken the launcher's place
}

Ending Flow::graphicsFailureNotice() {
    auto& console = services_.console;
    console.setTextMode();
    console.setColor(4, 0);
    printAt(11, 30, texts::errorBanner);
    console.setColor(0, 4);
    printAt(12, 14, texts::graphicsFailed);
    printAt(13, 28, texts::abort);
    playAlarm();
    waitForNewKey();
    return Ending::end;
}

Ending Flow::tempFilesFailureNotice() {
    auto& console = services_.console;
    console.setColor(4, 0);
    printAt(10, 30, texts::errorBanner);
    console.setColor(10, 4);
    printAt(11, 14, texts::tempFiles1);
    printAt(12, 14, texts::tempFiles2);
    printAt(13, 14, texts::tempFiles3);
    printAt(14, 28, texts::abort);
    playAlarm();
    waitForNewKey();
    return Ending::end;
}

} // namespace launcher
