// Windows keeps no terminfo: its console's abilities are known from its version, not an entry.
#include "platform/console/terminfo_file.h"

namespace platform {

std::optional<std::string> readTerminfoFile(const std::string&, std::size_t) { return std::nullopt; }

} // namespace platform
