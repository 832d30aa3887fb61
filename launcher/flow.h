// The flow of the module START: start-up, main menu, setup menu, start sequence, FX check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "launcher/failure_handling.h"
#include "launcher/launcher_state.h"
#include "launcher/services.h"
#include "platform/host/failure.h"

namespace launcher {

class Flow {
public:
    // Told of each failure that goes to the handler in force, before the handler runs: the number
    // the handlers are never shown, for a caller that must know it (the failure table's test).
    using FailureWatch = std::function<void(const platform::Failure& failure)>;

    explicit Flow(Services services, FailureWatch watch = {});

    // Runs the launcher from its first step to its end and gives the exit code. The hand-off
    // to the game program does not return.
    int run();
    // How the run ended, once run has returned.
    const LauncherEnd& end() const { return end_; }

    const LauncherState& state() const { return state_; }

private:
    // What the check of one FX sound file found.
    enum class FxFileCheck { empty, badMagic, badVersion, valid };

    // One operation of the flow. The operation forms its arguments from the current state each
    // time it runs, so that a retry builds them anew. A failure goes to the handler in force, or
    // to the fatal report when it arises inside a running handler (`place` names that step).
    template <class Operation>
    decltype(auto) step(Operation&& operation, Place place = places::none) {
        for (int retries = 0;; ++retries) {
            try {
                return operation();
            } catch (const platform::Failure& failure) {
                handleFailure(failure, place, retries);
            }
        }
    }

    void installHandler(FailureHandler handler);
    // Returns only when the handler retries; otherwise throws the handler's ending.
    void handleFailure(const platform::Failure& failure, Place place, int retries);
    Ending runHandler(FailureHandler handler);
    [[noreturn]] void fatalReport(const platform::Failure& failure, Place place);
    int finish(bool keyPrompt, int status);

    // Start-up and cleanup.
    void startUp();
    // Main menu; goes on to the setup preparation or the start sequence.
    [[noreturn]] void mainMenu();
    Ending driveFailureNotice();
    // Setup menu.
    [[noreturn]] void setupPreparation();
    [[noreturn]] void setupMenu();
    Ending setupFailureNotice();
    Ending pathPromptNotice();
    // Start sequence.
    [[noreturn]] void startSequence();
    Ending graphicsFailureNotice();
    Ending tempFilesFailureNotice();
    // FX check.
    void runFxChecks();
    FxFileCheck checkFxFile(const std::string& name);
    void resizeFxTable(int records);
    Ending fxFailureNotice();
    void speakerFallback();

    // Screen helpers: a text at a row and column, and the waits.
    void printAt(int row, int column, std::string_view text);
    // The alarm tune, with the screen shown first.
    void playAlarm();
    void markClock();
    void waitSinceMark(int seconds);
    void emptyKeyboard();
    void waitForNewKey();
    void driveProbe(const std::string& drive);

    Services services_;
    FailureWatch watch_;
    LauncherState state_;
    FailureState failures_;
    LauncherEnd end_;
};

} // namespace launcher
