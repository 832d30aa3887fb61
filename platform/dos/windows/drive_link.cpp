// A drive on Windows is the real drive of that letter: the folder of links is not looked at. A
// drive the system does not know is absent; one whose root cannot be reached (no medium in A:,
// a disconnected network drive, a card reader without its card) is a drive without its medium.
#include "platform/dos/drive_map.h"

#include <windows.h>

namespace platform {

namespace fs = std::filesystem;

DriveLink readDriveLink(const fs::path&, char letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    const UINT type = ::GetDriveTypeW(root);
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return {};
    // No dialog asks for a disk: the launcher reports the drive as not ready, as DOS does.
    const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const auto looked = host::lookAt(root);
    ::SetErrorMode(previous);
    if (!looked.failed() && looked.value().isDirectory)
        return {DriveLink::State::directory, fs::path(root), std::nullopt, looked.value().state};
    return {DriveLink::State::missingTarget, fs::path(root)};
}

} // namespace platform
