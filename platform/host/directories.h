// The host's directories: what stands at a name, listings, a directory's state, entering one,
// and the clock the file times are taken from. Each call is wrapped once and never raises.
#pragma once

#include "platform/host/file_identity.h"
#include "platform/host/host_result.h"
#include "platform/host/ownership.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace platform::host {

// What identifies one state of a directory: a change of its entries gives it new file times.
struct DirectoryState {
    FileIdentity identity = {};
    std::int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
    std::int64_t changedNs = 0;  // status change time, the same
    bool operator==(const DirectoryState&) const = default;
};

// What the host has at a name: links are followed for the kind; a link that leads nowhere is
// neither kind.
struct EntryKind {
    bool isDirectory = false;
    bool isRegular = false;
    bool isLink = false; // the entry itself is a link, owned by `linkOwner`
    Owner linkOwner = {};
    DirectoryState state = {}; // for a directory: its state, as directoryState tells it
};
// What stands at `path`; notFound when there is no entry of that name.
HostResult<EntryKind> lookAt(const std::filesystem::path& path);
// What the link `path` holds: where it leads, as written in it; empty when it is no link.
std::filesystem::path linkTarget(const std::filesystem::path& path);

// What a listing says of an entry's kind: `unknown` for links and where the file system does not
// say, which only a look at the entry (lookAt) tells.
enum class ListedKind : unsigned char { directory, regular, other, unknown };

// Lists a directory: `each` gets every entry but "." and ".." in the order the host lists them,
// the name in UTF-8. The refusal, if any (entries given before a late refusal stand).
HostResult<void> listDirectory(const std::filesystem::path& path,
                               const std::function<void(std::string_view name, ListedKind kind)>& each);

// The state of the directory at `path` (links followed); notADirectory for anything else.
HostResult<DirectoryState> directoryState(const std::filesystem::path& path);

// Whether the path names a directory that the caller may enter.
HostResult<void> probeDirectory(const std::filesystem::path& path);
// Makes `path` the process's current directory.
HostResult<void> changeProcessDirectory(const std::filesystem::path& path);
// The process's current directory; empty when the host cannot tell (it was removed).
std::filesystem::path processDirectory();

// The host's time of day, nanoseconds since the epoch, as file times count it.
std::int64_t realTimeNs();
// The step of the clock that file times are taken from (the kernel's coarse clock).
std::int64_t fileClockStepNs();

} // namespace platform::host
