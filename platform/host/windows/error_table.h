// The one table from the Windows host's error codes (GetLastError) to the launcher's conditions.
#pragma once

#include "platform/host/host_error.h"

#include <windows.h>

namespace platform::host {

// The refusal `code` (a Windows error code, not 0): its condition, the code kept for the text.
HostError errorOf(DWORD code);
// errorOf(GetLastError()), right after the call that set it.
HostError lastError();
// The code a condition is given when the launcher decides on the refusal itself: the first of
// the table's rows for it.
DWORD codeFor(HostCondition condition);

} // namespace platform::host
