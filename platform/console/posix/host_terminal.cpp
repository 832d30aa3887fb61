// The POSIX host's terminal is the tty back end.
#include "platform/console/host_terminal.h"

#include "platform/console/posix/tty_terminal.h"

namespace platform {

std::unique_ptr<Terminal> openHostTerminal(Clock& clock, TerminalEnvironment environment) {
    return std::make_unique<TtyTerminal>(clock, std::move(environment));
}

} // namespace platform
