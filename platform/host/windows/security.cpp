// Owners and write access from a file's owner SID and DACL: the player, SYSTEM and the
// Administrators are trusted as the player's own; a DACL that lets anyone else write makes a file
// one that others may write.
#include "platform/host/windows/security.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace platform::host {

namespace {

// The player's own SID, taken once from the process's token.
const std::vector<unsigned char>& playerSid() {
    // The lambda runs on the first call only, and later calls reuse its result. A failed token
    // query leaves the list empty for the rest of the process, and kindOf then recognises no SID
    // as the player's.
    static const std::vector<unsigned char> sid = [] {
        std::vector<unsigned char> bytes;
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return bytes;
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        // The call above passes no buffer and serves only to learn the size; the second call fills
        // the buffer.
        std::vector<unsigned char> info(size);
        if (size > 0 && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
            const PSID user = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
            const DWORD length = ::GetLengthSid(user);
            // The SID lies inside info, which dies with this lambda, so its bytes are copied out.
            bytes.assign(static_cast<unsigned char*>(user), static_cast<unsigned char*>(user) + length);
        }
        ::CloseHandle(token);
        return bytes;
    }();
    return sid;
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return ::IsWellKnownSid(sid, type) != 0; }

OwnerKind kindOf(PSID sid) {
    if (sid == nullptr || !::IsValidSid(sid)) return OwnerKind::unknown;
    const auto& player = playerSid();
    // An empty list holds no SID to compare with, so it must be ruled out before EqualSid reads
    // it.
    if (!player.empty() && ::EqualSid(sid, const_cast<unsigned char*>(player.data()))) return OwnerKind::player;
    if (isWellKnown(sid, WinLocalSystemSid)) return OwnerKind::system;
    if (isWellKnown(sid, WinBuiltinAdministratorsSid)) return OwnerKind::administrators;
    return OwnerKind::other;
}

// The rights that change a file's contents or who may change them.
constexpr ACCESS_MASK writeRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER | DELETE;

bool othersMayWrite(const ACL* dacl, bool present) {
    // No DACL at all lets everyone do everything.
    if (!present || dacl == nullptr) return true;
    // A DACL that is present but has no entries grants nothing to anyone: the loop never runs and
    // the answer is false.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(const_cast<ACL*>(dacl), i, &entry)) continue;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        // Inherit-only entries apply to children, not to this object. Deny entries are passed over
        // as well, so a grant to others counts even where an earlier deny would cancel it.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // A plain read grant, FILE_GENERIC_READ (0x120089), shares no bit with writeRights and is
        // skipped.
        if ((allowed->Mask & writeRights) == 0) continue;
        // The SID is stored inline at the end of the entry, and SidStart is its first DWORD.
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (isWellKnown(sid, WinCreatorOwnerSid)) continue; // stands for the owner, judged by itself
        const OwnerKind kind = kindOf(sid);
        if (kind == OwnerKind::other || kind == OwnerKind::unknown) return true;
    }
    return false;
}

FileOwnership fromDescriptor(DWORD status, PSID owner, PACL dacl, PSECURITY_DESCRIPTOR descriptor, DWORD attributes) {
    std::uint32_t permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? readOnlyBit : 0;
    // With a failed status there is no descriptor to read or free, so only the read-only bit is
    // reported.
    if (status != ERROR_SUCCESS) return Native::ownership(OwnerKind::unknown, permissions);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL found = dacl;
    ::GetSecurityDescriptorDacl(descriptor, &present, &found, &defaulted);
    if (othersMayWrite(found, present != 0)) permissions |= othersWriteBit;
    // The owner SID points into the descriptor, as the DACL does, so both must be judged before
    // LocalFree. This function takes over the descriptor from its caller.
    const OwnerKind kind = kindOf(owner);
    ::LocalFree(descriptor);
    return Native::ownership(kind, permissions);
}

constexpr SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

} // namespace

FileOwnership ownershipOfHandle(HANDLE file, DWORD attributes) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = ::GetSecurityInfo(file, SE_FILE_OBJECT, asked, &owner, nullptr, &dacl, nullptr, &descriptor);
    return fromDescriptor(status, owner, dacl, descriptor, attributes);
}

FileOwnership ownershipAtPath(const std::filesystem::path& path, DWORD attributes) {
    // READ_CONTROL is enough to read owner and DACL. Full sharing keeps this open from blocking
    // other users of the file, and backup semantics let directories be opened too.
    const HANDLE file =
        ::CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Native::ownership(OwnerKind::unknown, attributes & FILE_ATTRIBUTE_READONLY ? readOnlyBit : 0);
    FileOwnership ownership = ownershipOfHandle(file, attributes);
    ::CloseHandle(file);
    return ownership;
}

} // namespace platform::host
