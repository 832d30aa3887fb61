// Whether one host path lies inside another, by their components alone (no look at the disk).
#pragma once

#include <filesystem>

namespace platform::host {

// `path` is `folder` or lies inside it. Both must be written alike (both absolute or both relative,
// without "." or ".."); a trailing separator of `folder` does not count.
inline bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue; // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

} // namespace platform::host
