// The terminal the launcher runs in, opened in the way of the host (posix/: a tty through termios).
#pragma once

#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "platform/console/terminal.h"

namespace platform {

// Thrown when the launcher cannot run where it was started: there is no terminal. `message`
// (UTF-8) says what is needed; nothing was sent.
struct TerminalUnusable {
    std::string message;
};

// Takes over the terminal the launcher was started in, described by `environment`, and asks its
// start-up questions; it is given back when the result is destroyed or released. Throws
// TerminalUnusable.
std::unique_ptr<Terminal> openHostTerminal(Clock& clock, TerminalEnvironment environment);

} // namespace platform
