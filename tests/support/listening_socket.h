// Sockets a display server would listen on, for the tests of what looks at displays: a Unix
// socket at a path or under an abstract name, or a TCP port on the loopback address, listening
// (it answers) or left behind by a server that is gone (it does not). Closed when it goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class ListeningSocket {
public:
    // A Unix socket listening at `path` (its file removed again when it goes).
    static ListeningSocket atPath(const std::filesystem::path& path);
    // A Unix socket listening under the abstract name `name` (no file).
    static ListeningSocket abstract(const std::string& name);
    // A TCP socket listening on 127.0.0.1 at the first free port from `firstPort` on, with room
    // for `backlog` waiting connections.
    static std::optional<ListeningSocket> onLoopback(int firstPort, int backlog = 16);

    ListeningSocket(ListeningSocket&& other) noexcept;
    ListeningSocket& operator=(ListeningSocket&&) = delete;
    ~ListeningSocket();

    bool listening() const { return fd_ >= 0; }
    int port() const { return port_; }
    // Connections to the TCP port made and never taken until none more are queued: a server that
    // is there but does not take a connection within a deadline.
    void fillQueue();

private:
    ListeningSocket(int fd, std::filesystem::path path, int port) : fd_(fd), path_(std::move(path)), port_(port) {}
    int fd_ = -1;
    std::filesystem::path path_;
    int port_ = 0;
    std::vector<int> waiting_;
};

// The socket file a server at `path` leaves behind when it ends: there, and nobody listening.
void leaveDeadSocket(const std::filesystem::path& path);

} // namespace testing_support
