// The host's part of the terminfo search: reading one candidate file (posix/).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// At most `most` bytes of the file at `path`; nullopt when it cannot be opened or is no ordinary
// file (a FIFO or a device in an entry's place is passed over at once, never waited on).
std::optional<std::string> readTerminfoFile(const std::string& path, std::size_t most);

} // namespace platform
