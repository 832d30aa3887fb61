// The running program's own file, where the host can tell it, and the programs the host runs.
#pragma once

#include <filesystem>

namespace platform::host {

// The file this process runs, links resolved; empty when the host cannot tell.
std::filesystem::path executablePath();

// Whether the host runs Windows programs itself (a PE file is then no DOS program to emulate).
bool runsWindowsPrograms();

} // namespace platform::host
