// A program started on Windows as a child of the launcher's, with the standard handles given.
#pragma once

#include "platform/host/host_result.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform::host {

// The standard handles a child starts with; null: the launcher's own.
struct ChildHandles {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

// Starts `program` with `arguments` (argv[0] first) and the launcher's environment; the child
// inherits only the three standard handles. Its process handle, or the host's refusal.
HostResult<HANDLE> startChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              const ChildHandles& handles);

} // namespace platform::host
