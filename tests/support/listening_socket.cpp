// Listening sockets made and closed with the plain socket calls.
#include "support/listening_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A Unix address for `name`: a path, or an abstract name (a zero byte before it).
socklen_t unixAddress(sockaddr_un& address, const std::string& name, bool abstract) {
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    // The one extra byte is the closing zero of a path or the leading zero of an abstract name:
    // "ab" counts three bytes either way. In an abstract name every counted byte is part of the
    // name.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
}

int listenAt(const std::string& name, bool abstract) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = unixAddress(address, name, abstract);
    // The checks stop at the first failure, so bind never sees a bad descriptor; -1 tells the
    // caller that nothing listens.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ListeningSocket ListeningSocket::atPath(const fs::path& path) { return {listenAt(path.string(), false), path, 0}; }

// An abstract name has no file, so the path stays empty and the destructor removes nothing.
ListeningSocket ListeningSocket::abstract(const std::string& name) { return {listenAt(name, true), {}, 0}; }

std::optional<ListeningSocket> ListeningSocket::onLoopback(int firstPort, int backlog) {
    // A port that cannot be bound is passed over for the next, up to 200 of them and none above
    // 65535: from 65500 that leaves 36 tries.
    for (int port = firstPort; port < firstPort + 200 && port < 65536; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return std::nullopt;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, backlog) == 0)
            return ListeningSocket(fd, {}, port);
        ::close(fd);
    }
    return std::nullopt;
}

ListeningSocket::ListeningSocket(ListeningSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), port_(other.port_),
      waiting_(std::move(other.waiting_)) {
    // A moved-from path may still hold its text, and the other object's destructor would then
    // delete the file this one now owns.
    other.path_.clear();
}

ListeningSocket::~ListeningSocket() {
    for (const int fd : waiting_) ::close(fd);
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) {
        std::error_code ec;
        // The error_code form keeps a file that is already gone from throwing out of the
        // destructor.
        fs::remove(path_, ec);
    }
}

void ListeningSocket::fillQueue() {
    // The queue holds its backlog and one more; the connections after those are not answered.
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, so that connect returns at once even when the queue is full. The
        // descriptors stay open in waiting_ until the destructor, to keep their places. With a
        // backlog of 1, two connections fill the queue and six go unanswered.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        waiting_.push_back(fd);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // The first one made shows the queue taken.
    pollfd made{waiting_.front(), POLLOUT, 0};
    ::poll(&made, 1, 10000);
}

// Closing a bound Unix socket leaves its file behind, so the path stays while nobody listens there
// and a connection is refused.
void leaveDeadSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = unixAddress(address, path.string(), false);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::close(fd);
}

} // namespace testing_support
