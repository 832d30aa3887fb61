// An owned descriptor: closed once, by whoever holds it last.
#include "platform/host/descriptor.h"

#include "platform/host/posix/errno_table.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace platform::host {

Descriptor::~Descriptor() { static_cast<void>(close()); }

Descriptor::Descriptor(Descriptor&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        static_cast<void>(close());
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

HostResult<void> Descriptor::close() {
    if (handle_ < 0) return {};
    const int fd = static_cast<int>(std::exchange(handle_, -1));
    // Linux frees the descriptor even when close reports an error, so it is never retried.
    if (::close(fd) < 0 && errno != EINTR) return lastError();
    return {};
}

} // namespace platform::host
