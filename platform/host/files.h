// The host's files: open, read, write, create, rename, remove, flush. Each call is wrapped once,
// gives its value or the host's refusal (HostResult), and never raises.
#pragma once

#include "platform/host/descriptor.h"
#include "platform/host/file_identity.h"
#include "platform/host/host_result.h"
#include "platform/host/ownership.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform::host {

enum class Access { read, write, readWrite };

// What an open file is, from the look that the open takes anyway.
struct OpenFileFacts {
    bool isPlain = false; // an ordinary file or a directory, not a FIFO, a device or a socket
    FileIdentity identity = {};
    FileOwnership ownership = {};
    std::int64_t size = 0;
};
struct OpenFile {
    Descriptor descriptor;
    OpenFileFacts facts;
};

// Opens an existing file (never inherited by a program run). A file whose write permission bits
// are all clear is read-only, as a DOS file with the read-only attribute: write access to it is
// refused (accessDenied) even where the host would let the caller (root) write. The open never
// waits: a FIFO or a device opens (or is refused) at once, and the facts tell such a file apart.
// `followLink` false: a link as the last component is refused (isALink).
HostResult<OpenFile> openExisting(const std::filesystem::path& path, Access access, bool followLink = true);
// Whether `path` (links followed) is a FIFO, a device or a socket, which some opens would wait
// on or refuse with a device's error.
bool isSpecialFile(const std::filesystem::path& path);
// Creates an empty file with ordinary permissions and closes it; an existing file is no error.
HostResult<void> createEmpty(const std::filesystem::path& path);
// Creates the file `path` for writing: with the permissions, and as far as the host lets the
// caller, the owner and group of `like` (the file it is to replace); nullopt: ordinary
// permissions under the umask. Run as root, the new file takes over only a file of root's: one
// of another user's gives a file of root's with ordinary permissions, never a file handed to that
// user. Only when no entry of that name exists (exists otherwise), and never through a link.
HostResult<Descriptor> createExclusive(const std::filesystem::path& path, const std::optional<FileOwnership>& like);

// Reads up to `count` bytes at the file's place (or at `offset` when given, >= 0): how many it
// read, 0 at the end.
HostResult<std::size_t> readSome(const Descriptor& file, char* buffer, std::size_t count, std::int64_t offset = -1);
// Moves the file's place by `offset` bytes from where it is.
HostResult<void> seekFromHere(const Descriptor& file, std::int64_t offset);
// Moves the file's place over a hole that starts there (bytes 0 the file system keeps no blocks
// for), to the next data or the end of the file.
HostResult<void> skipHole(const Descriptor& file);
// Writes some of `count` bytes, in one write of the host's: how many it took (0: it took none and
// said nothing, as a full disk may).
HostResult<std::size_t> writeSome(const Descriptor& file, const char* bytes, std::size_t count);
// Cuts the file at its current place.
HostResult<void> truncateHere(const Descriptor& file);
// Hands the file's data (or a directory's entries) to the disk before it returns.
HostResult<void> flushToDisk(const Descriptor& file);
HostResult<void> flushDirectory(const std::filesystem::path& directory);
HostResult<std::int64_t> fileSize(const Descriptor& file);
FileIdentity identityOf(const Descriptor& file);
// Where the file at `path` lives, links followed; {} when the host cannot tell.
FileIdentity identityAt(const std::filesystem::path& path);
// The owner and permissions of the open file; nullopt when the host cannot tell.
std::optional<FileOwnership> ownershipOf(const Descriptor& file);

// Puts `from` in the place of `to` in one step: whatever stood at `to` (a link as well) is
// replaced, never written through.
HostResult<void> renameOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file; a read-only file (write permission bits clear) is refused with accessDenied.
HostResult<void> removeFile(const std::filesystem::path& path);
// Removes the file `path` when it is an ordinary file of the caller's (not a link) last changed
// before `beforeNs` (nanoseconds since the epoch): a file the caller left behind. accessDenied for
// a file that is not such a one, left as it is.
HostResult<void> removeOwnFileOlderThan(const std::filesystem::path& path, std::int64_t beforeNs);

// What stands at `path` itself, a link not followed (notFound when nothing is there).
struct EntryStatus {
    bool isLink = false;
    bool isRegular = false;
    bool isReadOnly = false; // an ordinary file whose write permission bits are all clear
    FileOwnership ownership = {};
};
HostResult<EntryStatus> entryAt(const std::filesystem::path& path);

} // namespace platform::host
