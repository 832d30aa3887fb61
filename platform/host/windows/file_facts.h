// What the Windows host's calls read alike from a file: its attributes, its times in the
// launcher's nanoseconds since the epoch, whether it is a link.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::host {

// FILETIME counts 100 ns steps since 1601; the launcher counts nanoseconds since 1970.
inline std::int64_t nanoseconds(std::int64_t fileTime) {
    constexpr std::int64_t from1601To1970 = 116'444'736'000'000'000LL;
    return (fileTime - from1601To1970) * 100;
}
inline std::int64_t nanoseconds(const FILETIME& t) {
    return nanoseconds(
        static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime));
}

inline bool isLinkAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
inline bool isDirectoryAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The share mode of every open: others may go on reading, writing, renaming and deleting, as
// they may on POSIX.
inline constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace platform::host
