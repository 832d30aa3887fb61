// The running program's file, as Linux names it in /proc.
#include "platform/host/executable.h"

#include <system_error>

namespace platform::host {

std::filesystem::path executablePath() {
    std::error_code ec;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : executable;
}

// A Windows program is no program of POSIX's: an MZ file goes to the emulator, whatever follows.
bool runsWindowsPrograms() { return false; }

} // namespace platform::host
