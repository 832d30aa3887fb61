// The running program's own file, where the host can tell it.
#pragma once

#include <filesystem>

namespace platform::host {

// The file this process runs, links resolved; empty when the host cannot tell.
std::filesystem::path executablePath();

} // namespace platform::host
