// A new file written beside the one it replaces, put in its place when finished.
#include "platform/dos/replacing_file.h"

#include "platform/dos/host_errors.h"
#include "platform/host/held_signals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The one place where the channels make new names in a directory and put them in the place of
// others: a new file beside `target` under a hidden name that no DOS name can match (so neither
// a lookup nor deleteFiles ever sees it), its move into the target's place, and its removal.
// Each change is noted in the directory's kept listing, after a look that nobody else changed the
// directory first, so that the launcher's own changes cost no new listing.
host::Result createBeside(DirectoryListings& listings, const std::filesystem::path& target,
                          const std::optional<host::FileOwnership>& like, std::filesystem::path& created) {
    static unsigned counter = 0;
    const auto directory = target.parent_path();
    listings.confirm(directory);
    host::Result r{-1, EEXIST};
    for (int attempt = 0; attempt < 100 && r.error == EEXIST; ++attempt) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%llx", static_cast<long>(::getpid()), ++counter,
                      static_cast<unsigned long long>(now) & 0xFFFFFFu);
        created = directory / ("." + target.filename().string() + suffix);
        r = host::createExclusive(created, like);
    }
    if (r.error == 0) listings.noteCreated(directory, created.filename().native());
    return r;
}

int putInPlace(DirectoryListings& listings, const std::filesystem::path& created,
               const std::filesystem::path& target) {
    const auto directory = target.parent_path();
    listings.confirm(directory);
    const int error = host::renameOver(created, target);
    if (error == 0) listings.noteRenamed(directory, created.filename().native(), target.filename().native());
    return error;
}

void discard(DirectoryListings& listings, const std::filesystem::path& created) {
    const auto directory = created.parent_path();
    listings.confirm(directory);
    if (host::removeFile(created) == 0) listings.noteRemoved(directory, created.filename().native());
}

// Whether the ordinary file at `path` (no link) holds exactly `count` bytes equal to `bytes`.
bool holdsExactly(const std::filesystem::path& path, const char* bytes, std::size_t count) {
    const auto opened = host::openExisting(path, host::Access::read, false);
    if (opened.error != 0) return false;
    const int fd = static_cast<int>(opened.value);
    std::vector<char> held(count + 1);
    std::size_t got = 0;
    bool same = host::isPlainFile(fd);
    while (same && got < held.size()) {
        const auto r = host::readSome(fd, held.data() + got, held.size() - got);
        if (r.error != 0) same = false;
        if (r.error != 0 || r.value == 0) break;
        got += static_cast<std::size_t>(r.value);
    }
    host::closeFd(fd);
    return same && got == count && std::equal(bytes, bytes + count, held.data());
}

} // namespace

ReplacingFile::ReplacingFile(DirectoryListings& listings, Durability durability)
    : listings_(listings), flushed_(durability == Durability::flushed) {}

ReplacingFile::~ReplacingFile() { abandon(); }

FailureOr<void> ReplacingFile::open(const HostName& file) {
    const auto refused = [&](int error) { return failureForHostError(HostAction::openOutput, error, file.path); };
    const auto old = host::entryAt(file.path);
    std::optional<host::FileOwnership> like;
    int inPlace = -1; // the old file opened for writing, for a directory that takes no new file
    if (old.error == 0 && !old.isLink) {
        if (!old.isRegular) return refused(EISDIR);
        // Whether the old file may be written decides as it does for DOS (a read-only file, a
        // write-protected medium), also when it is only replaced.
        const auto opened = host::openExisting(file.path, host::Access::write, false);
        if (opened.error != 0) return refused(opened.error);
        inPlace = static_cast<int>(opened.value);
        if (!host::isPlainFile(inPlace)) {
            host::closeFd(inPlace);
            return refused(EISDIR);
        }
        like = old.ownership;
    }
    // A link standing at the name is replaced by the new file, never written through.
    std::filesystem::path created;
    const auto made = createBeside(listings_, file.path, like, created);
    if (made.error == 0) {
        if (inPlace >= 0) host::closeFd(inPlace);
        fd_ = static_cast<int>(made.value);
        newFile_ = created;
        target_ = file.path;
        identity_ = old.error == 0 ? host::identityAt(file.path) : host::identityOf(fd_);
        return {};
    }
    if (inPlace < 0) return failureForHostError(HostAction::createOutput, made.error, file.path);
    // The old file can be written but no new one made beside it (a folder without write
    // permission, a directory with no room): it is written anew in its place, the new bytes over
    // the old ones from its start, and cut to the new length only at finish. So a kill or a full
    // disk on the way leaves the old bytes, or the new ones followed by the rest of the old, which
    // the readers of these files pass over; and a file no longer than before needs no new block.
    fd_ = inPlace;
    target_ = file.path;
    identity_ = host::identityOf(fd_);
    truncationPending_ = true;
    return {};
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
    // A signal that ends the launcher (its terminal handler re-raises it) waits until a block has
    // reached the system, where an old file is rewritten in its place.
    const HeldSignals held;
    if (count_ == 0) return {};
    const auto written = host::writeAll(fd_, buffer_.data(), count_);
    if (written.value > 0) wroteOut_ = true;
    writtenBytes_ += written.value;
    const bool diskFull =
        static_cast<std::size_t>(written.value) < count_ &&
        (written.error == 0 || failureNumberFor(HostAction::write, written.error) == FailureNumber::diskFull);
    if (diskFull) {
        count_ = 0;
        return failureOnHost(FailureNumber::diskFull, target_, written.error);
    }
    if (written.error != 0) {
        // What the system took is gone from the buffer, so that a retry does not repeat it.
        const auto taken = static_cast<std::ptrdiff_t>(written.value);
        std::copy(buffer_.begin() + taken, buffer_.begin() + static_cast<std::ptrdiff_t>(count_), buffer_.begin());
        count_ -= static_cast<std::size_t>(taken);
        return failureForHostError(HostAction::write, written.error, target_);
    }
    count_ = 0;
    return {};
}

std::int64_t ReplacingFile::lengthWritten() const {
    if (truncationPending_) return writtenBytes_;
    const auto size = host::fileSize(fd_);
    return size.error == 0 ? size.value : writtenBytes_;
}

void ReplacingFile::abandon() {
    if (fd_ < 0) return;
    host::closeFd(fd_);
    fd_ = -1;
    if (!newFile_.empty()) discard(listings_, newFile_);
}

FailureOr<void> ReplacingFile::finish() {
    const auto refused = [&](int error) { return failureForHostError(HostAction::close, error, target_); };
    // A settings file that already holds exactly these bytes stays as it is: it is on the disk
    // already, and putting an equal file in its place would cost two flushes for nothing.
    if (flushed_ && !newFile_.empty() && !wroteOut_ && holdsExactly(target_, buffer_.data(), count_)) {
        abandon();
        return {};
    }
    FailureOr<void> finished;
    {
        // The last block and the cut behind it reach the system together.
        const HeldSignals held;
        finished = writeBuffer();
        // A file rewritten in its place loses the old bytes past the new ones only now (DOS cuts
        // at the first write-out).
        if (!finished.failed() && truncationPending_) {
            if (const int error = host::truncateHere(fd_); error != 0)
                finished = failureForHostError(HostAction::write, error, target_);
            truncationPending_ = false;
        }
    }
    if (!finished.failed() && flushed_) {
        if (const int error = host::flushToDisk(fd_); error != 0) finished = refused(error);
    }
    const int closed = host::closeFd(fd_);
    fd_ = -1;
    if (closed != 0 && !finished.failed()) finished = refused(closed);
    if (newFile_.empty()) return finished;
    if (!finished.failed()) {
        if (const int error = putInPlace(listings_, newFile_, target_); error != 0) finished = refused(error);
    }
    if (finished.failed()) {
        discard(listings_, newFile_);
        return finished;
    }
    // The directory's entry is the last thing a power cut could take.
    if (flushed_) {
        if (const int error = host::flushDirectory(target_.parent_path()); error != 0) return refused(error);
    }
    return {};
}

} // namespace platform
