// The one table from the host's refusals to the launcher's failure numbers, by what was being done.
#pragma once

#include "platform/host/failure.h"
#include "platform/host/host_error.h"

#include <filesystem>
#include <optional>

namespace platform {

// What the DOS layer was doing when the host refused.
enum class HostAction {
    openInput,    // opening an existing file for mode input
    openOutput,   // opening an existing file for mode output
    openShared,   // opening for randomAccess or binary, after every access was tried
    createOutput, // creating an absent file for mode output
    createShared, // creating an absent file for randomAccess or binary
    write,        // writing out a channel's buffer, truncation included
    read,         // reading a block
    close,        // closing a channel's file
    deleteFile,   // deleting one matching file
    changeDirectory,
    openProgram, // opening the game program to read its header
    runProgram,  // the host refused to run the game program
};

// The failure number for the host's refusal with `condition` during `action`. Conditions of the
// drive itself (read-only file system, no medium, input/output error) give the numbers of DOS's
// critical errors wherever DOS would meet one.
FailureNumber failureNumberFor(HostAction action, host::HostCondition condition);

// The failure for the host's refusal `error` during `action` on the host file `path` (empty: the
// caller names it), with the refusal as the host's reason.
Failure failureForHostError(HostAction action, const host::HostError& error, const std::filesystem::path& path = {});

// The failure `number` met on the host file `path` with the host's reason `error` (none: the
// number tells, as a short write tells a full disk).
Failure failureOnHost(FailureNumber number, const std::filesystem::path& path,
                      std::optional<host::HostError> error = std::nullopt);

// `failure` as met on the host file `path`: a failure without a host cause gets one naming
// `path`, and a host cause that names no file names `path`.
Failure onHostFile(Failure failure, const std::filesystem::path& path);

} // namespace platform
