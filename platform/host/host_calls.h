// The host's system calls, each wrapped once: they return errno as a value and never raise.
// Only the DOS layer (dos.cpp and its parts) calls them; it turns errno into failure numbers.
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::host {

// A count, a size or a descriptor, with the errno of a refusal (0 when the call succeeded).
struct Result {
    std::int64_t value = 0;
    int error = 0;
};

enum class Access { read, write, readWrite };

// Where a file lives on the host, to find the same file under two names.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a new file takes over from the one it replaces.
struct FileOwnership {
    mode_t permissions = 0; // the rwx bits
    uid_t owner = 0;
    gid_t group = 0;
};

// Opens an existing file (close-on-exec). A file whose write permission bits are all clear is
// read-only, as a DOS file with the read-only attribute: write access to it is refused with
// EACCES even where the host would let the caller (root) write. The open never waits: a FIFO
// or a device opens (or is refused) at once, and `isRegularFile` tells such a file apart.
// `followLink` false: a link as the last component is refused (ELOOP). `facts`, when given, gets
// what the open file is, from the same look that the open takes anyway.
struct OpenFileFacts {
    bool isPlain = false; // an ordinary file or a directory (see isPlainFile)
    FileIdentity identity;
    FileOwnership ownership;
    std::int64_t size = 0;
};
Result openExisting(const std::filesystem::path& path, Access access, bool followLink = true,
                    OpenFileFacts* facts = nullptr);
// Whether the open file is an ordinary file or a directory, not a FIFO, a device or a socket.
bool isPlainFile(int fd);
// Whether `path` (links followed) is a FIFO, a device or a socket, which some opens would wait
// on or refuse with a device's error.
bool isSpecialFile(const std::filesystem::path& path);
// Creates an empty file with ordinary permissions and closes it; an existing file is no error.
int createEmpty(const std::filesystem::path& path);
// Reads up to `count` bytes at the descriptor's place (or at `offset` when given, >= 0).
Result readSome(int fd, char* buffer, std::size_t count, std::int64_t offset = -1);
// Moves the descriptor's place by `offset` bytes from where it is.
int seekFromHere(int fd, std::int64_t offset);
// Moves the descriptor's place over a hole that starts there (bytes 0 the file system keeps no
// blocks for), to the next data or the end of the file; 0 or the errno.
int skipHole(int fd);
// Writes all bytes unless the host refuses; value is the number of bytes it took.
Result writeAll(int fd, const char* bytes, std::size_t count);
// Cuts the file at the descriptor's current place.
int truncateHere(int fd);
int closeFd(int fd);
// Hands the file's data (or a directory's entries) to the disk before it returns.
int flushToDisk(int fd);
int flushDirectory(const std::filesystem::path& directory);

// What stands at `path` itself, a link not followed.
struct EntryStatus {
    int error = 0;            // 0, or ENOENT when nothing is there
    bool isLink = false;
    bool isRegular = false;
    bool isReadOnly = false;  // an ordinary file whose write permission bits are all clear
    FileOwnership ownership;
};
EntryStatus entryAt(const std::filesystem::path& path);

// Creates the file `path` for writing: with the permissions, and as far as the host lets the
// caller, the owner and group of `like` (the file it is to replace); nullopt: ordinary
// permissions under the umask. Run as root, the new file takes over only a file of root's: one
// of another user's gives a file of root's with ordinary permissions, never a file handed to that
// user. Only when no entry of that name exists (EEXIST otherwise), and never through a link.
Result createExclusive(const std::filesystem::path& path, const std::optional<FileOwnership>& like);
// Puts `from` in the place of `to` in one step: whatever stood at `to` (a link as well) is
// replaced, never written through.
int renameOver(const std::filesystem::path& from, const std::filesystem::path& to);
Result fileSize(int fd);
FileIdentity identityOf(int fd);

// Whether a link (or a program) of `owner` may be trusted as the caller's own: it is the caller's
// (effective user's) or root's. Anyone else's could lead the caller to files of its own that the
// owner could not reach.
bool trustedOwner(uid_t owner);
// A link that belongs to neither the caller nor root, which the launcher never follows.
struct ForeignLink {
    std::filesystem::path path;
    uid_t owner = 0;
};
// The first of `paths` that is such a link; nullopt when none is (or none is there).
std::optional<ForeignLink> foreignLinkAmong(std::initializer_list<std::filesystem::path> paths);
// The name of the user `uid`, or the number when the host knows no name for it.
std::string userName(uid_t uid);

// The owner and permissions of the open file; nullopt when the host cannot tell.
std::optional<FileOwnership> ownershipOf(int fd);
// Replaces the process by the program open on `fd` (the file that was judged, whatever now
// stands at its name), with `argv` and the process's environment. A script (`script`: its file
// begins with "#!") is handed to its interpreter through the descriptor, which then stays open
// for it. Returns only when the host refuses: the errno.
int execOpenFile(int fd, char* const argv[], bool script);
// What takes the process's place: the program open on `fd` when that is >= 0 (execOpenFile,
// `script` as there), else the program file at `path`.
struct ProcessProgram {
    std::filesystem::path path;
    int fd = -1;
    bool script = false;
};
// Replaces the process by `program` with `argv` and the process's environment. Returns only when
// the host refuses: the errno.
int execProgram(const ProcessProgram& program, char* const argv[]);

// Removes the file `path` when it is an ordinary file of the caller's (not a link) last changed
// before `beforeNs` (nanoseconds since the epoch): a file the caller left behind. 0 when it was
// removed; otherwise the errno, or EPERM for a file that is not such a one, left as it is.
int removeOwnFileOlderThan(const std::filesystem::path& path, std::int64_t beforeNs);

// Removes a file; a read-only file (write permission bits clear) is refused with EACCES.
int removeFile(const std::filesystem::path& path);

// Where the file at `path` lives, links followed; {} when the host cannot tell.
FileIdentity identityAt(const std::filesystem::path& path);

// What identifies one state of a directory: a change of its entries gives it new file times.
struct DirectoryState {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
    std::int64_t changedNs = 0;  // status change time, the same
    bool operator==(const DirectoryState&) const = default;
};

// What the host has at `path`: `error` is 0 when there is an entry of that name (ENOENT: there is
// none). Links are followed for the kind; a link that leads nowhere is neither kind.
struct EntryKind {
    int error = 0;
    bool isDirectory = false;
    bool isRegular = false;
    bool isLink = false; // the entry itself is a link, owned by `linkOwner`
    uid_t linkOwner = 0;
    DirectoryState state = {}; // for a directory: its state, as directoryState tells it
};
EntryKind lookAt(const std::filesystem::path& path);
// What the link `path` holds: where it leads, as written in it; empty when it is no link.
std::filesystem::path linkTarget(const std::filesystem::path& path);

// What a listing says of an entry's kind: `unknown` for links and where the file system does not
// say, which only a look at the entry (lookAt) tells.
enum class ListedKind : unsigned char { directory, regular, other, unknown };

// Lists a directory: `each` gets every entry but "." and ".." in the order the host lists them,
// the name in UTF-8. 0 or the errno of the refusal (entries given before a late refusal stand).
int listDirectory(const std::filesystem::path& path,
                  const std::function<void(std::string_view name, ListedKind kind)>& each);

// The state of the directory at `path` (links followed): 0 or the errno (ENOTDIR for anything
// but a directory).
int directoryState(const std::filesystem::path& path, DirectoryState& state);

// The host's time of day, nanoseconds since the epoch, as file times count it.
std::int64_t realTimeNs();
// The step of the clock that file times are taken from (the kernel's coarse clock).
std::int64_t fileClockStepNs();

// What the calls above have done in this process, so that tests and benchmarks can see what an
// operation costs.
struct CallCounts {
    std::uint64_t listings = 0; // listDirectory
    std::uint64_t reads = 0;    // readSome
};
const CallCounts& callCounts();

// Whether the path names a directory that the caller may enter: 0 or the errno.
int probeDirectory(const std::filesystem::path& path);

int changeProcessDirectory(const std::filesystem::path& path);
// The process's current directory; empty when the host cannot tell (it was removed).
std::filesystem::path processDirectory();

// Opens a log file for writing from its start (emptied; created with its folders when absent),
// never waiting and never through a link where a link could lead it astray: the folders on the way
// are made or entered following only the caller's or root's links, the log's own folder and the
// log itself no link at all. Refusals: `logIsLink` (ELOOP) for a link at the file or its folder,
// `logIsSpecial` (ENODEV) for a FIFO, device, socket or directory at the file, or the errno.
inline constexpr int logIsLink = ELOOP;
inline constexpr int logIsSpecial = ENODEV;
Result openLog(const std::filesystem::path& path);
// Standard output and error sent to `fd` (which is closed), for a program about to be run in the
// launcher's place. `saved` holds what they were, for restoreOutput when that program could not
// be run after all.
struct SavedOutput {
    int output = -1;
    int error = -1;
};
void redirectOutput(int fd, SavedOutput& saved);
void restoreOutput(SavedOutput& saved);
// For tests and benchmarks only; the launcher never changes it. `beforeChange` is called before
// each call that changes a file (create, each write, cut, flush, rename, remove): a test slows
// the writes down with it, or ends the process at one of them. `writeChunk` > 0 passes at most
// that many bytes to each write. `flushes` false skips the flushes to the disk.
struct WriteSeam {
    void (*beforeChange)() = nullptr;
    std::size_t writeChunk = 0;
    bool flushes = true;
};
WriteSeam& writeSeam();

} // namespace platform::host
