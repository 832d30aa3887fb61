// The one table from the POSIX host's errno to the launcher's conditions (HostCondition).
#pragma once

#include "platform/host/host_error.h"

namespace platform::host {

// The refusal `error` (an errno value, not 0): its condition, the errno kept for the text.
HostError errorOf(int error);
// errorOf(errno), right after the call that set it.
HostError lastError();
// The errno a condition is given when the launcher decides on the refusal itself: the first of
// the table's rows for it.
int errnoFor(HostCondition condition);

} // namespace platform::host
