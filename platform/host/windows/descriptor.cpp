// An owned handle: closed once, by whoever holds it last.
#include "platform/host/descriptor.h"

#include "platform/host/windows/error_table.h"
#include "platform/host/windows/native.h"

#include <utility>

namespace platform::host {

// A handle_ below zero owns nothing: moves leave the source at -1 and close() returns early on it,
// so each handle is closed at most once. A destructor cannot report a refusal, so it is dropped.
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
    // Emptied before the call, so a refused close is not tried again.
    const HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(handle_, -1));
    if (!::CloseHandle(handle)) return lastError();
    return {};
}

} // namespace platform::host
