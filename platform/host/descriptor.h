// An open file of the host's, owned by one holder at a time.
#pragma once

#include "platform/host/host_result.h"

#include <cstdint>

namespace platform::host {

struct Native;

// An open file: moved, never copied, and closed when it goes (what the host says then is lost;
// close() hears it).
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool isOpen() const { return handle_ >= 0; }
    // Closes the file now: the host's refusal, if it had one; closed afterwards either way.
    HostResult<void> close();

private:
    friend struct Native; // the host folder makes it and reads it
    explicit Descriptor(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;
};

} // namespace platform::host
