// The terminal the launcher runs in, opened in the way of the host (posix/: a tty through termios).
#pragma once

#include <memory>

#include "platform/clock/clock.h"
#include "platform/console/terminal.h"
#include "platform/host/host_result.h"

namespace platform {

// Takes over the terminal the launcher was started in, described by `environment`, and asks its
// start-up questions; it is given back when the result is destroyed or released. notATerminal
// when the launcher was started in none (noTerminal() says what is needed); nothing was sent then.
host::HostResult<std::unique_ptr<Terminal>> openHostTerminal(Clock& clock, TerminalEnvironment environment);

} // namespace platform
