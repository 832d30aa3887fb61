// The part of the directory calls that every host shares through the standard library.
#include "platform/host/directories.h"

#include <system_error>

namespace platform::host {

std::filesystem::path processDirectory() {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

} // namespace platform::host
