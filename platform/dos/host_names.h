// The host lookup: finding the host file of a DOS name below a drive's root, letters
// compared without regard to case, as on DOS's file system.
#pragma once

#include "platform/dos/directory_listings.h"
#include "platform/host/host_error.h"
#include "platform/host/ownership.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which of the host's names in a directory stands for the DOS name `component` (code page
// 437): the name spelt exactly as given wins; otherwise the first name, in byte order, that
// equals it without regard to case. None: nullopt.
std::optional<std::string> matchHostName(const std::vector<std::string>& hostNames, std::string_view component);
// The same choice among the entries of a listing.
std::optional<ListedEntry> matchHostName(const DirectoryListing& listing, std::string_view component);

// Whether the host's name `hostName` (UTF-8) stands for the DOS name `capitals` (code page 437,
// in capitals): its DOS spelling in capitals is that name.
bool sameDosName(std::string_view hostName, std::string_view capitals);
// A hash of the host name's DOS spelling in capitals: the same for every host name that
// sameDosName finds equal to some `capitals`, and the same as capitalsHash(capitals).
std::uint32_t dosNameHash(std::string_view hostName);
std::uint32_t capitalsHash(std::string_view capitals);
// The capital of the first character of a host name's DOS spelling; 0 for an empty name.
unsigned char dosInitial(std::string_view hostName);

struct HostName {
    enum class State {
        found,       // `path` is the existing entry
        absent,      // the directories exist, the last component does not: `path` is where a
                     // new file goes, its name in capitals as DOS stores it
        pathMissing, // a directory on the way does not exist (or is no directory)
        refused,     // the host could not list a directory on the way: `error` says why
        foreignLink, // a link of another user's on the way (the last component included), never
                     // followed: `path` is the link, `linkOwner` its owner
    };
    State state = State::pathMissing;
    std::filesystem::path path;
    bool isDirectory = false;
    std::optional<host::HostError> error = std::nullopt; // for `refused`
    host::Owner linkOwner = {};
    // Found: the lookup saw an ordinary file there itself (no link), so no further look is
    // needed to know it is no FIFO, device or socket.
    bool isRegular = false;
};

// Finds the host entry of `components` below `root`. No components: the root itself. A component
// the host has in its exact spelling, or in capitals, is found with a look at that name alone;
// only the others take the directory's listing from `listings` (so such names are found even
// where the host would refuse the listing). A link is followed only when it is the caller's or
// root's (host::Owner::trusted); the first of anyone else's ends the search as `foreignLink`.
// `rootState`: the root's state from a look just taken (the drive map's): a trusted kept listing
// of the root then answers for its names without any further look.
HostName findHostName(const std::filesystem::path& root, const std::vector<std::string>& components,
                      DirectoryListings& listings, const std::optional<host::DirectoryState>& rootState = std::nullopt);

// The host's name (UTF-8) of a DOS name component, and back. Characters that code page 437
// lacks become '?', which no DOS name can hold, so such host files are reached only by wildcards.
std::string hostSpelling(std::string_view dosComponent);
std::string dosSpelling(std::string_view hostName);

} // namespace platform
