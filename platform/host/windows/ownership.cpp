// Owners by kind: trusted when the player's, SYSTEM's or the Administrators'; write access of
// others from the DACL.
#include "platform/host/ownership.h"

#include "platform/host/windows/native.h"
#include "platform/host/windows/security.h"
#include "platform/host/windows/wide_text.h"

#include <string>

namespace platform::host {

bool Owner::trusted() const {
    const OwnerKind kind = Native::kind(*this);
    return kind == OwnerKind::player || kind == OwnerKind::system || kind == OwnerKind::administrators;
}

std::string Owner::name() const {
    switch (Native::kind(*this)) {
    case OwnerKind::player: {
        wchar_t name[257] = {};
        DWORD size = 257;
        if (::GetUserNameW(name, &size)) return utf8Text(name);
        return "you";
    }
    case OwnerKind::system: return "SYSTEM";
    case OwnerKind::administrators: return "Administrators";
    case OwnerKind::other: return "another user";
    case OwnerKind::unknown: break;
    }
    return "nobody known";
}

bool FileOwnership::othersMayWrite() const { return (permissions_ & othersWriteBit) != 0; }

std::optional<ForeignLink> foreignLinkAmong(std::initializer_list<std::filesystem::path> paths) {
    for (const auto& path : paths) {
        if (path.empty()) continue;
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) continue;
        const Owner owner = ownershipAtPath(path, attributes).owner();
        if (!owner.trusted()) return ForeignLink{path, owner};
    }
    return std::nullopt;
}

} // namespace platform::host
