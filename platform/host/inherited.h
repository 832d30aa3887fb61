// Folders and files opened for the program that takes this process's place (execProgram): that
// program reaches each by a name that leads to what was opened, whatever its own path holds or
// comes to name, and each stays open across the replacement only once it is kept for it.
#pragma once

#include "platform/host/descriptor.h"
#include "platform/host/host_result.h"

#include <filesystem>
#include <string>

namespace platform::host {

// One folder or file opened for the next program.
struct Inherited {
    Descriptor file;
    std::string name; // what the next program opens to reach it ("/proc/self/fd/5" on Linux)
};

// Opens the folder `folder`, its links followed, without reading it: the host's refusal, or
// what was opened, closed at the replacement until keepAcrossReplacement.
HostResult<Inherited> openFolderToInherit(const std::filesystem::path& folder);
// The same for the file `file`, opened for reading (never waiting for a FIFO's writer).
HostResult<Inherited> openFileToInherit(const std::filesystem::path& file);
// The same for a file that holds nothing.
HostResult<Inherited> openEmptyToInherit();
// Whether `inherited` stays open across the process's replacement (`keep`) or closes at it.
void keepAcrossReplacement(const Inherited& inherited, bool keep);

} // namespace platform::host
