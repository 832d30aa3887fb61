// The drive map: which host directory each DOS drive letter stands for.
//
// A folder holds one symbolic link per drive, named by the small letter and a colon ("a:",
// "d:"), pointing at a host directory. Without a "c:" link, drive C: is the directory the
// launcher was started in.
#pragma once

#include "platform/host/directories.h"
#include "platform/host/failure.h"
#include "platform/host/ownership.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The state of one drive's link, as the host shows it at this moment.
struct DriveLink {
    enum class State {
        absent,        // no link for this letter
        missingTarget, // a link whose target is gone or no directory (an unmounted medium)
        directory,     // a link to a directory
        foreignLink,   // a link of another user's, never followed
    };
    State state = State::absent;
    // For `directory`: the path to reach the drive's root by; for `missingTarget`: where the link
    // leads (empty for an entry that is no link).
    std::filesystem::path target;
    std::optional<host::ForeignLink> foreignLink = std::nullopt; // for `foreignLink`
    host::DirectoryState rootState = {}; // for `directory`: the root's state when the link was read
};

// The root directory of the drive `letter` ('A'..'Z') from the state of its link: an unmapped A:
// or B: is a floppy drive without a disk (diskNotReady); any other unmapped letter is a unit that
// does not exist (deviceUnavailable); a link without its target is a drive without a medium
// (diskNotReady); another user's link is refused as access to the drive (pathFileAccessError).
// The failure names no cause: DriveMap::root does.
FailureOr<std::filesystem::path> mapDrive(char letter, const DriveLink& link);

// Reads the state of the link of `letter` in `folder`: a link that is neither the caller's nor
// root's is `foreignLink` (host::Owner::trusted).
DriveLink readDriveLink(const std::filesystem::path& folder, char letter);

// The drive map of one run of the launcher. The links are read again at every use, so that a
// medium mounted or unmounted while the launcher runs is seen as a DOS drive would see it.
class DriveMap {
public:
    // A `folder` that is, or lies in, a link of another user's ("varnok" or "dosdevices") maps no
    // drive but the start directory; the others are refused with pathFileAccessError, naming that link.
    // Decides where the start directory lies: on C: when there is no "c:" link; else on the
    // first mapped drive (C: first, then A: to Z:) whose directory holds it under a name DOS
    // can stand in (DOS names without a blank at the end, at most 63 characters below the
    // root); when no mapped drive holds it so, drive C: is the start directory all the same and
    // the "c:" link is set aside for this run, so that the game directory is always reachable.
    DriveMap(std::filesystem::path folder, std::filesystem::path startDirectory);

    // The root directory of the drive `letter`, or its failure (as mapDrive) with the cause: the
    // drive's missing link in the folder, the link whose target is gone, or the link of another
    // user's.
    // `rootState`, when given, gets the root's state where the look at the link took one.
    FailureOr<std::filesystem::path> root(char letter, std::optional<host::DirectoryState>* rootState = nullptr) const;

    // The drive and the directory below its root (in capitals, code page 437) that the
    // launcher starts in.
    char startDrive() const { return startDrive_; }
    const std::vector<std::string>& startComponents() const { return startComponents_; }

private:
    std::filesystem::path folder_;
    std::optional<host::ForeignLink> foreignFolder_;
    std::filesystem::path startDirectory_;
    bool cIsStartDirectory_ = true;
    char startDrive_ = 'C';
    std::vector<std::string> startComponents_;
};

} // namespace platform
