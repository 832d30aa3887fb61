// This process's output and its replacement: the log a program run in the launcher's place
// writes to, its output sent there (and taken back), the process replaced by the program, and
// its number.
#pragma once

#include "platform/host/descriptor.h"
#include "platform/host/host_result.h"

#include <filesystem>

namespace platform::host {

// Opens a log file for writing from its start (emptied; created with its folders when absent),
// never waiting and never through a link where a link could lead it astray: the folders on the way
// are made or entered following only the caller's or root's links, the log's own folder and the
// log itself no link at all. Refusals: `logIsLink` for a link at the file or its folder,
// `logIsSpecial` for a FIFO, device, socket or directory at the file, or the host's own.
inline constexpr HostCondition logIsLink = HostCondition::isALink;
inline constexpr HostCondition logIsSpecial = HostCondition::noSuchDevice;
HostResult<Descriptor> openLog(const std::filesystem::path& path);

// What standard output and error were before redirectOutput, for restoreOutput.
struct SavedOutput {
    Descriptor output;
    Descriptor error;
};
// Standard output and error sent to `target`, for a program about to be run in the launcher's
// place; `saved` holds what they were, for restoreOutput when that program could not be run
// after all.
void redirectOutput(Descriptor target, SavedOutput& saved);
void restoreOutput(SavedOutput& saved);

// Replaces the process by the program open on `program` (the file that was judged, whatever now
// stands at its name), with `argv` and the process's environment. A script (`script`: its file
// begins with "#!") is handed to its interpreter through the open file, which then stays open
// for it. Returns only when the host refuses: its refusal.
HostError execOpenFile(const Descriptor& program, char* const argv[], bool script);
// What takes the process's place: the program open on `file` when it is given and open
// (execOpenFile, `script` as there), else the program file at `path`.
struct ProcessProgram {
    std::filesystem::path path;
    const Descriptor* file = nullptr;
    bool script = false;
};
// Replaces the process by `program` with `argv` and the process's environment. Returns only when
// the host refuses: its refusal.
HostError execProgram(const ProcessProgram& program, char* const argv[]);

// This process's number, as the host counts processes.
long processId();

} // namespace platform::host
