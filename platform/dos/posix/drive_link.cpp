// A drive's link on POSIX: the entry "d:" in the folder of drive links, and where it leads.
#include "platform/dos/drive_map.h"

namespace platform {

namespace fs = std::filesystem;

DriveLink readDriveLink(const fs::path& folder, char letter) {
    if (folder.empty()) return {};
    const char name[] = {static_cast<char>(letter - 'A' + 'a'), ':', '\0'};
    const fs::path link = folder / name;
    const auto looked = host::lookAt(link);
    if (looked.failed()) return {};
    const host::EntryKind& kind = looked.value();
    if (kind.isLink && !kind.linkOwner.trusted())
        return {DriveLink::State::foreignLink, {}, host::ForeignLink{link, kind.linkOwner}};
    // The look at the target tells the state of the drive's root as well.
    if (kind.isDirectory) return {DriveLink::State::directory, link, std::nullopt, kind.state};
    // The player reads where the link leads, to mount the medium there.
    fs::path target = kind.isLink ? host::linkTarget(link) : fs::path{};
    if (target.is_relative() && !target.empty()) target = folder / target;
    return {DriveLink::State::missingTarget, target};
}
} // namespace platform
