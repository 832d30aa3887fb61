// Failure numbers: how every operation of the launcher reports that it could not do its work.
#pragma once

#include <string_view>

namespace platform {

// Thrown by raiseFailure. Deliberately not derived from std::exception, so that no generic
// handler can swallow it: only the launcher's step runner catches it.
struct Failure {
    int number;
};

// Reports a failure to the handler in force. Never returns to the caller.
[[noreturn]] void raiseFailure(int number);

// The German text of a failure number in code page 437, as the fatal report shows it.
// Numbers without a text give "Fehler kann nicht ausgegeben werden".
std::string_view failureText(int number);

} // namespace platform
