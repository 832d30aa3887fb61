// The host's directory calls on POSIX, each wrapped once.
#include "platform/host/directories.h"

#include "platform/host/posix/errno_table.h"
#include "platform/host/posix/native.h"
#include "platform/host/posix/stat_facts.h"
#include "platform/host/seam.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {

namespace {

DirectoryState stateOf(const struct stat& st) {
    return {Native::identity(st), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// What a listing's record says of its entry's kind: links, and entries of file systems that do
// not say, need a look of their own.
ListedKind listedKind(unsigned char type) {
    switch (type) {
    case DT_DIR: return ListedKind::directory;
    case DT_REG: return ListedKind::regular;
    case DT_LNK:
    case DT_UNKNOWN: return ListedKind::unknown;
    default: return ListedKind::other;
    }
}

} // namespace

HostResult<EntryKind> lookAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0) return lastError();
    EntryKind kind;
    kind.isLink = S_ISLNK(st.st_mode);
    if (kind.isLink) kind.linkOwner = Native::owner(st.st_uid);
    // A link is there even when it leads nowhere; then it is neither kind, as in a listing.
    if (kind.isLink && ::stat(path.c_str(), &st) < 0) return kind;
    kind.isDirectory = S_ISDIR(st.st_mode);
    kind.isRegular = S_ISREG(st.st_mode);
    if (kind.isDirectory) kind.state = stateOf(st);
    return kind;
}

std::filesystem::path linkTarget(const std::filesystem::path& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

HostResult<void> listDirectory(const std::filesystem::path& path,
                               const std::function<void(std::string_view name, ListedKind kind)>& each) {
    ++countedCalls().listings;
    // The kernel's records are read straight, a buffer at a time: a directory of a million
    // names costs the kernel's listing and little beside it.
    const Descriptor directory = Native::adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!directory.isOpen()) return lastError();
    constexpr std::size_t bufferSize = 32 * 1024;
    const auto buffer = std::make_unique<char[]>(bufferSize);
    while (true) {
        const ssize_t got = ::getdents64(Native::fd(directory), buffer.get(), bufferSize);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return lastError();
        if (got == 0) return {};
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // The records lie packed at 8-byte steps; the name is read where it stands.
            std::memcpy(&entry, buffer.get() + at, offsetof(dirent64, d_name));
            const std::string_view name = buffer.get() + at + offsetof(dirent64, d_name);
            at += entry.d_reclen;
            if (name == "." || name == "..") continue;
            each(name, listedKind(entry.d_type));
        }
    }
}

HostResult<DirectoryState> directoryState(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) return lastError();
    if (!S_ISDIR(st.st_mode)) return errorOf(ENOTDIR);
    return stateOf(st);
}

HostResult<void> probeDirectory(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) return lastError();
    if (!S_ISDIR(st.st_mode)) return errorOf(ENOTDIR);
    if (::access(path.c_str(), X_OK) < 0) return lastError();
    return {};
}

HostResult<void> changeProcessDirectory(const std::filesystem::path& path) {
    if (::chdir(path.c_str()) < 0) return lastError();
    return {};
}

std::int64_t realTimeNs() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

std::int64_t fileClockStepNs() {
    // File times come from the coarse clock, which moves in ticks; without it, assume a tick of
    // the slowest kernel timer (100 Hz).
    timespec step{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &step) < 0) return 10'000'000;
    return nanoseconds(step);
}

} // namespace platform::host
