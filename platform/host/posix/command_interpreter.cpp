// POSIX has no interpreter that DOS programs knew: the launcher's own interpreter stands in, and
// no host shell is ever started.
#include "platform/host/command_interpreter.h"

namespace platform::host {

bool hasCommandInterpreter() { return false; }

HostResult<int> runThroughInterpreter(const std::string&, const std::filesystem::path&) {
    return HostError(HostCondition::notExecutable);
}

} // namespace platform::host
