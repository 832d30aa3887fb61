// What the POSIX host puts into the neutral types of the host's calls and reads from them: a
// descriptor's number, a file's device and inode, an owner's user id, permission bits.
#pragma once

#include "platform/host/descriptor.h"
#include "platform/host/file_identity.h"
#include "platform/host/ownership.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

namespace platform::host {

struct Native {
    // Takes over the open descriptor `fd` (-1: none).
    static Descriptor adopt(int fd) { return Descriptor(fd); }
    static int fd(const Descriptor& file) { return static_cast<int>(file.handle_); }

    static FileIdentity identity(const struct stat& st) {
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

    static Owner owner(uid_t uid) {
        Owner owner;
        owner.id_ = uid;
        return owner;
    }
    static uid_t uid(const Owner& owner) { return owner.id_; }

    static FileOwnership ownership(const struct stat& st) {
        FileOwnership ownership;
        ownership.owner_ = owner(st.st_uid);
        ownership.group_ = st.st_gid;
        ownership.permissions_ = st.st_mode & 0777;
        return ownership;
    }
    // An ownership nobody had: the given permissions under the umask, owner and group the caller's.
    static FileOwnership ordinary(mode_t permissions) {
        FileOwnership ownership;
        ownership.permissions_ = permissions;
        return ownership;
    }
    static gid_t group(const FileOwnership& ownership) { return ownership.group_; }
    static mode_t permissions(const FileOwnership& ownership) { return ownership.permissions_; }
};

} // namespace platform::host
