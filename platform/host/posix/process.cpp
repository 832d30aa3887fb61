// This process's output and its replacement on POSIX: the log opened through descriptors, the
// output sent there with dup2, the exec.
#include "platform/host/process.h"

#include "platform/host/posix/errno_table.h"
#include "platform/host/posix/native.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace platform::host {

namespace {

// The folder `folder` entered part by part, each through the descriptor of the one before, so
// that no part is looked at by one path and used by another; the parts made where absent. Only
// the caller's or root's links are followed on the way, and the last part (the launcher's own
// folder) is no link at all.
HostResult<Descriptor> openLogFolder(const std::filesystem::path& folder) {
    Descriptor dir = Native::adopt(::open(folder.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen()) return lastError();
    std::vector<std::string> parts;
    for (const auto& part : folder.relative_path()) {
        if (!part.empty() && part != ".") parts.push_back(part.string());
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const char* part = parts[i].c_str();
        const bool own = i + 1 == parts.size(); // the launcher's own folder
        if (::mkdirat(Native::fd(dir), part, 0700) < 0 && errno != EEXIST) return lastError();
        struct stat st {};
        if (::fstatat(Native::fd(dir), part, &st, AT_SYMLINK_NOFOLLOW) < 0) return lastError();
        const bool link = S_ISLNK(st.st_mode);
        if (link && (own || !Native::owner(st.st_uid).trusted())) return HostError(logIsLink);
        const int next = ::openat(Native::fd(dir), part, O_PATH | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
        if (next < 0) {
            if (errno == ENOTDIR && !link) return HostError(logIsSpecial);
            return lastError();
        }
        dir = Native::adopt(next);
    }
    return dir;
}

// The log `name` in the open folder `dir`, opened for writing and emptied: an ordinary file or
// none (then made), never a link, a FIFO, a device or a directory.
HostResult<Descriptor> openLogFileIn(const Descriptor& dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(Native::fd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return HostError(S_ISLNK(st.st_mode) ? logIsLink : logIsSpecial);
    // O_NONBLOCK: a FIFO put there since the look opens (or is refused) at once instead of
    // waiting for a reader; the check on the descriptor refuses it.
    int fd;
    do {
        fd = ::openat(Native::fd(dir), name.c_str(),
                      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENXIO) return HostError(logIsSpecial);
        return lastError();
    }
    Descriptor log = Native::adopt(fd);
    if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) return HostError(logIsSpecial);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) < 0) return lastError();
    return log;
}

} // namespace

HostResult<Descriptor> openLog(const std::filesystem::path& path) {
    const auto folder = openLogFolder(path.parent_path());
    if (folder.failed()) return folder.error();
    return openLogFileIn(folder.value(), path.filename().string());
}

void redirectOutput(Descriptor target, SavedOutput& saved) {
    saved.output = Native::adopt(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
    saved.error = Native::adopt(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    ::dup2(Native::fd(target), STDOUT_FILENO);
    ::dup2(Native::fd(target), STDERR_FILENO);
}

void restoreOutput(SavedOutput& saved) {
    for (auto [kept, stream] : {std::pair{&saved.output, STDOUT_FILENO}, std::pair{&saved.error, STDERR_FILENO}}) {
        if (!kept->isOpen()) continue;
        ::dup2(Native::fd(*kept), stream);
        static_cast<void>(kept->close());
    }
}

HostError execOpenFile(const Descriptor& program, char* const argv[], bool script) {
    const int fd = Native::fd(program);
    // The interpreter of a script reads it as /dev/fd/N, which must outlive the exec.
    if (script) ::fcntl(fd, F_SETFD, 0);
    ::fexecve(fd, argv, environ);
    const HostError error = lastError();
    if (script) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return error;
}

HostError execProgram(const ProcessProgram& program, char* const argv[]) {
    if (program.file != nullptr && program.file->isOpen()) return execOpenFile(*program.file, argv, program.script);
    ::execv(program.path.c_str(), argv);
    return lastError();
}

long processId() { return static_cast<long>(::getpid()); }

} // namespace platform::host
