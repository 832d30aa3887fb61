// The host's system calls, each wrapped once, returning errno.
#include "platform/host/host_calls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::host {

namespace {

CallCounts counts;

// DOS knows one read-only attribute; the host's stand-in is a file nobody may write.
bool isReadOnly(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

DirectoryState stateOf(const struct stat& st) {
    auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return {st.st_dev, st.st_ino, ns(st.st_mtim), ns(st.st_ctim)};
}

void beforeChange() {
    if (const auto hook = writeSeam().beforeChange) hook();
}

} // namespace

WriteSeam& writeSeam() {
    static WriteSeam seam;
    return seam;
}

Result openExisting(const std::filesystem::path& path, Access access, bool followLink, OpenFileFacts* facts) {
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
        const int error = errno;
        // A read-only file is refused as such, whatever else the open met (a read-only medium).
        struct stat st {};
        const int found = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
        if (access != Access::read && found == 0 && isReadOnly(st)) return {-1, EACCES};
        return {-1, error};
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    // Told by the look that follows the open, which is taken anyway: the host may let the caller
    // (root) open a read-only file for writing, but nothing is written through it.
    if (access != Access::read && known && isReadOnly(st)) {
        ::close(fd);
        return {-1, EACCES};
    }
    // F_SETFL takes only the status flags of `flags`; the others are the open's own.
    if (known && S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (facts != nullptr) {
        facts->isPlain = known && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
        facts->identity = known ? FileIdentity{st.st_dev, st.st_ino} : FileIdentity{};
        facts->ownership = {st.st_mode & 0777, st.st_uid, st.st_gid};
        facts->size = known ? static_cast<std::int64_t>(st.st_size) : 0;
    }
    return {fd, 0};
}

bool isPlainFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool isSpecialFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

int createEmpty(const std::filesystem::path& path) {
    beforeChange();
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    return closeFd(fd);
}

Result createExclusive(const std::filesystem::path& path, const std::optional<FileOwnership>& given) {
    // Root takes over no other user's file: the planter of a file on a shared drive would own what
    // root writes in its place, and could change it.
    const bool takeOver = given && (::geteuid() != 0 || given->owner == 0);
    const FileOwnership ownership = takeOver ? *given : FileOwnership{0666, 0, 0};
    beforeChange();
    int fd;
    do {
        // O_EXCL with O_CREAT fails on any entry of the name, a link included, so nothing is
        // ever opened through a link; O_NOFOLLOW says so once more.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    ownership.permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {-1, errno};
    if (takeOver) {
        // The old file's owner and group where the host allows it (a group of the caller's; root
        // for a file of root's), so that the file keeps its group; then its permissions, which
        // the umask had its say in.
        [[maybe_unused]] const int kept = ::fchown(fd, ownership.owner, ownership.group);
        ::fchmod(fd, ownership.permissions);
    }
    return {fd, 0};
}

int renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    beforeChange();
    return ::rename(from.c_str(), to.c_str()) < 0 ? errno : 0;
}

EntryStatus entryAt(const std::filesystem::path& path) {
    struct stat st {};
    EntryStatus status;
    if (::lstat(path.c_str(), &st) < 0) {
        status.error = errno;
        return status;
    }
    status.isLink = S_ISLNK(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.isReadOnly = isReadOnly(st);
    status.ownership = {st.st_mode & 0777, st.st_uid, st.st_gid};
    return status;
}

int flushToDisk(int fd) {
    if (!writeSeam().flushes) return 0;
    beforeChange();
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc < 0 && errno == EINTR);
    // EINVAL: a file system that keeps nothing to flush.
    return rc < 0 && errno != EINVAL ? errno : 0;
}

int flushDirectory(const std::filesystem::path& directory) {
    if (!writeSeam().flushes) return 0;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory the caller may not read cannot be flushed by it; its entry is made all the same.
    if (fd < 0) return 0;
    const int error = flushToDisk(fd);
    ::close(fd);
    return error;
}

Result readSome(int fd, char* buffer, std::size_t count, std::int64_t offset) {
    ++counts.reads;
    ssize_t n;
    do {
        n = offset >= 0 ? ::pread(fd, buffer, count, static_cast<off_t>(offset))
                        : ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return {-1, errno};
    return {n, 0};
}

int seekFromHere(int fd, std::int64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_CUR) < 0 ? errno : 0;
}

int skipHole(int fd) {
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) return errno;
    if (::lseek(fd, here, SEEK_DATA) >= 0) return 0;
    // ENXIO: no data after this place, only a hole up to the end.
    if (errno == ENXIO) return ::lseek(fd, 0, SEEK_END) < 0 ? errno : 0;
    const int error = errno;
    ::lseek(fd, here, SEEK_SET);
    return error == EINVAL ? 0 : error; // a file system that cannot tell
}

Result writeAll(int fd, const char* bytes, std::size_t count) {
    std::size_t done = 0;
    const std::size_t chunk = writeSeam().writeChunk;
    while (done < count) {
        beforeChange();
        const std::size_t now = chunk > 0 ? std::min(chunk, count - done) : count - done;
        const ssize_t n = ::write(fd, bytes + done, now);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {static_cast<std::int64_t>(done), errno};
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {static_cast<std::int64_t>(done), 0};
}

int truncateHere(int fd) {
    beforeChange();
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) return errno;
    int rc;
    do {
        rc = ::ftruncate(fd, here);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? errno : 0;
}

int closeFd(int fd) {
    // Linux frees the descriptor even when close reports an error, so it is never retried.
    return ::close(fd) < 0 && errno != EINTR ? errno : 0;
}

Result fileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) < 0) return {-1, errno};
    return {static_cast<std::int64_t>(st.st_size), 0};
}

FileIdentity identityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) < 0) return {};
    return {st.st_dev, st.st_ino};
}

std::optional<FileOwnership> ownershipOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) < 0) return std::nullopt;
    return FileOwnership{st.st_mode & 0777, st.st_uid, st.st_gid};
}

int execOpenFile(int fd, char* const argv[], bool script) {
    // The interpreter of a script reads it as /dev/fd/N, which must outlive the exec.
    if (script) ::fcntl(fd, F_SETFD, 0);
    ::fexecve(fd, argv, environ);
    const int error = errno;
    if (script) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return error;
}

int execProgram(const ProcessProgram& program, char* const argv[]) {
    if (program.fd >= 0) return execOpenFile(program.fd, argv, program.script);
    ::execv(program.path.c_str(), argv);
    return errno;
}

int removeOwnFileOlderThan(const std::filesystem::path& path, std::int64_t beforeNs) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0) return errno;
    const std::int64_t changedNs = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || changedNs >= beforeNs) return EPERM;
    beforeChange();
    return ::unlink(path.c_str()) < 0 ? errno : 0;
}

int removeFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && isReadOnly(st)) return EACCES;
    beforeChange();
    return ::unlink(path.c_str()) < 0 ? errno : 0;
}

FileIdentity identityAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) return {};
    return {st.st_dev, st.st_ino};
}

EntryKind lookAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) < 0) return {errno};
    EntryKind kind;
    kind.isLink = S_ISLNK(st.st_mode);
    kind.linkOwner = kind.isLink ? st.st_uid : 0;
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

bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

std::optional<ForeignLink> foreignLinkAmong(std::initializer_list<std::filesystem::path> paths) {
    for (const auto& path : paths) {
        struct stat st {};
        if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !trustedOwner(st.st_uid))
            return ForeignLink{path, st.st_uid};
    }
    return std::nullopt;
}

std::string userName(uid_t uid) {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

int listDirectory(const std::filesystem::path& path,
                  const std::function<void(std::string_view name, ListedKind kind)>& each) {
    ++counts.listings;
    // The kernel's records are read straight, a buffer at a time: a directory of a million
    // names costs the kernel's listing and little beside it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    constexpr std::size_t bufferSize = 32 * 1024;
    const auto buffer = std::make_unique<char[]>(bufferSize);
    int error = 0;
    while (true) {
        const ssize_t got = ::getdents64(fd, buffer.get(), bufferSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error = errno;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // The records lie packed at 8-byte steps; the name is read where it stands.
            std::memcpy(&entry, buffer.get() + at, offsetof(dirent64, d_name));
            const std::string_view name = buffer.get() + at + offsetof(dirent64, d_name);
            at += entry.d_reclen;
            if (name == "." || name == "..") continue;
            // The listing tells the kind of most entries; links, and entries of file systems that
            // do not say, need a look of their own.
            switch (entry.d_type) {
            case DT_DIR: each(name, ListedKind::directory); break;
            case DT_REG: each(name, ListedKind::regular); break;
            case DT_LNK:
            case DT_UNKNOWN: each(name, ListedKind::unknown); break;
            default: each(name, ListedKind::other); break;
            }
        }
    }
    ::close(fd);
    return error;
}

int directoryState(const std::filesystem::path& path, DirectoryState& state) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    state = stateOf(st);
    return 0;
}

std::int64_t realTimeNs() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

std::int64_t fileClockStepNs() {
    // File times come from the coarse clock, which moves in ticks; without it, assume a tick of
    // the slowest kernel timer (100 Hz).
    timespec step{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &step) < 0) return 10'000'000;
    return std::int64_t{step.tv_sec} * 1'000'000'000 + step.tv_nsec;
}

const CallCounts& callCounts() { return counts; }

int probeDirectory(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) < 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return ::access(path.c_str(), X_OK) < 0 ? errno : 0;
}

int changeProcessDirectory(const std::filesystem::path& path) {
    return ::chdir(path.c_str()) < 0 ? errno : 0;
}

std::filesystem::path processDirectory() {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

Result openLog(const std::filesystem::path& path) {
    // The folders part by part, each entered through the descriptor of the one before, so that no
    // part is looked at by one path and used by another.
    const std::filesystem::path folder = path.parent_path();
    int dir = ::open(folder.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {-1, errno};
    std::vector<std::string> parts;
    for (const auto& part : folder.relative_path()) {
        if (!part.empty() && part != ".") parts.push_back(part.string());
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const char* part = parts[i].c_str();
        const bool own = i + 1 == parts.size(); // the launcher's own folder
        if (::mkdirat(dir, part, 0700) < 0 && errno != EEXIST) {
            const int error = errno;
            ::close(dir);
            return {-1, error};
        }
        struct stat st {};
        if (::fstatat(dir, part, &st, AT_SYMLINK_NOFOLLOW) < 0) {
            const int error = errno;
            ::close(dir);
            return {-1, error};
        }
        const bool link = S_ISLNK(st.st_mode);
        if (link && (own || !trustedOwner(st.st_uid))) {
            ::close(dir);
            return {-1, logIsLink};
        }
        const int next = ::openat(dir, part, O_PATH | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
        const int error = errno;
        ::close(dir);
        if (next < 0) return {-1, error == ENOTDIR && !link ? logIsSpecial : error};
        dir = next;
    }
    const std::string name = path.filename().string();
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        ::close(dir);
        return {-1, S_ISLNK(st.st_mode) ? logIsLink : logIsSpecial};
    }
    // O_NONBLOCK: a FIFO put there since the look opens (or is refused) at once instead of
    // waiting for a reader; the check on the descriptor refuses it.
    int fd;
    do {
        fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    const int error = errno;
    ::close(dir);
    if (fd < 0) return {-1, error == ENXIO ? logIsSpecial : error};
    if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {-1, logIsSpecial};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) < 0) {
        const int truncateError = errno;
        ::close(fd);
        return {-1, truncateError};
    }
    return {fd, 0};
}

void redirectOutput(int fd, SavedOutput& saved) {
    saved.output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    saved.error = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

void restoreOutput(SavedOutput& saved) {
    for (auto [fd, target] : {std::pair{saved.output, STDOUT_FILENO}, std::pair{saved.error, STDERR_FILENO}}) {
        if (fd < 0) continue;
        ::dup2(fd, target);
        ::close(fd);
    }
    saved = {};
}

} // namespace platform::host
