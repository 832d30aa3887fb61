// The title screen, and the drive prompt when the temp drive cannot be written.
#include "files/settings_files.h"
#include "launcher/flow.h"
#include "launcher/texts.h"
#include "platform/console/console.h"
#include "platform/console/key_values.h"
#include "platform/console/timing_sleep.h"

namespace launcher {

// Leaves only by exception, since both ways on are [[noreturn]]. A failed drive probe ends in
// driveFailureNotice, whose toMainMenu ending makes run() enter here again, so a newly typed drive
// is probed before the title appears.
void Flow::mainMenu() {
    auto& console = services_.console;
    // Must come before the probe, whose failures go to the handler in force.
    installHandler(FailureHandler::driveFailure);
    driveProbe(state_.tempDrive);
    console.setTextMode();
    console.clearScreen();
    console.setColor(14, 0);
    console.locate(9, 35, 0);
    console.printLine(texts::title);
    console.setColor(15);
    printAt(11, 25, texts::escToSetup);
    printAt(13, 25, texts::enterToStart);
    printAt(16, 25, std::string(texts::activeDrive) + state_.tempDrive);
    printAt(17, 25, texts::pressKey);
    printAt(23, 50, texts::credits);
    printAt(4, 10, texts::readHelp);
    printAt(20, 10, texts::readHelp);
    for (;;) {
        state_.key = console.pollKey();
        if (state_.key == platform::keys::esc || state_.key == platform::keys::enter) break;
        // Waits only once the queue is empty; other keys are dropped.
        if (state_.key.empty()) console.waitForKey();
    }
    if (state_.key == platform::keys::esc) setupPreparation();
    startSequence();
}

Ending Flow::driveFailureNotice() {
    auto& console = services_.console;
    printAt(11, 25, texts::error);
    platform::sleepSeconds(console, services_.clock, 2);
    printAt(12, 20, texts::driveNotWritable);
    printAt(14, 20, texts::onlyTheLetter);
    printAt(16, 20, std::string(texts::currentDriveIs) + state_.tempDrive);
    console.locate(13, 20);
    state_.tempDrive = console.inputLine(texts::drivePrompt);
    // Typing D gives "D:\", to which driveProbe appends "test.lab" directly.
    state_.tempDrive += ":\\";
    // The handler is still running here, so a failed write goes to the fatal report as 0002:0080
    // instead of prompting again.
    step([&] { files::writeSettingsShort(services_.dos, state_.launchFlag, state_.tempDrive, state_.startMode); },
         places::driveFailureRewrite);
    return Ending::toMainMenu;
}

} // namespace launcher
