// The POSIX host's terminal is the tty back end.
#include "platform/console/host_terminal.h"

#include "platform/console/posix/tty_terminal.h"

namespace platform {

host::HostResult<std::unique_ptr<Terminal>> openHostTerminal(Clock& clock, TerminalEnvironment environment) {
    const auto taken = takeTerminal();
    if (taken.failed()) return taken.error();
    return std::unique_ptr<Terminal>(std::make_unique<TtyTerminal>(clock, std::move(environment), taken.value()));
}

} // namespace platform
