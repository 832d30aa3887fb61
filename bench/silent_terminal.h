// The start against a terminal that answers none of the launcher's questions: exec to the
// complete title screen beside the floor, in the same run.
#pragma once

#include <optional>
#include <string>

namespace bench {

struct SilentTerminalRow {
    std::string figure, varnok, floor, goal;
    std::optional<bool> met;
};

// Runs both programs in pseudo-terminals that never answer; one row of the table.
SilentTerminalRow silentTerminalStart();

} // namespace bench
