// The host lookup of DOS names, without regard to case.
#include "platform/host_names.h"

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/host_calls.h"

#include <algorithm>
#include <cerrno>

namespace platform {

// Finds the host entry that a DOS path means, where host names may differ from it in case.
// findHostName walks down from a root, lists one folder per component and lets matchHostName pick
// among the names. Names are compared as DOS capitals, and the spelling functions carry them
// between UTF-8 and code page 437. Nothing is kept between calls.
std::string hostSpelling(std::string_view dosComponent) { return cp437ToUtf8(dosComponent); }

std::string dosSpelling(std::string_view hostName) { return utf8ToCp437(hostName, '?'); }

std::optional<std::string> matchHostName(const std::vector<std::string>& hostNames,
                                         std::string_view component) {
    const std::string exact = hostSpelling(component);
    const std::string wanted = dosUpper(component);
    const std::string* best = nullptr;
    for (const auto& name : hostNames) {
        if (name == exact) return name;
        // The smallest name in byte order wins, so the listing's order does not matter: "save.dat"
        // finds "SAVE.DAT" before "Save.dat", as 'A' (65) sorts before 'a' (97).
        if (dosUpper(dosSpelling(name)) == wanted && (best == nullptr || name < *best))
            best = &name;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

HostName findHostName(const std::filesystem::path& root, const std::vector<std::string>& components) {
    HostName result;
    std::filesystem::path path = root;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const auto listing = host::listDirectory(path);
        // Other errors keep their errno as `refused`, so that a folder that cannot be read does
        // not pass for a missing one.
        if (listing.error == ENOENT || listing.error == ENOTDIR)
            return {HostName::State::pathMissing, {}, false};
        if (listing.error != 0) return {HostName::State::refused, {}, false, listing.error};
        std::vector<std::string> names;
        names.reserve(listing.entries.size());
        for (const auto& entry : listing.entries) names.push_back(entry.name);
        const auto match = matchHostName(names, components[i]);
        const bool last = i + 1 == components.size();
        if (!match) {
            if (!last) return {HostName::State::pathMissing, {}, false};
            // New files get their names in capitals, as DOS writes them into the directory.
            return {HostName::State::absent, path / hostSpelling(dosUpper(components[i])), false};
        }
        // Needs no check against end(): the match was copied from this same listing.
        const auto entry = std::find_if(listing.entries.begin(), listing.entries.end(),
                                        [&](const auto& e) { return e.name == *match; });
        path /= *match;
        if (!last && !entry->isDirectory) return {HostName::State::pathMissing, {}, false};
        if (last) result.isDirectory = entry->isDirectory;
    }
    result.state = HostName::State::found;
    result.path = path;
    // Without components the loop never runs: the root itself is reported as found, with no look
    // at the disk.
    if (components.empty()) result.isDirectory = true;
    return result;
}

} // namespace platform
