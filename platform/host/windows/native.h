// What the Windows host puts into the neutral types of the host's calls and reads from them: a
// handle, a file's volume serial and file index, an owner by kind, the read-only attribute and
// whether others may write.
#pragma once

#include "platform/host/descriptor.h"
#include "platform/host/file_identity.h"
#include "platform/host/ownership.h"

#include <windows.h>

#include <cstdint>

namespace platform::host {

// The owners the Windows host tells apart: the player, the system's own accounts, anyone else.
enum class OwnerKind : std::uint32_t { player = 0, system = 1, administrators = 2, other = 3, unknown = 0xFFFFFFFF };

// The bits of FileOwnership's permissions on Windows.
inline constexpr std::uint32_t readOnlyBit = 1;    // the file's read-only attribute
inline constexpr std::uint32_t othersWriteBit = 2; // the DACL lets others than the trusted write

struct Native {
    // Takes over the open handle `handle` (INVALID_HANDLE_VALUE or null: none).
    static Descriptor adopt(HANDLE handle) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return Descriptor();
        return Descriptor(reinterpret_cast<std::intptr_t>(handle));
    }
    static HANDLE handle(const Descriptor& file) { return reinterpret_cast<HANDLE>(file.handle_); }
    // Gives the handle up: the descriptor no longer closes it.
    static HANDLE release(Descriptor& file) {
        const HANDLE handle = reinterpret_cast<HANDLE>(file.handle_);
        file.handle_ = -1;
        return handle;
    }

    static FileIdentity identity(const BY_HANDLE_FILE_INFORMATION& info) {
        return {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    static Owner owner(OwnerKind kind) {
        Owner owner;
        owner.id_ = static_cast<std::uint32_t>(kind);
        return owner;
    }
    static OwnerKind kind(const Owner& owner) { return static_cast<OwnerKind>(owner.id_); }

    static FileOwnership ownership(OwnerKind kind, std::uint32_t permissions) {
        FileOwnership ownership;
        ownership.owner_ = owner(kind);
        ownership.permissions_ = permissions;
        return ownership;
    }
    static std::uint32_t permissions(const FileOwnership& ownership) { return ownership.permissions_; }
};

} // namespace platform::host
