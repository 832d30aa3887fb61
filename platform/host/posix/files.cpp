// The host's file calls on POSIX, each wrapped once.
#include "platform/host/files.h"

#include "platform/host/posix/errno_table.h"
#include "platform/host/posix/native.h"
#include "platform/host/posix/stat_facts.h"
#include "platform/host/seam.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {

namespace {

void beforeChange() {
    if (const auto hook = writeSeam().beforeChange) hook();
}

int fdOf(const Descriptor& file) { return Native::fd(file); }

} // namespace

HostResult<OpenFile> openExisting(const std::filesystem::path& path, Access access, bool followLink) {
    // O_NONBLOCK: a FIFO without a writer or a device that waits for its medium must not hold
    // the launcher in the open; the flag is cleared again for an ordinary file.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!followLink) flags |= O_NOFOLLOW;
    switch (access) {
    case Access::read: flags |= O_RDONLY; break;
    case Access::write: flags |= O_WRONLY; break;
    case Access::readWrite: flags |= O_RDWR; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const HostError error = lastError();
        // A read-only file is refused as such, whatever else the open met (a read-only medium).
        struct stat st {};
        const int found = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
        if (access != Access::read && found == 0 && isReadOnly(st)) return errorOf(EACCES);
        return error;
    }
    OpenFile opened{Native::adopt(fd), {}};
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    // Told by the look that follows the open, which is taken anyway: the host may let the caller
    // (root) open a read-only file for writing, but nothing is written through it.
    if (access != Access::read && known && isReadOnly(st)) return errorOf(EACCES);
    // F_SETFL takes only the status flags of `flags`; the others are the open's own.
    if (known && S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.facts.isPlain = known && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
    if (known) {
        opened.facts.identity = Native::identity(st);
        opened.facts.ownership = Native::ownership(st);
        opened.facts.size = static_cast<std::int64_t>(st.st_size);
    }
    return opened;
}

bool isSpecialFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

HostResult<void> createEmpty(const std::filesystem::path& path) {
    beforeChange();
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) return {};
        return lastError();
    }
    return Native::adopt(fd).close();
}

HostResult<Descriptor> createExclusive(const std::filesystem::path& path, const std::optional<FileOwnership>& given) {
    // Root takes over no other user's file: the planter of a file on a shared drive would own what
    // root writes in its place, and could change it.
    const bool takeOver = given && (::geteuid() != 0 || Native::uid(given->owner()) == 0);
    const FileOwnership ownership = takeOver ? *given : Native::ordinary(0666);
    const mode_t permissions = Native::permissions(ownership);
    beforeChange();
    int fd;
    do {
        // O_EXCL with O_CREAT fails on any entry of the name, a link included, so nothing is
        // ever opened through a link; O_NOFOLLOW says so once more.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    if (takeOver) {
        // The old file's owner and group where the host allows it (a group of the caller's; root
        // for a file of root's), so that the file keeps its group; then its permissions, which
        // the umask had its say in.
        [[maybe_unused]] const int kept = ::fchown(fd, Native::uid(ownership.owner()), Native::group(ownership));
        ::fchmod(fd, permissions);
    }
    return Native::adopt(fd);
}

HostResult<std::size_t> readSome(const Descriptor& file, char* buffer, std::size_t count, std::int64_t offset) {
    ++countedCalls().reads;
    const int fd = fdOf(file);
    ssize_t n;
    do {
        n = offset >= 0 ? ::pread(fd, buffer, count, static_cast<off_t>(offset)) : ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return lastError();
    return static_cast<std::size_t>(n);
}

HostResult<void> seekFromHere(const Descriptor& file, std::int64_t offset) {
    if (::lseek(fdOf(file), static_cast<off_t>(offset), SEEK_CUR) < 0) return lastError();
    return {};
}

HostResult<void> skipHole(const Descriptor& file) {
    const int fd = fdOf(file);
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) return lastError();
    if (::lseek(fd, here, SEEK_DATA) >= 0) return {};
    // ENXIO: no data after this place, only a hole up to the end.
    if (errno == ENXIO) {
        if (::lseek(fd, 0, SEEK_END) < 0) return lastError();
        return {};
    }
    const int error = errno;
    ::lseek(fd, here, SEEK_SET);
    if (error == EINVAL) return {}; // a file system that cannot tell
    return errorOf(error);
}

HostResult<std::size_t> writeSome(const Descriptor& file, const char* bytes, std::size_t count) {
    const std::size_t chunk = writeSeam().writeChunk;
    const std::size_t now = chunk > 0 ? std::min(chunk, count) : count;
    while (true) {
        beforeChange();
        const ssize_t n = ::write(fdOf(file), bytes, now);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return lastError();
    }
}

HostResult<void> truncateHere(const Descriptor& file) {
    beforeChange();
    const int fd = fdOf(file);
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) return lastError();
    int rc;
    do {
        rc = ::ftruncate(fd, here);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return lastError();
    return {};
}

HostResult<void> flushToDisk(const Descriptor& file) {
    if (!writeSeam().flushes) return {};
    beforeChange();
    int rc;
    do {
        rc = ::fsync(fdOf(file));
    } while (rc < 0 && errno == EINTR);
    // EINVAL: a file system that keeps nothing to flush.
    if (rc < 0 && errno != EINVAL) return lastError();
    return {};
}

HostResult<void> flushDirectory(const std::filesystem::path& directory) {
    if (!writeSeam().flushes) return {};
    const Descriptor folder = Native::adopt(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A directory the caller may not read cannot be flushed by it; its entry is made all the same.
    if (!folder.isOpen()) return {};
    return flushToDisk(folder);
}

HostResult<std::int64_t> fileSize(const Descriptor& file) {
    struct stat st {};
    if (::fstat(fdOf(file), &st) < 0) return lastError();
    return static_cast<std::int64_t>(st.st_size);
}

FileIdentity identityOf(const Descriptor& file) {
    struct stat st {};
    if (::fstat(fdOf(file), &st) < 0) return {};
    return Native::identity(st);
}

FileIdentity identityAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) return {};
    return Native::identity(st);
}

std::optional<FileOwnership> ownershipOf(const Descriptor& file) {
    struct stat st {};
    if (::fstat(fdOf(file), &st) < 0) return std::nullopt;
    return Native::ownership(st);
}

HostResult<void> renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    beforeChange();
    if (::rename(from.c_str(), to.c_str()) < 0) return lastError();
    return {};
}

HostResult<void> removeFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && isReadOnly(st)) return errorOf(EACCES);
    beforeChange();
    if (::unlink(path.c_str()) < 0) return lastError();
    return {};
}

HostResult<void> removeOwnFileOlderThan(const std::filesystem::path& path, std::int64_t beforeNs) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0) return lastError();
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || nanoseconds(st.st_mtim) >= beforeNs) return errorOf(EPERM);
    beforeChange();
    if (::unlink(path.c_str()) < 0) return lastError();
    return {};
}

HostResult<EntryStatus> entryAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0) return lastError();
    EntryStatus status;
    status.isLink = S_ISLNK(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.isReadOnly = isReadOnly(st);
    status.ownership = Native::ownership(st);
    return status;
}

} // namespace platform::host
