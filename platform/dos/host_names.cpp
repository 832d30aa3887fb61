// The host lookup of DOS names, without regard to case.
#include "platform/dos/host_names.h"

#include "platform/host/cp437.h"
#include "platform/dos/dos_names.h"
#include "platform/host/host_calls.h"

#include <algorithm>
#include <cerrno>

namespace platform {

std::string hostSpelling(std::string_view dosComponent) { return cp437ToUtf8(dosComponent); }

std::string dosSpelling(std::string_view hostName) { return utf8ToCp437(hostName, '?'); }

std::optional<std::string> matchHostName(const std::vector<std::string>& hostNames,
                                         std::string_view component) {
    const std::string exact = hostSpelling(component);
    const std::string wanted = dosUpper(component);
    const std::string* best = nullptr;
    for (const auto& name : hostNames) {
        if (name == exact) return name;
        if (dosUpper(dosSpelling(name)) == wanted && (best == nullptr || name < *best))
            best = &name;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

namespace {

// Whether the spelling in capitals comes first in byte order among all host spellings of
// `component`: it does for every character but 127, whose glyph's UTF-8 form sorts after the
// byte 127 that stands for it on the host as well.
bool capitalsComeFirst(std::string_view component) {
    return component.find('\x7F') == std::string_view::npos;
}

// The host's entry for `component` in `directory` found without a listing: the exact spelling
// wins any listing, and when the host surely has no such entry the spelling in capitals (the one
// DOS, and so the launcher, gives new names) wins among the rest. nullopt: neither is there, or
// the host would not say, and only a listing can tell.
struct Quick {
    std::string name;
    bool isDirectory = false;
};
std::optional<Quick> quickLook(const std::filesystem::path& directory, std::string_view component) {
    const std::string exact = hostSpelling(component);
    const auto exactKind = host::lookAt(directory / exact);
    if (exactKind.error == 0) return Quick{exact, exactKind.isDirectory};
    if (exactKind.error != ENOENT || !capitalsComeFirst(component)) return std::nullopt;
    const std::string capitals = hostSpelling(dosUpper(component));
    if (capitals == exact) return std::nullopt;
    if (const auto kind = host::lookAt(directory / capitals); kind.error == 0)
        return Quick{capitals, kind.isDirectory};
    return std::nullopt;
}

} // namespace

HostName findHostName(const std::filesystem::path& root, const std::vector<std::string>& components) {
    HostName result;
    std::filesystem::path path = root;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        bool isDirectory = false;
        if (auto quick = quickLook(path, components[i])) {
            path /= quick->name;
            isDirectory = quick->isDirectory;
        } else {
            const auto listing = host::listDirectory(path);
            if (listing.error == ENOENT || listing.error == ENOTDIR)
                return {HostName::State::pathMissing, {}, false};
            if (listing.error != 0) return {HostName::State::refused, {}, false, listing.error};
            std::vector<std::string> names;
            names.reserve(listing.entries.size());
            for (const auto& entry : listing.entries) names.push_back(entry.name);
            const auto match = matchHostName(names, components[i]);
            if (!match) {
                if (!last) return {HostName::State::pathMissing, {}, false};
                // New files get their names in capitals, as DOS writes them into the directory.
                return {HostName::State::absent, path / hostSpelling(dosUpper(components[i])), false};
            }
            const auto entry = std::find_if(listing.entries.begin(), listing.entries.end(),
                                            [&](const auto& e) { return e.name == *match; });
            path /= *match;
            isDirectory = entry->isDirectory;
        }
        if (!last && !isDirectory) return {HostName::State::pathMissing, {}, false};
        if (last) result.isDirectory = isDirectory;
    }
    result.state = HostName::State::found;
    result.path = path;
    if (components.empty()) result.isDirectory = true;
    return result;
}

} // namespace platform
