// Whether a display server answers at one of its sockets: a connection made and closed at once,
// within a short deadline, so that a display that is gone or a host that does not reply never
// holds the launcher up. The contract; the host's folder holds how it connects.
#pragma once

#include "platform/emulator/display_sockets.h"

#include <chrono>

namespace platform {

// The longest a look at one socket takes, a host name's lookup included.
inline constexpr std::chrono::milliseconds displayDeadline{1000};

// Whether something listens at `socket` and takes the connection within `deadline`. A local
// server too busy to take it at once counts as there.
bool socketAnswers(const DisplaySocket& socket, std::chrono::milliseconds deadline = displayDeadline);

// The displays this host offers an emulator's window, from the names of the environment: on
// POSIX those names; on Windows, whose every session has its desktop, SDL's back end of Windows
// where the player chose none.
DisplayNames hostDisplayNames(const DisplayNames& environment);

} // namespace platform
