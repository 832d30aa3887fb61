// Start-up: read and reset the settings file; after a game, clean up the temp drive and end.
#include "files/settings_files.h"
#include "launcher/flow.h"
#include "launcher/texts.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

namespace launcher {

void Flow::startUp() {
    auto& dos = services_.dos;
    auto& console = services_.console;
    installHandler(FailureHandler::start);
    step([&] { files::readSettings(dos, 3, {state_.launchFlag, state_.tempDrive, state_.startMode}); });
    step([&] { files::writeSettings(dos, 0, state_.tempDrive, state_.startMode); });
    // The end marker's probe fails on every ordinary start, which leads on to the main menu.
    step([&] { dos.openFile(state_.tempDrive + "ende.lab", platform::OpenMode::input, 1); });
    step([&] { dos.closeFile(1); });

    console.setTextMode();
    console.setColor(15, 0);
    printAt(12, 20, texts::farewell);
    markClock();
    step([&] { files::deleteTempFiles(dos, state_.tempDrive); });
    waitSinceMark(1);
    throw EndLauncher{false, exitStatus::cleanup};
}

} // namespace launcher
