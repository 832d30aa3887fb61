// The host lookup of DOS names, without regard to case.
#include "platform/dos/host_names.h"

#include "platform/host/cp437.h"
#include "platform/dos/dos_names.h"
#include "platform/host/directories.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::string hostSpelling(std::string_view dosComponent) { return cp437ToUtf8(dosComponent); }

std::string dosSpelling(std::string_view hostName) { return utf8ToCp437(hostName, '?'); }

namespace {

// The next character of a host name's DOS spelling, taken off the front of `hostName`: the code
// page 437 code of its UTF-8 character, '?' for one the code page lacks or a byte that is no UTF-8.
unsigned char takeDosCharacter(std::string_view& hostName) {
    const auto byte = static_cast<unsigned char>(hostName.front());
    if (byte < 0x80) {
        hostName.remove_prefix(1);
        return byte;
    }
    const auto decoded = decodeUtf8(hostName);
    if (!decoded) {
        hostName.remove_prefix(1);
        return '?';
    }
    hostName.remove_prefix(decoded->length);
    return unicodeToCp437(decoded->ch).value_or('?');
}

} // namespace

bool sameDosName(std::string_view hostName, std::string_view capitals) {
    // Each DOS character takes at least one byte on the host.
    if (hostName.size() < capitals.size()) return false;
    // A first byte in ASCII, which stands for itself, tells most names apart at once: a walk
    // through a big directory's names costs little more than reading them.
    if (const auto first = static_cast<unsigned char>(hostName.empty() ? 0 : hostName.front());
        !capitals.empty() && first < 0x80) {
        const auto capital = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 'a' + 'A') : first;
        if (capital != static_cast<unsigned char>(capitals.front())) return false;
    }
    std::size_t i = 0;
    while (!hostName.empty()) {
        if (i == capitals.size() || dosUpperCode(takeDosCharacter(hostName)) != static_cast<unsigned char>(capitals[i]))
            return false;
        ++i;
    }
    return i == capitals.size();
}

namespace {

// A hash of a sequence of capitals taken eight at a time, so that a name of a big directory
// costs a few multiplications.
class NameHash {
public:
    void take(unsigned char capital) {
        word_ |= std::uint64_t{capital} << (8 * (count_++ & 7));
        pending_ = true;
        if ((count_ & 7) == 0) flushWord();
    }
    // Eight capitals (fewer at the end of a name) at once, the first in the lowest byte.
    void takeWord(std::uint64_t word, std::size_t count) {
        word_ = word;
        count_ += count;
        flushWord();
    }
    std::uint32_t result() {
        if (pending_) flushWord();
        std::uint64_t v = value_ ^ count_;
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdull;
        v ^= v >> 33;
        return static_cast<std::uint32_t>(v);
    }

private:
    void flushWord() {
        value_ = (value_ ^ word_) * 0x9e3779b97f4a7c15ull;
        value_ ^= value_ >> 29;
        word_ = 0;
        pending_ = false;
    }
    std::uint64_t value_ = 0;
    std::uint64_t word_ = 0;
    std::uint64_t count_ = 0;
    bool pending_ = false; // capitals in word_ not yet taken into value_
};

} // namespace

std::uint32_t dosNameHash(std::string_view hostName) {
    // ASCII, which stands for itself in code page 437, eight bytes at a time: the small letters
    // among them made capitals at once.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    NameHash hash;
    std::string_view rest = hostName;
    while (!rest.empty()) {
        const std::size_t n = std::min<std::size_t>(8, rest.size());
        std::uint64_t word = 0;
        std::memcpy(&word, rest.data(), n);
        if ((word & highs) != 0) break;
        const std::uint64_t fromA = word + ones * (0x80 - 'a');
        const std::uint64_t pastZ = word + ones * (0x80 - 'z' - 1);
        word ^= ((fromA & ~pastZ) & highs) >> 2;
        hash.takeWord(word, n);
        rest.remove_prefix(n);
    }
    if (rest.empty()) return hash.result();
    // Another character on the way: the whole name character by character.
    NameHash slow;
    while (!hostName.empty()) slow.take(dosUpperCode(takeDosCharacter(hostName)));
    return slow.result();
}

std::uint32_t capitalsHash(std::string_view capitals) {
    NameHash hash;
    for (const char c : capitals) hash.take(static_cast<unsigned char>(c));
    return hash.result();
}

unsigned char dosInitial(std::string_view hostName) {
    return hostName.empty() ? 0 : dosUpperCode(takeDosCharacter(hostName));
}

std::optional<std::string> matchHostName(const std::vector<std::string>& hostNames, std::string_view component) {
    const std::string exact = hostSpelling(component);
    const std::string wanted = dosUpper(component);
    const std::string* best = nullptr;
    for (const auto& name : hostNames) {
        if (name == exact) return name;
        if (sameDosName(name, wanted) && (best == nullptr || name < *best)) best = &name;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

std::optional<ListedEntry> matchHostName(const DirectoryListing& listing, std::string_view component) {
    if (auto exact = listing.find(hostSpelling(component))) return exact;
    std::optional<ListedEntry> best;
    listing.forEachSpelling(dosUpper(component), [&](const ListedEntry& entry) {
        if (!best || entry.name < best->name) best = entry;
    });
    return best;
}

namespace {

// Whether the spelling in capitals comes first in byte order among all host spellings of
// `component`: it does for every character but 127, whose glyph's UTF-8 form sorts after the
// byte 127 that stands for it on the host as well.
bool capitalsComeFirst(std::string_view component) { return component.find('\x7F') == std::string_view::npos; }

// The host's entry for `component` in `directory` found without a listing: the exact spelling
// wins any listing, and when the host surely has no such entry the spelling in capitals (the one
// DOS, and so the launcher, gives new names) wins among the rest. nullopt: neither is there, or
// the host would not say, and only a listing can tell.
struct Quick {
    std::string name;
    host::EntryKind kind;
};
std::optional<Quick> quickLook(const std::filesystem::path& directory, std::string_view component) {
    const std::string exact = hostSpelling(component);
    const auto exactKind = host::lookAt(directory / exact);
    if (!exactKind.failed()) return Quick{exact, exactKind.value()};
    if (!exactKind.failedWith(host::HostCondition::notFound) || !capitalsComeFirst(component)) return std::nullopt;
    const std::string capitals = hostSpelling(dosUpper(component));
    if (capitals == exact) return std::nullopt;
    if (const auto kind = host::lookAt(directory / capitals); !kind.failed()) return Quick{capitals, kind.value()};
    return std::nullopt;
}

} // namespace

HostName findHostName(const std::filesystem::path& root, const std::vector<std::string>& components,
                      DirectoryListings& listings, const std::optional<host::DirectoryState>& rootState) {
    HostName result;
    std::filesystem::path path = root;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        host::EntryKind kind;
        // In the root, a trusted kept listing answers at once; elsewhere a look at the name
        // comes first, as it costs less than the stat that tells whether a listing is trusted.
        const DirectoryListing* kept = i == 0 && rootState ? listings.trusted(*rootState) : nullptr;
        std::optional<Quick> quick;
        if (kept == nullptr) quick = quickLook(path, components[i]);
        if (quick) {
            path /= quick->name;
            kind = quick->kind;
        } else {
            const auto listed = kept != nullptr
                                    ? host::HostResult<const DirectoryListing*>(kept)
                                    : listings.listing(path, false, i == 0 && rootState ? &*rootState : nullptr);
            if (listed.failedWith(host::HostCondition::notFound) ||
                listed.failedWith(host::HostCondition::notADirectory))
                return {HostName::State::pathMissing, {}, false};
            if (listed.failed()) return {HostName::State::refused, {}, false, listed.error()};
            const auto match = matchHostName(*listed.value(), components[i]);
            if (!match) {
                if (!last) return {HostName::State::pathMissing, {}, false};
                // New files get their names in capitals, as DOS writes them into the directory.
                return {HostName::State::absent, path / hostSpelling(dosUpper(components[i])), false};
            }
            path /= std::string(match->name);
            // A link's kind is where it leads, which may have changed since the listing.
            if (match->kind == host::ListedKind::unknown) {
                // A link that went away since the listing is neither kind, as one leading nowhere.
                if (const auto looked = host::lookAt(path); !looked.failed()) kind = looked.value();
            } else {
                kind.isDirectory = match->kind == host::ListedKind::directory;
                kind.isRegular = match->kind == host::ListedKind::regular;
            }
        }
        // Another user's link could lead to the caller's own files, which its owner cannot reach.
        if (kind.isLink && !kind.linkOwner.trusted())
            return {HostName::State::foreignLink, path, false, std::nullopt, kind.linkOwner};
        if (!last && !kind.isDirectory) return {HostName::State::pathMissing, {}, false};
        if (last) {
            result.isDirectory = kind.isDirectory;
            result.isRegular = kind.isRegular && !kind.isLink;
        }
    }
    result.state = HostName::State::found;
    result.path = path;
    if (components.empty()) result.isDirectory = true;
    return result;
}

} // namespace platform
