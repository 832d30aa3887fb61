// A terminfo entry's file read on POSIX.
#include "platform/console/terminfo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::optional<std::string> readTerminfoFile(const std::string& path, std::size_t most) {
    // O_NONBLOCK: the open of a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string entry;
    char block[4096];
    while (entry.size() < most) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        entry.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return entry;
}

} // namespace platform
