// What the POSIX host's calls read alike from a stat: the read-only stand-in, file times.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

namespace platform::host {

// DOS knows one read-only attribute; the host's stand-in is an ordinary file nobody may write.
inline bool isReadOnly(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

inline std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

} // namespace platform::host
