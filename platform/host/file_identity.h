// Where a file lives on the host, to know the same file under two names.
#pragma once

#include <cstdint>

namespace platform::host {

struct Native;

// A file's identity as the host keeps it; only equal or not to another. A default one is no
// file's (what a look that failed gives), equal only to another such.
class FileIdentity {
public:
    FileIdentity() = default;
    bool operator==(const FileIdentity&) const = default;

private:
    friend struct Native; // the host folder makes it
    FileIdentity(std::uint64_t volume, std::uint64_t file) : volume_(volume), file_(file) {}
    std::uint64_t volume_ = 0;
    std::uint64_t file_ = 0;
};

} // namespace platform::host
