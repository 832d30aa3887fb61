// What the host said when an operation failed on it, for the player to read after the screen:
// the failure number keeps its DOS text on the screen, a cause names the host's file or drive and
// its reason. One type a cause, each with the facts it holds.
#pragma once

#include "platform/host/host_error.h"

#include <optional>
#include <string>
#include <variant>

namespace platform {

// The host refused a call on the file `path` (empty: the caller names it) with `error` (none: the
// failure number tells, as a short write tells a full disk).
struct HostRefusal {
    std::string path;
    std::optional<host::HostError> error = std::nullopt;
};

// Drive `letter` has a link whose target `linkTarget` is gone (an unmounted medium).
struct DriveNotReady {
    char letter = 0;
    std::string linkTarget;
};

// Drive `letter` has no link in the folder of drive links `linkFolder`.
struct DriveMissing {
    char letter = 0;
    std::string linkFolder;
};

// The game program `program` is not there.
struct ProgramMissing {
    std::string program;
};

// `program` is a DOS program and no DOS emulator is installed.
struct EmulatorMissing {
    std::string program;
};

// The emulator the player chose, `emulator`, is not installed; `chosenIn` says where it was
// chosen (VARNOK_EMULATOR, or the settings file).
struct ChosenEmulatorMissing {
    std::string emulator;
    std::string chosenIn;
};

// The emulator cannot be given the drives or names of `program` safely.
struct EmulatorUnfit {
    std::string program;
};

// The emulator `emulatorTitle`, installed as a Snap, cannot read the folder `folder`.
struct SnapCannotRead {
    std::string emulatorTitle;
    std::string folder;
};

// The emulator `emulatorTitle`, installed as a Flatpak, cannot be given the folder `folder`.
struct FlatpakCannotShare {
    std::string emulatorTitle;
    std::string folder;
};

// The emulator has no graphical session to open its window in, for the DOS program `program`.
struct NoDisplay {
    std::string program;
};

// No display that the emulator can use answers, for the DOS program `program`; `looked` names the
// variables that named the displays looked at ("DISPLAY=:1, WAYLAND_DISPLAY=wayland-1").
struct DisplayNotAnswering {
    std::string program;
    std::string looked;
};

// The terminal named by `term` (TERM) shows fewer than 256 colours.
struct FewColours {
    std::string term;
};

// `link` is a link of another user's, `owner` (their user name), and is never followed.
struct LinkOfAnotherUser {
    std::string link;
    std::string owner;
};

// The native game program `program` belongs to `owner`, another user, or others than its owner
// may write it: it is not run.
struct UntrustedProgram {
    std::string program;
    std::string owner;
};

using HostCause = std::variant<HostRefusal, DriveNotReady, DriveMissing, ProgramMissing, EmulatorMissing,
                               ChosenEmulatorMissing, EmulatorUnfit, SnapCannotRead, FlatpakCannotShare, NoDisplay,
                               DisplayNotAnswering, FewColours, LinkOfAnotherUser, UntrustedProgram>;

// The host's refusal the cause names: a HostRefusal's error; none for every other cause.
inline std::optional<host::HostError> hostErrorOf(const HostCause& cause) {
    const auto* refusal = std::get_if<HostRefusal>(&cause);
    return refusal != nullptr ? refusal->error : std::nullopt;
}

} // namespace platform
