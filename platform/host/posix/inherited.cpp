// Folders and files for the next program on POSIX: descriptors opened close-on-exec, the flag
// cleared to keep them, each named /proc/self/fd/N, which the next program (the same process)
// opens to reach what the descriptor holds.
#include "platform/host/inherited.h"

#include "platform/host/posix/errno_table.h"
#include "platform/host/posix/native.h"

#include <fcntl.h>
#include <string>

namespace platform::host {

namespace {

constexpr const char* nullDevice = "/dev/null";

HostResult<Inherited> inherited(int fd) {
    if (fd < 0) return lastError();
    Inherited kept{Native::adopt(fd), "/proc/self/fd/" + std::to_string(fd)};
    return kept;
}

} // namespace

HostResult<Inherited> openFolderToInherit(const std::filesystem::path& folder) {
    // A path descriptor: passing the folder on needs no right to read it here.
    return inherited(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

HostResult<Inherited> openFileToInherit(const std::filesystem::path& file) {
    return inherited(::open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

HostResult<Inherited> openEmptyToInherit() { return openFileToInherit(nullDevice); }

void keepAcrossReplacement(const Inherited& inherited, bool keep) {
    ::fcntl(Native::fd(inherited.file), F_SETFD, keep ? 0 : FD_CLOEXEC);
}

} // namespace platform::host
