// The Windows host's terminal is the console back end.
#include "platform/console/host_terminal.h"

#include "platform/console/windows/console_terminal.h"

namespace platform {

host::HostResult<std::unique_ptr<Terminal>> openHostTerminal(Clock& clock, TerminalEnvironment environment) {
    return ConsoleTerminal::open(clock, std::move(environment));
}

} // namespace platform
