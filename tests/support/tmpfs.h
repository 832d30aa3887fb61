// A tmpfs mounted for one test and unmounted again: real drive conditions (a write-protected,
// full or inode-less medium). Tests skip where the host does not let them mount.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/package_build.h"

namespace testing_support {

class Tmpfs {
public:
    // `options` as for mount -o (size=8k, nr_inodes=1), `flags` such as MS_RDONLY.
    Tmpfs(const std::filesystem::path& where, const std::string& options, unsigned long flags = 0) : where_(where) {
        std::filesystem::create_directories(where);
        if (insidePackageBuild())
            why_ = noMountsInPackageBuild;
        else if (::mount("varnok-test", where.c_str(), "tmpfs", flags, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = "mounting a tmpfs is not permitted here (" + std::string(std::strerror(errno)) +
                   "); this drive condition needs root";
    }
    ~Tmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // Why the mount failed, for GTEST_SKIP.
    std::string why() const { return why_; }
    bool remountReadOnly() { return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace testing_support
