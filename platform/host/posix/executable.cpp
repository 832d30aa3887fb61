// The running program's file, as Linux names it in /proc.
#include "platform/host/executable.h"

#include <system_error>

namespace platform::host {

std::filesystem::path executablePath() {
    std::error_code ec;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : executable;
}

} // namespace platform::host
