// The kept listings of the directories that the host lookup has read. A directory is listed again
// only when a stat of it shows a state its listing was not kept with; the launcher tells its own
// creations, renames and deletions, which change the kept listing instead of forcing a new one.
#pragma once

#include "platform/host/host_calls.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a listing: its host name and what the listing says of its kind.
struct ListedEntry {
    std::string_view name;
    host::ListedKind kind;
};

// The entries of one directory in the order the host listed them, packed in one text (a kind
// byte, two length bytes, the name), so that a directory of many entries costs little more than
// its names.
class DirectoryListing {
public:
    // Calls `visit(ListedEntry)` for each entry in order until it returns false. The views stay
    // valid until the listing changes.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (std::size_t at = 0; at < packed_.size();) {
            const auto kind = static_cast<unsigned char>(packed_[at]);
            const std::size_t length = static_cast<unsigned char>(packed_[at + 1]) |
                                       static_cast<std::size_t>(static_cast<unsigned char>(packed_[at + 2])) << 8;
            const std::string_view name(packed_.data() + at + 3, length);
            at += 3 + length;
            if (kind == removedMark) continue;
            if (!visit(ListedEntry{name, static_cast<host::ListedKind>(kind)})) return;
        }
    }
    // Whether the order is still the host's: the launcher's own creations and renames put their
    // names at the end, where the host may not list them.
    bool inListingOrder() const { return inListingOrder_; }

    void add(std::string_view name, host::ListedKind kind);
    // Takes the entry of that exact name out; false when there is none.
    bool remove(std::string_view name);
    bool holds(std::string_view name) const;
    void reserve(std::size_t bytes) { packed_.reserve(bytes); }
    std::size_t bytes() const { return packed_.size(); }
    void setOutOfOrder() { inListingOrder_ = false; }

private:
    static constexpr unsigned char removedMark = 0xFF;
    std::string packed_;
    bool inListingOrder_ = true;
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
    // left open is listed anew. nullptr with `error` set (the errno) when the host refuses the
    // listing. The result stays valid until the next call.
    const DirectoryListing* listing(const std::filesystem::path& directory, int& error,
                                    bool inListingOrder = false);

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
