// The failure handlers: which one is in force, what it is handling, and how it ends.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/failure.h"

namespace launcher {

// In the order in which the flow installs them.
enum class FailureHandler {
    start,
    driveFailure,
    setupFailure,
    pathPrompt,
    graphicsFailure,
    fxFailure,
    tempFilesFailure,
};

// A point in the flow for the fatal report: "segment:offset", the segment naming the handler
// (its place in FailureHandler, counted from 1) and the offset its step. The numbers are part of
// what a player may report, so they never change from build to build:
//   0002:0080  drive-failure handler, rewrite of the settings file
//   0006:0010  FX-failure handler, closing the sound file it found open
//   0006:0040  FX-failure handler, speaker fallback: reading the sound setting file
//   0006:0070  FX-failure handler, speaker fallback: rewriting the sound setting file
// 0000:0000 is any other step (no fatal report names it).
struct Place {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

namespace places {
inline constexpr Place none{};
inline constexpr Place driveFailureRewrite{0x0002, 0x0080};
inline constexpr Place fxFailureClose{0x0006, 0x0010};
inline constexpr Place speakerFallbackRead{0x0006, 0x0040};
inline constexpr Place speakerFallbackWrite{0x0006, 0x0070};
} // namespace places

struct FailureState {
    std::optional<FailureHandler> handlerInForce;
    bool handling = false;
    // The failure being handled; none ({}, 0) while `handling` is false.
    platform::FailureNumber failureNumber{};
    // How often the failed step has been retried so far.
    int retriesOfFailedStep = 0;
    // What the host said about the failure being handled.
    std::optional<platform::HostCause> cause;
};

// The launcher's exit statuses, one for each way it ends by itself.
namespace exitStatus {
inline constexpr int cleanup = 0;       // the cleanup after a game
inline constexpr int cannotRunHere = 1; // no terminal, not a game directory
inline constexpr int abandoned = 2;     // the start abandoned with "!Programmabbruch!"
inline constexpr int fatalReport = 3;
inline constexpr int interrupted = 130; // Ctrl+C or Ctrl+Break, as a shell counts SIGINT
} // namespace exitStatus

// How the launcher ended: the exit status and, for a start abandoned or a fatal report, the
// failure that led there with what the host said about it, and the fatal report's place.
struct LauncherEnd {
    int status = exitStatus::cleanup;
    platform::FailureNumber failureNumber{}; // none for an end without a failure
    std::optional<platform::HostCause> cause;
    Place place = places::none;
};

// The fixed points a handler can go to, and the beginning of the flow.
enum class FixedPoint { startUp, mainMenu, setupMenu };

// How a handler ends. skipFxFile ends the check of one FX sound file and goes on with the next.
enum class Ending { retry, toMainMenu, toSetupMenu, end, skipFxFile };

// Control transfers of the flow, each caught in exactly one place.
struct GoToFixedPoint {
    FixedPoint point;
};
struct EndLauncher {
    bool keyPrompt;
    int status;
};
struct SkipFxFile {};

} // namespace launcher
