// The emulator's variables on POSIX: set in the process's environment for the exec, and put back
// as they were after a refusal.
#include "platform/emulator/emulator_inheritance.h"

#include <cstdlib>

namespace platform {

void EmulatorInheritance::setVariables() {
    before_.clear();
    for (const auto& [name, value] : variables_) {
        // Kept only to be put back: the launcher's own reading of its environment is done by now.
        const char* was = std::getenv(name.c_str());
        before_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void EmulatorInheritance::restoreVariables() {
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    before_.clear();
}

} // namespace platform
