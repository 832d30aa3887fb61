// The kept listings of directories, trusted while a stat shows the state they were kept with.
#include "platform/dos/directory_listings.h"

#include "platform/dos/host_names.h"

#include <algorithm>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The slot an index of `size` slots starts to look in for `hash`.
std::size_t firstSlot(std::uint32_t hash, std::size_t size) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * size) >> 32);
}

constexpr std::uint32_t emptySlot = 0;
constexpr std::uint32_t takenOutSlot = 1;
constexpr std::uint32_t slotOffset = 2;

} // namespace

void DirectoryListing::add(std::string_view name, host::ListedKind kind) {
    // Names on the host are far shorter; a longer one would not fit its block.
    name = name.substr(0, blockSize - 3);
    const std::size_t need = name.size() + (name.size() < 64 ? 1 : 3);
    if (blocks_.empty() || blocks_.back().size() + need > blockSize) {
        blocks_.emplace_back();
        blocks_.back().reserve(blockSize);
    }
    std::string& block = blocks_.back();
    const Place place = static_cast<Place>((blocks_.size() - 1) << 16 | block.size());
    const auto kindBits = static_cast<unsigned char>(static_cast<unsigned char>(kind) << 6);
    if (name.size() < 64) {
        block += static_cast<char>(kindBits | name.size());
    } else {
        block += static_cast<char>(kindBits);
        block += static_cast<char>(name.size() & 0xFF);
        block += static_cast<char>((name.size() >> 8) & 0xFF);
    }
    block.append(name);
    ++live_;
    if (name.front() == '.') hidden_.push_back(place);
    if (slots_.empty()) return;
    // At most nine in ten slots in use (taken out ones count), so that a look ends after a few.
    if ((used_ + 1) * 10 > slots_.size() * 9)
        buildIndex();
    else
        insert(dosNameHash(name), place);
}

ListedEntry DirectoryListing::entryAt(Place place) const {
    const std::string& block = blocks_[place >> 16];
    const Header header = headerAt(block, place & 0xFFFF);
    return {std::string_view(block.data() + header.nameAt, header.length), header.kind};
}

void DirectoryListing::insert(std::uint32_t hash, Place place) const {
    for (std::size_t slot = firstSlot(hash, slots_.size());; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
        if (slots_[slot] == emptySlot) {
            slots_[slot] = place + slotOffset;
            ++used_;
            return;
        }
    }
}

void DirectoryListing::buildIndex() const {
    // Four slots for every three entries: a look passes few others on the way.
    const std::size_t size = std::max<std::size_t>(16, live_ + live_ / 3 + 1);
    slots_.assign(size, emptySlot);
    used_ = 0;
    // The slots of a batch of names are fetched while their hashes are worked out: a big index
    // is far larger than the cache, and each name lands in a slot of its own.
    constexpr std::size_t batchSize = 16;
    std::uint32_t hashes[batchSize];
    Place places[batchSize];
    std::size_t batched = 0;
    auto insertBatch = [&] {
        for (std::size_t i = 0; i < batched; ++i) insert(hashes[i], places[i]);
        batched = 0;
    };
    forEachPlace([&](Place place, std::string_view name) {
        hashes[batched] = dosNameHash(name);
        places[batched] = place;
        __builtin_prefetch(&slots_[firstSlot(hashes[batched], size)], 1);
        if (++batched == batchSize) insertBatch();
        return true;
    });
    insertBatch();
}

bool DirectoryListing::walks() const {
    if (!slots_.empty()) return false;
    if (walksLeft_ > 0) {
        --walksLeft_;
        return true;
    }
    buildIndex();
    return false;
}

void DirectoryListing::index() const {
    walksLeft_ = 0;
    if (slots_.empty() && live_ > 0) buildIndex();
}

std::optional<DirectoryListing::Place> DirectoryListing::placeWalkedTo(std::string_view name) const {
    std::optional<Place> found;
    forEachPlace([&](Place place, std::string_view entry) {
        if (entry != name) return true;
        found = place;
        return false;
    });
    return found;
}

std::optional<std::size_t> DirectoryListing::slotOf(std::string_view name) const {
    const std::size_t size = slots_.size();
    for (std::size_t slot = firstSlot(dosNameHash(name), size);; slot = slot + 1 == size ? 0 : slot + 1) {
        const std::uint32_t value = slots_[slot];
        if (value == emptySlot) return std::nullopt;
        if (value != takenOutSlot && entryAt(value - slotOffset).name == name) return slot;
    }
}

std::optional<ListedEntry> DirectoryListing::find(std::string_view name) const {
    if (live_ == 0) return std::nullopt;
    if (walks()) {
        const auto place = placeWalkedTo(name);
        if (!place) return std::nullopt;
        return entryAt(*place);
    }
    const auto slot = slotOf(name);
    if (!slot) return std::nullopt;
    return entryAt(slots_[*slot] - slotOffset);
}

bool DirectoryListing::remove(std::string_view name) {
    if (live_ == 0) return false;
    std::optional<Place> place;
    if (walks()) {
        place = placeWalkedTo(name);
    } else if (const auto slot = slotOf(name)) {
        place = slots_[*slot] - slotOffset;
        slots_[*slot] = takenOutSlot;
    }
    if (!place) return false;
    std::string& block = blocks_[*place >> 16];
    block[headerAt(block, *place & 0xFFFF).nameAt] = removedMark;
    --live_;
    return true;
}

template <class Visit>
void DirectoryListing::forEachPlaceSpelt(std::string_view capitals, Visit&& visit) const {
    if (live_ == 0) return;
    if (walks()) {
        forEachPlace([&](Place place, std::string_view name) {
            if (sameDosName(name, capitals)) visit(place);
            return true;
        });
        return;
    }
    const std::size_t size = slots_.size();
    for (std::size_t slot = firstSlot(capitalsHash(capitals), size);; slot = slot + 1 == size ? 0 : slot + 1) {
        const std::uint32_t value = slots_[slot];
        if (value == emptySlot) return;
        if (value == takenOutSlot) continue;
        if (sameDosName(entryAt(value - slotOffset).name, capitals)) visit(value - slotOffset);
    }
}

void DirectoryListing::forEachSpelling(std::string_view capitals,
                                       const std::function<void(const ListedEntry&)>& visit) const {
    forEachPlaceSpelt(capitals, [&](Place place) { visit(entryAt(place)); });
}

std::vector<ListedEntry> DirectoryListing::entriesSpelt(const std::vector<std::string>& spellings) const {
    std::vector<Place> places;
    for (const auto& capitals : spellings) forEachPlaceSpelt(capitals, [&](Place place) { places.push_back(place); });
    // Entries only ever go to the end, so their places are in listing order.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<ListedEntry> entries;
    for (const Place place : places) entries.push_back(entryAt(place));
    return entries;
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

host::HostResult<void> listInto(const fs::path& directory, DirectoryListing& listing) {
    return host::listDirectory(directory,
                               [&](std::string_view name, host::ListedKind kind) { listing.add(name, kind); });
}

} // namespace

bool settledAt(const host::DirectoryState& state, std::int64_t nowNs, std::int64_t clockStepNs) {
    const std::int64_t step = std::max(clockStepNs, timeStepOf(state));
    return nowNs - std::max(state.modifiedNs, state.changedNs) >= step;
}

void DirectoryListings::indexAll() {
    for (auto& kept : kept_) kept->listing.index();
}

DirectoryListings::Kept* DirectoryListings::find(const host::DirectoryState& state) {
    for (auto& kept : kept_)
        if (kept->state.identity == state.identity) return kept.get();
    return nullptr;
}

const DirectoryListing* DirectoryListings::trusted(const host::DirectoryState& state) {
    Kept* kept = find(state);
    return kept != nullptr && kept->trusted && kept->state == state ? &kept->listing : nullptr;
}

host::HostResult<const DirectoryListing*> DirectoryListings::listing(const fs::path& directory, bool inListingOrder,
                                                                     const host::DirectoryState* known) {
    // The time is taken before the stat: whatever changes the directory after the stat does so
    // later still. A state looked at a moment before serves as well: the listing below is
    // taken after both, so it holds whatever changed between them.
    const std::int64_t now = host::realTimeNs();
    const auto looked =
        known != nullptr ? host::HostResult<host::DirectoryState>(*known) : host::directoryState(directory);
    if (looked.failed()) {
        // Nothing to know it by again: listed for this lookup alone, the host's refusal as it is.
        unkept_ = {};
        if (const auto listed = listInto(directory, unkept_); listed.failed()) return listed.error();
        return &unkept_;
    }
    const host::DirectoryState& state = looked.value();
    Kept* kept = find(state);
    if (kept != nullptr && kept->trusted && kept->state == state && (!inListingOrder || kept->listing.inListingOrder()))
        return &kept->listing;

    DirectoryListing fresh;
    if (const auto listed = listInto(directory, fresh); listed.failed()) {
        if (kept != nullptr) kept->trusted = false;
        return listed.error();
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
    if (kept_.empty()) return nullptr;
    const auto state = host::directoryState(directory);
    if (state.failed()) return nullptr;
    now = state.value();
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
    if (kept_.empty()) return;
    const auto now = host::directoryState(directory);
    if (now.failed()) return;
    if (Kept* kept = find(now.value()); kept != nullptr && !(kept->state == now.value())) kept->trusted = false;
}

} // namespace platform
