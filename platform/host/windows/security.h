// Who owns a file on Windows and who else may write it, read from its security descriptor.
#pragma once

#include "platform/host/windows/native.h"

#include <filesystem>

namespace platform::host {

// The owner and the permission bits (readOnlyBit, othersWriteBit) of the open file `file`
// whose attributes are `attributes`.
FileOwnership ownershipOfHandle(HANDLE file, DWORD attributes);
// The same for the entry at `path` itself (a link not followed).
FileOwnership ownershipAtPath(const std::filesystem::path& path, DWORD attributes);

} // namespace platform::host
