// A display server's socket reached on POSIX: a non-blocking connection waited for with poll(), a
// host name looked up in a thread of its own that is left to itself when it takes too long.
#include "platform/emulator/display_check.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A socket closed when it goes.
class OpenSocket {
public:
    OpenSocket(int domain, int type, int protocol)
        : fd_(::socket(domain, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol)) {}
    ~OpenSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenSocket(const OpenSocket&) = delete;
    OpenSocket& operator=(const OpenSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

// Whether the connection of the non-blocking socket `fd` to `address` is made before `deadline`.
// `busyIsThere`: a local socket whose server has a full queue (EAGAIN) counts as answering.
bool connectsBy(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline, bool busyIsThere) {
    if (fd < 0) return false;
    if (::connect(fd, address, length) == 0) return true;
    if (errno == EAGAIN) return busyIsThere;
    // Interrupted, a non-blocking connection goes on as if it were in progress.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    pollfd ready{fd, POLLOUT, 0};
    for (;;) {
        const int n = ::poll(&ready, 1, millisecondsLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

bool localAnswers(const DisplaySocket& socket, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = socket.address;
    const bool abstract = socket.kind == DisplaySocket::Kind::abstract;
    // A file's name ends in a zero byte; an abstract name starts with one and has none at its end.
    if (name.empty() || name.size() + 1 > sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
    const OpenSocket s(AF_UNIX, SOCK_STREAM, 0);
    return connectsBy(s.fd(), reinterpret_cast<const sockaddr*>(&address), length, deadline, true);
}

using Addresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// A lookup of a host's addresses shared with the thread that makes it: whoever is last frees the
// result.
struct HostLookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    addrinfo* result = nullptr;
};

addrinfo* lookUp(const std::string& host, const std::string& service, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    return ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0 ? found : nullptr;
}

// The addresses of `host` found before `deadline`. A name server that does not reply would hold
// getaddrinfo for many seconds: the lookup runs in a thread that is left behind then.
Addresses addressesOf(const std::string& host, int port, Clock::time_point deadline) {
    const std::string service = std::to_string(port);
    if (addrinfo* numeric = lookUp(host, service, AI_NUMERICHOST)) return {numeric, &::freeaddrinfo};
    auto lookup = std::make_shared<HostLookup>();
    try {
        std::thread([lookup, host, service] {
            addrinfo* found = lookUp(host, service, 0);
            const std::lock_guard<std::mutex> lock(lookup->mutex);
            if (lookup->abandoned) {
                if (found != nullptr) ::freeaddrinfo(found);
            } else {
                lookup->result = found;
            }
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {nullptr, &::freeaddrinfo}; // no thread to spare: no name looked up
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->finished.wait_until(lock, deadline, [&] { return lookup->done; })) {
        lookup->abandoned = true;
        return {nullptr, &::freeaddrinfo};
    }
    return {std::exchange(lookup->result, nullptr), &::freeaddrinfo};
}

bool tcpAnswers(const DisplaySocket& socket, Clock::time_point deadline) {
    const Addresses addresses = addressesOf(socket.address, socket.port, deadline);
    for (const addrinfo* a = addresses.get(); a != nullptr && Clock::now() < deadline; a = a->ai_next) {
        const OpenSocket s(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (connectsBy(s.fd(), a->ai_addr, a->ai_addrlen, deadline, false)) return true;
    }
    return false;
}

} // namespace

bool socketAnswers(const DisplaySocket& socket, std::chrono::milliseconds deadline) {
    const auto until = Clock::now() + deadline;
    switch (socket.kind) {
    case DisplaySocket::Kind::file:
    case DisplaySocket::Kind::abstract: return localAnswers(socket, until);
    case DisplaySocket::Kind::tcp: return tcpAnswers(socket, until);
    }
    return false;
}

DisplayNames hostDisplayNames(const DisplayNames& environment) { return environment; }

} // namespace platform
