// Owners and trust: who owns a file or a link, whether the launcher may trust it as the player's
// own, and the links it never follows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace platform::host {

struct Native;

// The owner of a file or a link. A default one is nobody's the host knows, and not trusted.
class Owner {
public:
    // Whether a link (or a program) of this owner may be trusted as the caller's own: it is the
    // caller's (the effective user's) or the administrator's (root's). Anyone else's could lead
    // the caller to files of its own that the owner could not reach.
    bool trusted() const;
    // The owner's user name for a message; the host's number for it when it knows no name.
    std::string name() const;
    bool operator==(const Owner&) const = default;

private:
    friend struct Native;           // the host folder makes it and reads it
    std::uint32_t id_ = 0xFFFFFFFF; // the host's number for no user
};

// What a new file takes over from the one it replaces: owner, group and permissions.
class FileOwnership {
public:
    const Owner& owner() const { return owner_; }
    // Whether others than the owner (its group, anyone) may write the file.
    bool othersMayWrite() const;

private:
    friend struct Native; // the host folder makes it and reads it
    Owner owner_;
    std::uint32_t group_ = 0;
    std::uint32_t permissions_ = 0; // the host's permission bits
};

// A link that belongs to neither the caller nor root, which the launcher never follows.
struct ForeignLink {
    std::filesystem::path path;
    Owner owner = {};
};
// The first of `paths` that is such a link; nullopt when none is (or none is there).
std::optional<ForeignLink> foreignLinkAmong(std::initializer_list<std::filesystem::path> paths);

} // namespace platform::host
