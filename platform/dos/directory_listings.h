// The kept listings of the directories that the host lookup has read. A directory is listed again
// only when a stat of it shows a state its listing was not kept with; the launcher tells its own
// creations, renames and deletions, which change the kept listing instead of forcing a new one.
#pragma once

#include "platform/host/directories.h"
#include "platform/host/host_result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a listing: its host name and what the listing says of its kind.
struct ListedEntry {
    std::string_view name;
    host::ListedKind kind;
};

// The entries of one directory in the order the host listed them, packed in blocks of text (a
// header byte with the kind and the length, the name), so that a directory of many entries costs
// little more than its names and is never copied while it grows; beside them an index by the DOS
// spelling in capitals, so that a name is found, added and removed in constant time. The index is
// built at the first look beyond the few that the start makes: until then a look walks the names,
// which for those few costs less time than building it and none of its memory.
class DirectoryListing {
public:
    // Calls `visit(ListedEntry)` for each entry in order until it returns false. The views stay
    // valid until the listing changes.
    template <class Visit>
    void forEach(Visit&& visit) const {
        forEachPlace([&](Place place, std::string_view name) { return visit(ListedEntry{name, kindAt(place)}); });
    }
    // Calls `visit(ListedEntry)` for each entry whose name begins with a point (hidden on the
    // host), in order, until it returns false: as many looks as such names, not all names.
    template <class Visit>
    void forEachHidden(Visit&& visit) const {
        for (const Place place : hidden_) {
            const ListedEntry entry = entryAt(place);
            if (entry.name.front() == removedMark) continue;
            if (!visit(entry)) return;
        }
    }
    // Whether the order is still the host's: the launcher's own creations and renames put their
    // names at the end, where the host may not list them.
    bool inListingOrder() const { return inListingOrder_; }

    // A name the listing does not hold yet (every host name in a directory is one of a kind).
    void add(std::string_view name, host::ListedKind kind);
    // Takes the entry of that exact name out; false when there is none.
    bool remove(std::string_view name);
    bool holds(std::string_view name) const { return find(name).has_value(); }
    // The entry of that exact name.
    std::optional<ListedEntry> find(std::string_view name) const;
    // Calls `visit(ListedEntry)` for each entry whose DOS spelling in capitals is `capitals` (code
    // page 437), in no particular order.
    void forEachSpelling(std::string_view capitals, const std::function<void(const ListedEntry&)>& visit) const;
    // The entries whose DOS spelling in capitals is one of `spellings`, in listing order.
    std::vector<ListedEntry> entriesSpelt(const std::vector<std::string>& spellings) const;
    void setOutOfOrder() { inListingOrder_ = false; }
    // The index built now, not at a later look.
    void index() const;

private:
    // Names never hold a slash, so one in a name's first byte marks an entry taken out.
    static constexpr char removedMark = '/';
    static constexpr std::size_t blockSize = 64 * 1024;
    struct Header {
        host::ListedKind kind;
        std::size_t length;
        std::size_t nameAt;
    };
    static Header headerAt(const std::string& block, std::size_t at) {
        const auto first = static_cast<unsigned char>(block[at]);
        const auto kind = static_cast<host::ListedKind>(first >> 6);
        if ((first & 0x3F) != 0) return {kind, first & 0x3Fu, at + 1};
        const std::size_t length = static_cast<unsigned char>(block[at + 1]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(block[at + 2])) << 8;
        return {kind, length, at + 3};
    }
    // Where an entry starts: its block in the upper half, its place there in the lower.
    using Place = std::uint32_t;
    ListedEntry entryAt(Place place) const;
    // The slot of the index that holds the place of the entry named exactly `name`, or nullopt.
    std::optional<std::size_t> slotOf(std::string_view name) const;
    void buildIndex() const;
    void insert(std::uint32_t hash, Place place) const;
    // Calls `visit(Place)` for each entry whose DOS spelling in capitals is `capitals`.
    template <class Visit>
    void forEachPlaceSpelt(std::string_view capitals, Visit&& visit) const;
    // Whether this look walks the names; once the walks are used up, the index is built first.
    bool walks() const;
    // Calls `visit(Place, std::string_view name)` for each entry not taken out, in order, until
    // it returns false.
    template <class Visit>
    void forEachPlace(Visit&& visit) const {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::string& block = blocks_[b];
            for (std::size_t at = 0; at < block.size();) {
                const Header header = headerAt(block, at);
                const std::string_view name(block.data() + header.nameAt, header.length);
                const auto place = static_cast<Place>(b << 16 | at);
                at = header.nameAt + header.length;
                if (name.front() == removedMark) continue;
                if (!visit(place, name)) return;
            }
        }
    }
    host::ListedKind kindAt(Place place) const { return headerAt(blocks_[place >> 16], place & 0xFFFF).kind; }
    std::optional<Place> placeWalkedTo(std::string_view name) const;

    std::vector<std::string> blocks_;
    std::vector<Place> hidden_; // the entries whose names begin with a point
    std::size_t live_ = 0;
    bool inListingOrder_ = true;
    // Open addressing over the places (+2; 0 an empty slot, 1 one whose entry was taken out),
    // built when the walks are used up, as a listing only walked through needs none.
    mutable std::vector<std::uint32_t> slots_;
    mutable std::size_t used_ = 0; // slots not empty
    // The start looks for a few names in each directory it uses (the end mark, the drive's
    // probe file and its deletion); the work before a game looks for two dozen.
    static constexpr int walksBeforeIndex = 8;
    mutable int walksLeft_ = walksBeforeIndex;
};

class DirectoryListings {
public:
    DirectoryListings();
    ~DirectoryListings();
    DirectoryListings(const DirectoryListings&) = delete;
    DirectoryListings& operator=(const DirectoryListings&) = delete;

    // The entries of `directory` as the host has them now: the kept listing when a stat of the
    // directory shows the state it was kept with, else a new listing. A listing taken too soon
    // after the directory's last change to tell a later change by its file times is used once and
    // not trusted again. `inListingOrder`: a kept listing whose order the launcher's own changes
    // left open is listed anew. The host's refusal when it refuses the listing. The listing stays
    // valid until the next call.
    // `known`: the directory's state from a look just taken, which then stands for the stat.
    host::HostResult<const DirectoryListing*> listing(const std::filesystem::path& directory,
                                                      bool inListingOrder = false,
                                                      const host::DirectoryState* known = nullptr);
    // The kept listing of the directory in `state`, a look just taken, when it is trusted and
    // was kept with that state; nullptr otherwise. No system call.
    const DirectoryListing* trusted(const host::DirectoryState& state);

    // The launcher's own changes in `directory`, told right after they succeeded: the kept
    // listing takes them and the directory's new state, so that they force no new listing. The
    // listing must have been looked at (by a lookup, or confirm) in the same operation, so that
    // nothing else can have changed the directory since it was last checked.
    void noteCreated(const std::filesystem::path& directory, std::string_view name); // a file
    void noteRemoved(const std::filesystem::path& directory, std::string_view name);
    // `from` renamed to `to` in the same directory, `to` replaced when it was there.
    void noteRenamed(const std::filesystem::path& directory, std::string_view from, std::string_view to);
    // Before an own change that no lookup in `directory` came right before: a kept listing that
    // the directory's state no longer matches is given up (one stat).
    void confirm(const std::filesystem::path& directory);
    // Every kept listing gets its index now.
    void indexAll();

private:
    struct Kept;
    Kept* find(const host::DirectoryState& state);
    // The kept listing that a note of an own change in `directory` applies to, with the state
    // the directory has now; nullptr when none is trusted.
    Kept* keptForNote(const std::filesystem::path& directory, host::DirectoryState& now);

    std::vector<std::unique_ptr<Kept>> kept_;
    DirectoryListing unkept_; // a listing of a directory that could not be identified
};

// Whether a directory in `state`, looked at `nowNs`, is past the step of its file times: a later
// change then gives it new ones. Within the step, a change can keep the times it has.
bool settledAt(const host::DirectoryState& state, std::int64_t nowNs, std::int64_t clockStepNs);

} // namespace platform
