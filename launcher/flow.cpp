// The flow's frame: the step runner's dispatch, the fixed points, the fatal report and the end.
#include "launcher/flow.h"

#include <cstdio>
#include <utility>

#include "launcher/texts.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/sound/speaker.h"
#include "platform/clock/time_of_day.h"

namespace launcher {

Flow::Flow(Services services, FailureWatch watch) : services_(services), watch_(std::move(watch)) {}

int Flow::run() {
    FixedPoint next = FixedPoint::startUp;
    try {
        for (;;) {
            try {
                switch (next) {
                case FixedPoint::startUp:
                    startUp();
                    next = FixedPoint::mainMenu;
                    break;
                case FixedPoint::mainMenu: mainMenu();
                case FixedPoint::setupMenu: setupMenu();
                }
            } catch (const GoToFixedPoint& go) {
                next = go.point;
            }
        }
    } catch (const EndLauncher& end) {
        return finish(end.keyPrompt, end.status);
    } catch (const platform::Interrupted&) {
        return finish(true, exitStatus::interrupted);
    } catch (const platform::BreakPressed&) {
        // The player's way out: nothing more is shown.
        return finish(false, exitStatus::interrupted);
    }
}

void Flow::installHandler(FailureHandler handler) { failures_.handlerInForce = handler; }

void Flow::handleFailure(const platform::Failure& failure, Place place, int retries) {
    if (failures_.handling) fatalReport(failure, place);
    if (watch_) watch_(failure);
    failures_.handling = true;
    failures_.failureNumber = failure.number;
    failures_.cause = failure.cause;
    failures_.retriesOfFailedStep = retries;
    const Ending ending = runHandler(*failures_.handlerInForce);
    failures_.handling = false;
    if (ending == Ending::end) {
        end_.failureNumber = failures_.failureNumber;
        end_.cause = failures_.cause;
    }
    failures_.failureNumber = {};
    switch (ending) {
    case Ending::retry: return;
    case Ending::toMainMenu: throw GoToFixedPoint{FixedPoint::mainMenu};
    case Ending::toSetupMenu: throw GoToFixedPoint{FixedPoint::setupMenu};
    case Ending::skipFxFile: throw SkipFxFile{};
    case Ending::end:
        // Only the fatal notices end the launcher: the start is abandoned.
        throw EndLauncher{false, exitStatus::abandoned};
    }
}

Ending Flow::runHandler(FailureHandler handler) {
    switch (handler) {
    case FailureHandler::start: return Ending::toMainMenu;
    case FailureHandler::driveFailure: return driveFailureNotice();
    case FailureHandler::setupFailure: return setupFailureNotice();
    case FailureHandler::pathPrompt: return pathPromptNotice();
    case FailureHandler::graphicsFailure: return graphicsFailureNotice();
    case FailureHandler::fxFailure: return fxFailureNotice();
    case FailureHandler::tempFilesFailure: return tempFilesFailureNotice();
    }
    return Ending::end;
}

void Flow::fatalReport(const platform::Failure& failure, Place place) {
    const platform::FailureNumber number = failure.number;
    end_.failureNumber = number;
    end_.cause = failure.cause;
    end_.place = place;
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", place.segment, place.offset);
    std::string report = "\r\n";
    report += platform::failureText(number);
    report += texts::reportIn;
    report += texts::reportLine;
    report += "0";
    report += texts::reportOf;
    report += texts::reportModule;
    report += texts::moduleName;
    report += texts::reportAddress;
    report += address;
    report += "\r\n";
    services_.console.writeStandardOutput(report);
    throw EndLauncher{true, exitStatus::fatalReport};
}

int Flow::finish(bool keyPrompt, int status) {
    end_.status = status;
    try {
        services_.dos.closeAllFiles();
    } catch (const platform::Failure&) {
        // Data that cannot reach the disk at the very end has nowhere left to be reported.
    }
    services_.speaker.stop();
    auto& console = services_.console;
    if (keyPrompt && console.standardStreamsAreTerminal()) {
        // The launcher ends after this key whatever it is: Ctrl+C is only the key here.
        console.setBreakEnds(false);
        console.writeStandardOutput("\r\n");
        console.writeStandardOutput(texts::pressAnyKey);
        emptyKeyboard();
        console.waitForKey();
        console.pollKey();
        console.writeStandardOutput("\r\n");
    }
    console.releaseForGood();
    return status;
}

void Flow::playAlarm() {
    services_.console.flush();
    services_.speaker.playMusic(texts::alarmTune);
}

void Flow::printAt(int row, int column, std::string_view text) {
    services_.console.locate(row, column);
    services_.console.printLine(text);
}

void Flow::markClock() {
    state_.clockMark = platform::timeOfDay(services_.clock);
    state_.clockMarkMonotonic = services_.clock.now();
}

void Flow::waitSinceMark(int seconds) {
    auto& console = services_.console;
    console.flush();
    // Measured on the monotonic clock: the time of day falls back to 0 at midnight. Keys typed
    // meanwhile are queued and stay; only Ctrl+C ends the wait, and the launcher.
    const auto until = state_.clockMarkMonotonic + std::chrono::seconds(seconds);
    while (services_.clock.now() < until) {
        console.waitForInput(until);
        console.pumpInput();
    }
}

void Flow::emptyKeyboard() {
    services_.console.pumpInput();
    do {
        state_.key = services_.console.pollKey();
    } while (!state_.key.empty());
}

void Flow::waitForNewKey() {
    // Only the fatal notices wait so, and the launcher ends after the key whatever it is.
    services_.console.setBreakEnds(false);
    emptyKeyboard();
    services_.console.waitForKey();
    state_.key = services_.console.pollKey();
}

void Flow::driveProbe(const std::string& drive) {
    auto& dos = services_.dos;
    step([&] { dos.openFile(drive + "test.lab", platform::OpenMode::randomAccess, 1); });
    step([&] { dos.closeFile(1); });
    step([&] { dos.deleteFiles(drive + "test.lab"); });
}

} // namespace launcher
