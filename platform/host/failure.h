// Failure numbers: how every operation of the launcher reports that it could not do its work.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the host said when an operation failed on it, for the player to read after the screen:
// the failure number keeps its DOS text on the screen, this names the host's file or drive and
// its reason.
struct HostCause {
    enum class Kind {
        refused,         // the host refused a call on `path` with errno `error` (0: no errno,
                         // the failure number tells, as a short write tells a full disk)
        driveNotReady,   // drive `detail` has a link whose target `path` is gone
        driveMissing,    // drive `detail` has no link in the folder `path`
        programMissing,  // the game program `path` is not there
        emulatorMissing, // `path` is a DOS program and no DOS emulator is installed
        emulatorNotThere, // the emulator the player chose (`path`) is not installed; `detail`
                          // says where it was chosen
        emulatorUnfit,   // the emulator cannot be given the drives or names of `path` safely
        snapCannotRead,  // the Snap emulator `detail` cannot read the folder `path`
        flatpakCannotShare, // the Flatpak emulator `detail` cannot be given the folder `path`
        noDisplay,       // the emulator has no graphical session to open its window in
        fewColours,      // the terminal shows fewer than 256 colours; `detail` is TERM
        foreignLink,     // `path` is a link of another user's (`detail` names them), never
                         // followed
    };
    Kind kind = Kind::refused;
    std::string path;
    int error = 0;
    std::string detail;
};

// Thrown by raiseFailure. Deliberately not derived from std::exception, so that no generic
// handler can swallow it: only the launcher's step runner catches it.
struct Failure {
    int number;
    std::optional<HostCause> cause{};
};

// Reports a failure to the handler in force. Never returns to the caller.
[[noreturn]] void raiseFailure(int number);
// The same, with what the host said.
[[noreturn]] void raiseFailure(int number, HostCause cause);

// The German text of a failure number in code page 437, as the fatal report shows it.
// Numbers without a text give "Fehler kann nicht ausgegeben werden".
std::string_view failureText(int number);

} // namespace platform
