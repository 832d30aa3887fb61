// A new file written beside the one it replaces, put in its place when finished.
#include "platform/dos/replacing_file.h"

#include "platform/dos/host_errors.h"
#include "platform/host/directories.h"
#include "platform/host/files.h"
#include "platform/host/process.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

using host::HostCondition;

// Whether `name` is a new file's name that createBeside gives beside `target`:
// "." + target + "." + process id + "." + counter + "." + up to six hex digits.
bool isNewFileName(std::string_view name, std::string_view target) {
    if (name.size() < target.size() + 2 || name[0] != '.' || name.substr(1, target.size()) != target) return false;
    name.remove_prefix(1 + target.size());
    auto part = [&](bool hex, std::size_t longest) {
        if (name.empty() || name.front() != '.') return false;
        name.remove_prefix(1);
        std::size_t n = 0;
        while (n < name.size() && n < longest &&
               (std::isdigit(static_cast<unsigned char>(name[n])) ||
                (hex && std::isxdigit(static_cast<unsigned char>(name[n])))))
            ++n;
        if (n == 0) return false;
        name.remove_prefix(n);
        return true;
    };
    return part(false, 20) && part(false, 20) && part(true, 6) && name.empty();
}

// The launcher's own new files beside `target` that a kill between their creation and their move
// left behind: hidden, the player's, older than a minute (no launcher still running writes one
// that long), removed. `listAnew`: the directory is listed when no listing of it is kept (the
// settings' folder, which is small); otherwise only a kept listing is looked through, as a temp
// drive may hold many files.
void removeLeftovers(DirectoryListings& listings, const std::filesystem::path& target, bool listAnew) {
    constexpr std::int64_t aMinuteNs = 60'000'000'000;
    const auto directory = target.parent_path();
    const DirectoryListing* listing = nullptr;
    if (listAnew) {
        if (const auto listed = listings.listing(directory); !listed.failed()) listing = listed.value();
    } else if (const auto state = host::directoryState(directory); !state.failed()) {
        listing = listings.trusted(state.value());
    }
    if (listing == nullptr) return;
    const std::string targetName = target.filename().string();
    std::vector<std::string> leftovers;
    // Only hidden names can be such files: a temp drive of a million others costs nothing here.
    listing->forEachHidden([&](const ListedEntry& entry) {
        if (isNewFileName(entry.name, targetName)) leftovers.emplace_back(entry.name);
        return true;
    });
    const std::int64_t before = host::realTimeNs() - aMinuteNs;
    for (const auto& name : leftovers) {
        if (!host::removeOwnFileOlderThan(directory / name, before).failed()) listings.noteRemoved(directory, name);
    }
}

// The one place where the channels make new names in a directory and put them in the place of
// others: a new file beside `target` under a hidden name that no DOS name can match (so neither
// a lookup nor deleteFiles ever sees it), its move into the target's place, and its removal.
// Each change is noted in the directory's kept listing, after a look that nobody else changed the
// directory first (`lookedAt`: the lookup of this operation took it), so that the launcher's own
// changes cost no new listing.
host::HostResult<host::Descriptor> createBeside(DirectoryListings& listings, const std::filesystem::path& target,
                                                const std::optional<host::FileOwnership>& like,
                                                std::filesystem::path& created, bool lookedAt, bool listAnew) {
    static unsigned counter = 0;
    // Taken once: a child forked since makes names of its own all the same by the counter and
    // the time, and a name that is there already is tried anew.
    static const long pid = host::processId();
    const auto directory = target.parent_path();
    if (!lookedAt) listings.confirm(directory);
    removeLeftovers(listings, target, listAnew);
    host::HostResult<host::Descriptor> r = HostCondition::exists;
    for (int attempt = 0; attempt < 100 && r.failedWith(HostCondition::exists); ++attempt) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx", pid, ++counter,
                      static_cast<unsigned long long>(now) & 0xFFFFFFu);
        created = directory / ("." + target.filename().string() + suffix);
        r = host::createExclusive(created, like);
    }
    if (!r.failed()) listings.noteCreated(directory, created.filename().string());
    return r;
}

host::HostResult<void> putInPlace(DirectoryListings& listings, const std::filesystem::path& created,
                                  const std::filesystem::path& target) {
    const auto directory = target.parent_path();
    listings.confirm(directory);
    auto moved = host::renameOver(created, target);
    if (!moved.failed()) listings.noteRenamed(directory, created.filename().string(), target.filename().string());
    return moved;
}

void discard(DirectoryListings& listings, const std::filesystem::path& created) {
    const auto directory = created.parent_path();
    listings.confirm(directory);
    if (!host::removeFile(created).failed()) listings.noteRemoved(directory, created.filename().string());
}

// Whether the ordinary file open for reading as `file`, `size` bytes long, holds exactly `count`
// bytes equal to `bytes`.
bool holdsExactly(const host::Descriptor& file, std::int64_t size, const char* bytes, std::size_t count) {
    if (size != static_cast<std::int64_t>(count)) return false;
    // One byte more than expected is asked for: a short read of an ordinary file is its end.
    std::vector<char> held(count + 1);
    std::size_t got = 0;
    while (got < held.size()) {
        const std::size_t asked = held.size() - got;
        const auto r = host::readSome(file, held.data() + got, asked, static_cast<std::int64_t>(got));
        if (r.failed()) return false;
        got += r.value();
        if (r.value() < asked) break;
    }
    return got == count && std::equal(bytes, bytes + count, held.data());
}

} // namespace

ReplacingFile::ReplacingFile(DirectoryListings& listings, Durability durability)
    : listings_(listings), flushed_(durability == Durability::flushed) {}

ReplacingFile::~ReplacingFile() { abandon(); }

host::FileIdentity ReplacingFile::identity() const {
    if (!identity_ && file_.isOpen()) identity_ = host::identityOf(file_);
    return identity_.value_or(host::FileIdentity{});
}

FailureOr<void> ReplacingFile::open(const HostName& file) {
    const auto refused = [&](const host::HostError& error) {
        return failureForHostError(HostAction::openOutput, error, file.path);
    };
    // What stands at the name: the lookup's own look tells an ordinary file (no link), and where
    // it found none, there was none.
    host::HostResult<host::EntryStatus> old = HostCondition::notFound;
    if (file.state != HostName::State::absent)
        old = file.isRegular ? host::EntryStatus{false, true} : host::entryAt(file.path);
    target_ = file.path;
    if (!old.failed() && !old->isLink) {
        if (!old->isRegular) return refused(HostCondition::isADirectory);
        // Whether the old file may be written decides as it does for DOS (a read-only file, a
        // write-protected medium), also when it is only replaced. Opened for reading too where
        // the host allows, so that equal bytes can be told without another open.
        auto opened = host::openExisting(file.path, host::Access::readWrite, false);
        readable_ = !opened.failed();
        if (opened.failedWith(HostCondition::accessDenied))
            opened = host::openExisting(file.path, host::Access::write, false);
        if (!opened.failed()) {
            if (!opened->facts.isPlain) return refused(HostCondition::isADirectory);
            file_ = std::move(opened->descriptor);
            // The new file beside it is made when the first data or the closing come: a file
            // that already holds them is then not touched at all.
            like_ = opened->facts.ownership;
            oldSize_ = opened->facts.size;
            identity_ = opened->facts.identity;
            creationPending_ = true;
            return {};
        }
        // A link put at the name since the lookup is replaced as below.
        if (!opened.failedWith(HostCondition::isALink)) return refused(opened.error());
    }
    // A link standing at the name is replaced by the new file, never written through. An absent
    // name was proved absent by the directory's listing in this very lookup.
    std::filesystem::path created;
    auto made =
        createBeside(listings_, file.path, std::nullopt, created, file.state == HostName::State::absent, flushed_);
    if (made.failed()) return failureForHostError(HostAction::createOutput, made.error(), file.path);
    file_ = std::move(made.value());
    newFile_ = created;
    // A new file's identity is asked for rarely (a deletion of an open file, the directory
    // capture): it is looked up then.
    if (!old.failed()) identity_ = host::identityAt(file.path);
    return {};
}

void ReplacingFile::startNewFile() {
    creationPending_ = false;
    std::filesystem::path created;
    auto made = createBeside(listings_, target_, like_, created, false, flushed_);
    if (!made.failed()) {
        file_ = std::move(made.value());
        newFile_ = created;
        return;
    }
    // The old file can be written but no new one made beside it (a folder without write
    // permission, a directory with no room): it is written anew in its place, the new bytes over
    // the old ones from its start, and cut to the new length only at finish. So a kill or a full
    // disk on the way leaves the old bytes, or the new ones followed by the rest of the old, which
    // the readers of these files pass over; and a file no longer than before needs no new block.
    truncationPending_ = true;
}

FailureOr<void> ReplacingFile::append(std::string_view bytes) {
    for (const char byte : bytes) {
        if (count_ == blockSize) {
            if (auto written = writeOut(); written.failed()) return written;
        }
        buffer_[count_++] = byte;
    }
    return {};
}

FailureOr<void> ReplacingFile::writeOut() {
    auto written = writeBuffer();
    // The system took fewer bytes than given (the disk is full): the file is closed; a new file
    // goes, the old one stays.
    if (written.failed() && written.failure().number == FailureNumber::diskFull) abandon();
    return written;
}

FailureOr<void> ReplacingFile::writeBuffer() {
    if (creationPending_) startNewFile();
    // A signal that ends the launcher (its terminal handler re-raises it) waits, where an old
    // file is rewritten in its place, until all its blocks and the cut behind them have reached
    // the system: held from the first write-out to the closing, one change of the signal mask each
    // way. A new file beside the old one needs no such care.
    if (newFile_.empty() && !held_) held_.emplace();
    if (count_ == 0) return {};
    // Write after write until the host has taken all, refuses, or takes none and says nothing.
    std::size_t taken = 0;
    std::optional<host::HostError> refusal;
    while (taken < count_) {
        const auto n = host::writeSome(file_, buffer_.data() + taken, count_ - taken);
        if (n.failed()) {
            refusal = n.error();
            break;
        }
        if (n.value() == 0) break;
        taken += n.value();
    }
    if (taken > 0) wroteOut_ = true;
    writtenBytes_ += static_cast<std::int64_t>(taken);
    const bool diskFull = taken < count_ && (!refusal || failureNumberFor(HostAction::write, refusal->condition()) ==
                                                             FailureNumber::diskFull);
    if (diskFull) {
        count_ = 0;
        return failureOnHost(FailureNumber::diskFull, target_, refusal);
    }
    if (refusal) {
        // What the system took is gone from the buffer, so that a retry does not repeat it.
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(taken),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(count_), buffer_.begin());
        count_ -= taken;
        return failureForHostError(HostAction::write, *refusal, target_);
    }
    count_ = 0;
    return {};
}

std::int64_t ReplacingFile::lengthWritten() const {
    if (truncationPending_) return writtenBytes_;
    const auto size = host::fileSize(file_);
    return size.failed() ? writtenBytes_ : size.value();
}

void ReplacingFile::abandon() {
    if (!file_.isOpen()) return;
    static_cast<void>(file_.close());
    creationPending_ = false;
    if (!newFile_.empty()) discard(listings_, newFile_);
    held_.reset();
}

FailureOr<void> ReplacingFile::finish() {
    const auto refused = [&](const host::HostError& error) {
        return failureForHostError(HostAction::close, error, target_);
    };
    // A settings file that already holds exactly these bytes stays as it is: it is on the disk
    // already, and putting an equal file in its place would cost two flushes for nothing.
    if (flushed_ && creationPending_ && readable_ && holdsExactly(file_, oldSize_, buffer_.data(), count_)) {
        abandon();
        return {};
    }
    // The last block and the cut behind it reach the system together (writeBuffer holds the
    // signals for a file rewritten in its place).
    FailureOr<void> finished = writeBuffer();
    // A file rewritten in its place loses the old bytes past the new ones only now (DOS cuts at
    // the first write-out).
    if (!finished.failed() && truncationPending_) {
        if (const auto cut = host::truncateHere(file_); cut.failed())
            finished = failureForHostError(HostAction::write, cut.error(), target_);
        truncationPending_ = false;
    }
    if (!finished.failed() && flushed_) {
        if (const auto onDisk = host::flushToDisk(file_); onDisk.failed()) finished = refused(onDisk.error());
    }
    const auto closed = file_.close();
    held_.reset();
    if (closed.failed() && !finished.failed()) finished = refused(closed.error());
    if (newFile_.empty()) return finished;
    if (!finished.failed()) {
        if (const auto moved = putInPlace(listings_, newFile_, target_); moved.failed())
            finished = refused(moved.error());
    }
    if (finished.failed()) {
        discard(listings_, newFile_);
        return finished;
    }
    // The directory's entry is the last thing a power cut could take.
    if (flushed_) {
        if (const auto onDisk = host::flushDirectory(target_.parent_path()); onDisk.failed())
            return refused(onDisk.error());
    }
    return {};
}

} // namespace platform
