// The host's own command interpreter, where the host has the one DOS programs knew (%COMSPEC%,
// cmd.exe, on Windows): a command line run through it and waited for.
#pragma once

#include "platform/host/host_result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::host {

// Whether the host has such an interpreter (Windows: yes; POSIX: no, the launcher's own stands in).
bool hasCommandInterpreter();

// Whether `text` can stand between double quotes on the interpreter's command line as one plain
// word: nothing in it could end the quotes, expand a variable or start a further command
// (" % ! ^ & | < > ( ), control characters). Pure: the same on every host.
bool fitsInterpreterQuotes(std::string_view text);

// Runs `command` through the interpreter, without its AutoRun commands and delayed expansion, in
// the host directory `directory`, its standard input and output nothing, and waits: its exit
// status, or the host's refusal to start it (notExecutable where there is none).
HostResult<int> runThroughInterpreter(const std::string& command, const std::filesystem::path& directory);

} // namespace platform::host
