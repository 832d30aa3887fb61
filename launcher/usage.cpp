// --help: the usage printed (its text is the host's: posix/usage_text.cpp, windows/usage_text.cpp).
#include "launcher/usage.h"

#include <cstdio>
#include <cstdlib>

#include "launcher/launch_environment.h"
#include "platform/host/translation.h"

namespace launcher {

int printHelp() {
    platform::startTranslation();
    const LaunchEnvironment environment = readEnvironment([](const char* name) { return std::getenv(name); });
    const std::string usage = usageText(environment.configuration, environment.emulatorLog);
    std::fputs(usage.c_str(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

} // namespace launcher
