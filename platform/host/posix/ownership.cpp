// Owners by user id: trusted when the caller's or root's, named through the user database.
#include "platform/host/ownership.h"

#include "platform/host/posix/native.h"

#include <array>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {

// Judges owners by comparing user ids with the effective user and root, and applies that test to
// find links belonging to anyone else.
bool Owner::trusted() const { return id_ == ::geteuid() || id_ == 0; }

std::string Owner::name() const {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // An unknown id can return 0 with `found` null, so both are checked; the name lies in `buffer`
    // and is copied out on return.
    if (::getpwuid_r(id_, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(id_);
}

// Mode 0664 gives true through the group bit, 0644 false.
bool FileOwnership::othersMayWrite() const { return (permissions_ & (S_IWGRP | S_IWOTH)) != 0; }

std::optional<ForeignLink> foreignLinkAmong(std::initializer_list<std::filesystem::path> paths) {
    for (const auto& path : paths) {
        struct stat st {};
        // lstat reports the link's own owner, not its target's.
        if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        const Owner owner = Native::owner(st.st_uid);
        if (!owner.trusted()) return ForeignLink{path, owner};
    }
    return std::nullopt;
}

} // namespace platform::host
