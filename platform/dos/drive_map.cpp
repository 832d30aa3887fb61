// The drive map: drive letters to host directories through a folder of links.
#include "platform/dos/drive_map.h"

#include "platform/host/cp437.h"
#include "platform/dos/dos_names.h"
#include "platform/host/files.h"

#include <algorithm>

#include <string_view>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

FailureOr<fs::path> mapDrive(char letter, const DriveLink& link) {
    switch (link.state) {
    case DriveLink::State::directory: return link.target;
    case DriveLink::State::missingTarget: return FailureNumber::diskNotReady;
    case DriveLink::State::foreignLink: return FailureNumber::pathFileAccessError;
    case DriveLink::State::absent: break;
    }
    // DOS always has the floppy drives A: and B:; without a disk they are not ready.
    return letter == 'A' || letter == 'B' ? FailureNumber::diskNotReady : FailureNumber::deviceUnavailable;
}

namespace {

// The components of `inner` below `outer` when `outer` holds it (both canonical).
bool below(const fs::path& outer, const fs::path& inner, std::vector<std::string>& components) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue; // a trailing separator
        if (i == inner.end() || *o != *i) return false;
    }
    components.clear();
    for (; i != inner.end(); ++i) {
        if (!i->empty()) components.push_back(dosUpper(utf8ToCp437(i->string())));
    }
    return true;
}

// DOS keeps at most 63 characters of a current directory after the drive's root.
constexpr std::size_t longestCurrentDirectory = 3 + 63;

// Whether DOS can stand in the directory `components` of drive `letter`: every component a name
// DOS accepts, none ending in a blank (DOS drops the blanks at the end of a name), and the whole
// no longer than a current directory can be. A host directory named otherwise could be entered
// but never named again, and a deeper one would leave no room for the names below it.
bool dosCanStandIn(char letter, const std::vector<std::string>& components) {
    const DosName name{letter, components};
    if (dosForm(name).size() > longestCurrentDirectory) return false;
    for (const auto& component : components)
        if (component.back() == ' ') return false;
    const auto again = resolveName(dosForm(name), DosPlace{}, Wildcards::refused);
    return !again.failed() && again->components == components;
}

} // namespace

DriveMap::DriveMap(fs::path folder, fs::path startDirectory)
    : folder_(std::move(folder)), startDirectory_(std::move(startDirectory)) {
    if (!folder_.empty()) foreignFolder_ = host::foreignLinkAmong({folder_.parent_path(), folder_});
    if (foreignFolder_) folder_.clear();
    if (readDriveLink(folder_, 'C').state == DriveLink::State::absent) return;
    std::error_code ec;
    const fs::path start = fs::weakly_canonical(startDirectory_, ec);
    // Only a drive whose directory is the start directory or one above it can hold it. Those are
    // known by where they live, one stat each; the full path of a link's target, which takes a
    // look at every part of it, is needed only for such a drive.
    std::vector<host::FileIdentity> holders;
    for (fs::path p = start; !p.empty(); p = p.parent_path()) {
        holders.push_back(host::identityAt(p));
        if (p == p.parent_path()) break;
    }
    static constexpr std::string_view order = "CABDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const char letter : order) {
        const DriveLink link = readDriveLink(folder_, letter);
        if (link.state != DriveLink::State::directory) continue;
        if (std::find(holders.begin(), holders.end(), host::identityAt(link.target)) == holders.end()) continue;
        const fs::path target = fs::canonical(link.target, ec);
        if (ec) continue;
        std::vector<std::string> components;
        if (below(target, start, components) && dosCanStandIn(letter, components)) {
            cIsStartDirectory_ = false;
            startDrive_ = letter;
            startComponents_ = std::move(components);
            return;
        }
    }
}

namespace {

// A link of another user's on the way to a drive: refused as access to it, naming the link.
Failure foreignLinkFailure(const host::ForeignLink& link) {
    return {FailureNumber::pathFileAccessError, LinkOfAnotherUser{link.path.string(), link.owner.name()}};
}

} // namespace

FailureOr<fs::path> DriveMap::root(char letter, std::optional<host::DirectoryState>* rootState) const {
    if (letter == 'C' && cIsStartDirectory_) return startDirectory_;
    if (foreignFolder_) return foreignLinkFailure(*foreignFolder_);
    const DriveLink link = readDriveLink(folder_, letter);
    auto root = mapDrive(letter, link);
    if (!root.failed()) {
        if (rootState != nullptr) *rootState = link.rootState;
        return root;
    }
    switch (link.state) {
    case DriveLink::State::foreignLink: return foreignLinkFailure(*link.foreignLink);
    case DriveLink::State::absent: return Failure{root.failure().number, DriveMissing{letter, folder_.string()}};
    default: return Failure{root.failure().number, DriveNotReady{letter, link.target.string()}};
    }
}

} // namespace platform
