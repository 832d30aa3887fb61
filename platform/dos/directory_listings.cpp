// The kept listings of directories, trusted while a stat shows the state they were kept with.
#include "platform/dos/directory_listings.h"

#include <algorithm>

namespace platform {

namespace fs = std::filesystem;

void DirectoryListing::add(std::string_view name, host::ListedKind kind) {
    packed_ += static_cast<char>(kind);
    packed_ += static_cast<char>(name.size() & 0xFF);
    packed_ += static_cast<char>((name.size() >> 8) & 0xFF);
    packed_.append(name);
}

bool DirectoryListing::remove(std::string_view name) {
    for (std::size_t at = 0; at < packed_.size();) {
        const std::size_t length = static_cast<unsigned char>(packed_[at + 1]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(packed_[at + 2])) << 8;
        if (static_cast<unsigned char>(packed_[at]) != removedMark &&
            std::string_view(packed_.data() + at + 3, length) == name) {
            packed_[at] = static_cast<char>(removedMark);
            return true;
        }
        at += 3 + length;
    }
    return false;
}

bool DirectoryListing::holds(std::string_view name) const {
    bool found = false;
    forEach([&](const ListedEntry& entry) {
        found = entry.name == name;
        return !found;
    });
    return found;
}

struct DirectoryListings::Kept {
    host::DirectoryState state;
    bool trusted = false;
    DirectoryListing listing;
};

DirectoryListings::DirectoryListings() = default;
DirectoryListings::~DirectoryListings() = default;

namespace {

constexpr std::int64_t second = 1'000'000'000;

// The step of a directory's file times as their digits show it: times in whole seconds come
// from a file system that keeps no more (FAT keeps even seconds), times in whole hundredths from
// one that keeps hundredths; else they are as fine as the clock they are taken from.
std::int64_t timeStepOf(const host::DirectoryState& state) {
    auto below = [](std::int64_t ns) { return ((ns % second) + second) % second; };
    const std::int64_t m = below(state.modifiedNs), c = below(state.changedNs);
    if (m == 0 && c == 0) return 2 * second;
    std::int64_t step = 1;
    for (std::int64_t p = 10; p < second && m % p == 0 && c % p == 0; p *= 10) step = p;
    return step;
}

int listInto(const fs::path& directory, DirectoryListing& listing) {
    return host::listDirectory(directory,
                               [&](std::string_view name, host::ListedKind kind) { listing.add(name, kind); });
}

} // namespace

bool settledAt(const host::DirectoryState& state, std::int64_t nowNs, std::int64_t clockStepNs) {
    const std::int64_t step = std::max(clockStepNs, timeStepOf(state));
    return nowNs - std::max(state.modifiedNs, state.changedNs) >= step;
}

DirectoryListings::Kept* DirectoryListings::find(const host::DirectoryState& state) {
    for (auto& kept : kept_)
        if (kept->state.device == state.device && kept->state.inode == state.inode) return kept.get();
    return nullptr;
}

const DirectoryListing* DirectoryListings::listing(const fs::path& directory, int& error, bool inListingOrder) {
    error = 0;
    // The time is taken before the stat: whatever changes the directory after the stat does so
    // later still.
    const std::int64_t now = host::realTimeNs();
    host::DirectoryState state;
    if (host::directoryState(directory, state) != 0) {
        // Nothing to know it by again: listed for this lookup alone, the host's refusal as it is.
        unkept_ = {};
        error = listInto(directory, unkept_);
        return error == 0 ? &unkept_ : nullptr;
    }
    Kept* kept = find(state);
    if (kept != nullptr && kept->trusted && kept->state == state &&
        (!inListingOrder || kept->listing.inListingOrder()))
        return &kept->listing;

    DirectoryListing fresh;
    if (kept != nullptr) fresh.reserve(kept->listing.bytes());
    error = listInto(directory, fresh);
    if (error != 0) {
        if (kept != nullptr) kept->trusted = false;
        return nullptr;
    }
    if (kept == nullptr) kept = kept_.emplace_back(std::make_unique<Kept>()).get();
    kept->state = state;
    // As a racily clean entry of a version-control index: a listing taken within the step of the
    // directory's last change cannot tell a change later in that step by the file times.
    kept->trusted = settledAt(state, now, host::fileClockStepNs());
    kept->listing = std::move(fresh);
    return &kept->listing;
}

DirectoryListings::Kept* DirectoryListings::keptForNote(const fs::path& directory, host::DirectoryState& now) {
    if (kept_.empty() || host::directoryState(directory, now) != 0) return nullptr;
    Kept* kept = find(now);
    return kept != nullptr && kept->trusted ? kept : nullptr;
}

void DirectoryListings::noteCreated(const fs::path& directory, std::string_view name) {
    host::DirectoryState now;
    Kept* kept = keptForNote(directory, now);
    if (kept == nullptr) return;
    if (!kept->listing.holds(name)) {
        kept->listing.add(name, host::ListedKind::regular);
        kept->listing.setOutOfOrder();
    }
    kept->state = now;
}

void DirectoryListings::noteRemoved(const fs::path& directory, std::string_view name) {
    host::DirectoryState now;
    Kept* kept = keptForNote(directory, now);
    if (kept == nullptr) return;
    // A name the listing did not have: it no longer tells what the directory holds.
    kept->trusted = kept->listing.remove(name);
    kept->state = now;
}

void DirectoryListings::noteRenamed(const fs::path& directory, std::string_view from, std::string_view to) {
    host::DirectoryState now;
    Kept* kept = keptForNote(directory, now);
    if (kept == nullptr) return;
    kept->trusted = kept->listing.remove(from);
    if (!kept->listing.holds(to)) kept->listing.add(to, host::ListedKind::regular);
    kept->listing.setOutOfOrder();
    kept->state = now;
}

void DirectoryListings::confirm(const fs::path& directory) {
    host::DirectoryState now;
    if (kept_.empty() || host::directoryState(directory, now) != 0) return;
    if (Kept* kept = find(now); kept != nullptr && !(kept->state == now)) kept->trusted = false;
}

} // namespace platform
