// File channels 1-255 with DOS's open modes, buffers and end-of-data rules.
#include "platform/dos/file_channels.h"

#include "platform/host/held_signals.h"
#include "platform/dos/host_errors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace platform {

struct FileChannels::Channel {
    OpenMode mode = OpenMode::input;
    int fd = -1;
    std::string key;
    host::FileIdentity identity;
    // Mode output: the new file written (empty when the old one is rewritten in its place) and
    // the place it goes to at closing.
    std::filesystem::path newFile;
    std::filesystem::path target;
    bool flushed = false;
    bool wroteOut = false; // some of the data reached the new file already
    std::int64_t position = 0;
    std::array<char, blockSize> buffer{};
    std::size_t count = 0;
    std::size_t delivered = 0;
    bool endOfData = false;
    bool truncationPending = false;
    // Binary mode: the bytes read ahead, from the file's offset `aheadAt` on.
    std::vector<char> ahead;
    std::int64_t aheadAt = 0;
    std::size_t aheadCount = 0;
};

namespace {

bool isAccessRefusal(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

HostAction openAction(OpenMode mode) {
    switch (mode) {
    case OpenMode::input: return HostAction::openInput;
    case OpenMode::output: return HostAction::openOutput;
    default: return HostAction::openShared;
    }
}

// DOS's Open File with the system access of the mode. For randomAccess and binary, read and
// write is asked for first, then write only, then read only, so that a file that refuses one
// kind of access still opens. Access with writing never goes through a link: a link opens for
// reading only (nothing is ever written on these channels).
host::Result openWithAccess(const std::filesystem::path& path, OpenMode mode) {
    if (mode == OpenMode::input) return host::openExisting(path, host::Access::read);
    host::Result r{};
    for (const auto access : {host::Access::readWrite, host::Access::write, host::Access::read}) {
        r = host::openExisting(path, access, access == host::Access::read);
        if (r.error == 0 || !(isAccessRefusal(r.error) || r.error == ELOOP)) return r;
    }
    return r;
}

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

FileChannels::FileChannels(DirectoryListings& listings) : listings_(listings) {}

FileChannels::~FileChannels() { closeAll(); }

FileChannels::Channel* FileChannels::find(int channel) const {
    if (channel < 1 || channel > 255) return nullptr;
    return channels_[static_cast<std::size_t>(channel)].get();
}

bool FileChannels::isOpen(int channel) const { return find(channel) != nullptr; }

std::optional<OpenMode> FileChannels::mode(int channel) const {
    const Channel* c = find(channel);
    if (!c) return std::nullopt;
    return c->mode;
}

bool FileChannels::holds(host::FileIdentity identity) const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [&](const auto& c) { return c && c->identity == identity; });
}

int FileChannels::checkOpen(int channel, OpenMode mode, const std::string& key) const {
    if (channel < 1 || channel > 255) return 52;
    if (isOpen(channel)) return 55;
    if (mode == OpenMode::output &&
        std::any_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c && c->key == key; }))
        return 55;
    return 0;
}

int FileChannels::open(int channel, OpenMode mode, const std::string& key, const HostName& file,
                       Durability durability) {
    if (const int failure = checkOpen(channel, mode, key); failure != 0) return failure;
    if (file.state == HostName::State::pathMissing) return 76;
    if (file.state == HostName::State::refused) return failureForHostError(openAction(mode), file.error);
    if (file.isDirectory) return failureForHostError(openAction(mode), EISDIR);

    if (mode == OpenMode::output) {
        auto c = std::make_unique<Channel>();
        c->mode = mode;
        c->key = key;
        c->flushed = durability == Durability::flushed;
        if (const int failure = openOutput(*c, file); failure != 0) return failure;
        channels_[static_cast<std::size_t>(channel)] = std::move(c);
        return 0;
    }

    // A FIFO, a device or a socket is no file to read: refused as a directory is, before an
    // open or a read could wait for ever, or never end. The look after the open is for one put
    // there meanwhile.
    if (file.state == HostName::State::found && host::isSpecialFile(file.path))
        return failureForHostError(openAction(mode), EISDIR);
    host::Result opened{-1, ENOENT};
    if (file.state == HostName::State::found) opened = openWithAccess(file.path, mode);
    if (opened.error == ENOENT) {
        if (mode == OpenMode::input) return 53;
        // DOS's Create File, closed at once, then the file is opened as if it had been there.
        const auto directory = file.path.parent_path();
        // A file found a moment ago is gone: the lookup may not have looked at the directory.
        if (file.state == HostName::State::found) listings_.confirm(directory);
        const int created = host::createEmpty(file.path);
        if (created != 0) return failureForHostError(HostAction::createShared, created);
        listings_.noteCreated(directory, file.path.filename().native());
        opened = openWithAccess(file.path, mode);
    }
    if (opened.error != 0) return failureForHostError(openAction(mode), opened.error);
    const int fd = static_cast<int>(opened.value);
    if (!host::isPlainFile(fd)) {
        host::closeFd(fd);
        return failureForHostError(openAction(mode), EISDIR);
    }

    auto c = std::make_unique<Channel>();
    c->mode = mode;
    c->fd = fd;
    c->key = key;
    c->identity = host::identityOf(c->fd);
    channels_[static_cast<std::size_t>(channel)] = std::move(c);
    return 0;
}

int FileChannels::openOutput(Channel& c, const HostName& file) const {
    const auto old = host::entryAt(file.path);
    std::optional<host::FileOwnership> like;
    int inPlace = -1; // the old file opened for writing, for a directory that takes no new file
    if (old.error == 0 && !old.isLink) {
        if (!old.isRegular) return failureForHostError(HostAction::openOutput, EISDIR);
        // Whether the old file may be written decides as it does for DOS (75 read-only, 70 a
        // write-protected medium), also when it is only replaced.
        const auto opened = host::openExisting(file.path, host::Access::write, false);
        if (opened.error != 0) return failureForHostError(HostAction::openOutput, opened.error);
        inPlace = static_cast<int>(opened.value);
        if (!host::isPlainFile(inPlace)) {
            host::closeFd(inPlace);
            return failureForHostError(HostAction::openOutput, EISDIR);
        }
        like = old.ownership;
    }
    // A link standing at the name is replaced by the new file, never written through.
    std::filesystem::path created;
    const auto made = createBeside(listings_, file.path, like, created);
    if (made.error == 0) {
        if (inPlace >= 0) host::closeFd(inPlace);
        c.fd = static_cast<int>(made.value);
        c.newFile = created;
        c.target = file.path;
        c.identity = old.error == 0 ? host::identityAt(file.path) : host::identityOf(c.fd);
        return 0;
    }
    if (inPlace < 0) return failureForHostError(HostAction::createOutput, made.error);
    // The old file can be written but no new one made beside it (a folder without write
    // permission, a directory with no room): DOS's way, cut at the first write-out and written
    // anew.
    c.fd = inPlace;
    c.target = file.path;
    c.identity = host::identityOf(c.fd);
    c.truncationPending = true;
    return 0;
}

void FileChannels::release(int channel) {
    channels_[static_cast<std::size_t>(channel)].reset();
}

int FileChannels::writeOut(Channel& c) {
    // A signal that ends the launcher (its terminal handler re-raises it) waits until the file's
    // cut and its data have both reached the system, where an old file is rewritten in its place.
    const HeldSignals held;
    // A write of zero bytes is how DOS cuts a file: the file opened for output is emptied only
    // now, when its first data (or its closing) reach the system.
    if (c.truncationPending) {
        if (const int error = host::truncateHere(c.fd); error != 0)
            return failureForHostError(HostAction::write, error);
        c.truncationPending = false;
    }
    if (c.count == 0) return 0;
    const auto written = host::writeAll(c.fd, c.buffer.data(), c.count);
    if (written.value > 0) c.wroteOut = true;
    const bool diskFull = static_cast<std::size_t>(written.value) < c.count &&
                          (written.error == 0 || failureForHostError(HostAction::write, written.error) == 61);
    if (diskFull) {
        c.count = 0;
        return 61;
    }
    if (written.error != 0) {
        // What the system took is gone from the buffer, so that a retry does not repeat it.
        const auto taken = static_cast<std::ptrdiff_t>(written.value);
        std::copy(c.buffer.begin() + taken, c.buffer.begin() + static_cast<std::ptrdiff_t>(c.count),
                  c.buffer.begin());
        c.count -= static_cast<std::size_t>(taken);
        return failureForHostError(HostAction::write, written.error);
    }
    c.count = 0;
    return 0;
}

void FileChannels::abandonOutput(Channel& c) {
    host::closeFd(c.fd);
    if (!c.newFile.empty()) discard(listings_, c.newFile);
}

int FileChannels::write(int channel, std::string_view bytes) {
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode != OpenMode::output) return 54;
    for (const char byte : bytes) {
        if (c->count == blockSize) {
            if (const int failure = writeOut(*c); failure != 0) {
                // The system took fewer bytes than given (the disk is full): the file is closed
                // and the channel freed; a new file goes, the old one stays.
                if (failure == 61) {
                    abandonOutput(*c);
                    release(channel);
                }
                return failure;
            }
        }
        c->buffer[c->count++] = byte;
    }
    return 0;
}

// Writes out what is left, flushes when asked, closes, and puts a new file in the old one's
// place. On a failure the new file is removed and the old one stays as it was.
int FileChannels::finishOutput(Channel& c) {
    // A settings file that already holds exactly these bytes stays as it is: it is on the disk
    // already, and putting an equal file in its place would cost two flushes for nothing.
    if (c.flushed && !c.newFile.empty() && !c.wroteOut && holdsExactly(c.target, c.buffer.data(), c.count)) {
        abandonOutput(c);
        return 0;
    }
    int failure = writeOut(c);
    if (failure == 0 && c.flushed) {
        if (const int error = host::flushToDisk(c.fd); error != 0)
            failure = failureForHostError(HostAction::close, error);
    }
    if (const int error = host::closeFd(c.fd); error != 0 && failure == 0)
        failure = failureForHostError(HostAction::close, error);
    if (c.newFile.empty()) return failure;
    if (failure == 0) {
        if (const int error = putInPlace(listings_, c.newFile, c.target); error != 0)
            failure = failureForHostError(HostAction::close, error);
    }
    if (failure != 0) {
        discard(listings_, c.newFile);
        return failure;
    }
    // The directory's entry is the last thing a power cut could take.
    if (c.flushed) {
        if (const int error = host::flushDirectory(c.target.parent_path()); error != 0)
            return failureForHostError(HostAction::close, error);
    }
    return 0;
}

int FileChannels::close(int channel) {
    Channel* c = find(channel);
    if (c == nullptr) return 0;
    int failure = 0;
    if (c->mode == OpenMode::output) {
        failure = finishOutput(*c);
    } else if (const int error = host::closeFd(c->fd); error != 0) {
        failure = failureForHostError(HostAction::close, error);
    }
    release(channel);
    return failure;
}

host::FileIdentity FileChannels::identity(int channel) const {
    const Channel* c = find(channel);
    return c ? c->identity : host::FileIdentity{};
}

int FileChannels::writeFile(const std::string& key, const HostName& file, std::string_view bytes,
                            host::FileIdentity& written) {
    if (std::any_of(channels_.begin(), channels_.end(),
                    [&](const auto& c) { return c && c->mode == OpenMode::output && c->key == key; }))
        return 55;
    if (file.state == HostName::State::pathMissing) return 76;
    if (file.state == HostName::State::refused)
        return failureForHostError(HostAction::openOutput, file.error);
    if (file.isDirectory) return failureForHostError(HostAction::openOutput, EISDIR);
    Channel c;
    c.mode = OpenMode::output;
    if (const int failure = openOutput(c, file); failure != 0) return failure;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (c.count == blockSize) {
            if (const int failure = writeOut(c); failure != 0) {
                abandonOutput(c);
                return failure;
            }
        }
        c.buffer[c.count++] = bytes[at++];
    }
    // The new file keeps its identity when it takes the old one's place.
    written = host::identityOf(c.fd);
    return finishOutput(c);
}

int FileChannels::closeAll() {
    int first = 0;
    for (int channel = 1; channel <= 255; ++channel) {
        const int failure = close(channel);
        if (first == 0) first = failure;
    }
    return first;
}

int FileChannels::readByte(int channel, std::optional<unsigned char>& byte) {
    byte.reset();
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode != OpenMode::input) return 54;
    if (c->endOfData) return 0;
    if (c->delivered == c->count) {
        const auto block = host::readSome(c->fd, c->buffer.data(), blockSize);
        if (block.error != 0) return failureForHostError(HostAction::read, block.error);
        c->count = static_cast<std::size_t>(block.value);
        c->delivered = 0;
        if (c->count == 0) {
            c->endOfData = true;
            return 0;
        }
    }
    const auto next = static_cast<unsigned char>(c->buffer[c->delivered]);
    // A byte 26 (Ctrl+Z) ends a DOS text file: it and all after it are never delivered.
    if (next == 26) {
        c->endOfData = true;
        return 0;
    }
    ++c->delivered;
    byte = next;
    return 0;
}

int FileChannels::putBackByte(int channel) {
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode != OpenMode::input) return 54;
    if (c->delivered > 0) --c->delivered;
    return 0;
}

int FileChannels::length(int channel, std::int32_t& bytes) {
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode == OpenMode::output) {
        if (const int failure = writeOut(*c); failure != 0) {
            if (failure == 61) {
                abandonOutput(*c);
                release(channel);
            }
            return failure;
        }
    }
    const auto size = host::fileSize(c->fd);
    if (size.error != 0) return failureForHostError(HostAction::read, size.error);
    bytes = static_cast<std::int32_t>(
        std::min<std::int64_t>(size.value, std::numeric_limits<std::int32_t>::max()));
    return 0;
}

int FileChannels::skipBytes(int channel, const std::bitset<256>& bytes) {
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode != OpenMode::input) return 54;
    // What is passed over never needs the 512-byte blocks: it is read in large pieces, and the
    // block from the first byte that is kept on goes back into the buffer, the file's place set
    // back to right after it, as if the blocks had been read one by one.
    constexpr std::size_t pieceSize = 64 * 1024;
    std::unique_ptr<char[]> piece;
    while (!c->endOfData) {
        while (c->delivered < c->count) {
            const auto next = static_cast<unsigned char>(c->buffer[c->delivered]);
            // A byte 26 ends the data wherever it stands: readByte finds it next.
            if (next == 26 || !bytes[next]) return 0;
            ++c->delivered;
        }
        if (!piece) {
            piece = std::make_unique<char[]>(pieceSize);
        } else if (bytes[0] && std::all_of(piece.get(), piece.get() + pieceSize, [](char b) { return b == 0; })) {
            // A whole piece of bytes 0 may be the start of a hole: jumped over, not read.
            if (const int error = host::skipHole(c->fd); error != 0)
                return failureForHostError(HostAction::read, error);
        }
        const auto got = host::readSome(c->fd, piece.get(), pieceSize);
        if (got.error != 0) return failureForHostError(HostAction::read, got.error);
        const auto n = static_cast<std::size_t>(got.value);
        c->count = c->delivered = 0;
        if (n == 0) {
            c->endOfData = true;
            return 0;
        }
        std::size_t at = 0;
        while (at < n && piece[at] != 26 && bytes[static_cast<unsigned char>(piece[at])]) ++at;
        if (at == n) continue;
        const std::size_t kept = std::min(blockSize, n - at);
        std::copy(piece.get() + at, piece.get() + at + kept, c->buffer.begin());
        c->count = kept;
        if (const std::size_t unread = n - at - kept; unread > 0) {
            if (const int error = host::seekFromHere(c->fd, -static_cast<std::int64_t>(unread)); error != 0)
                return failureForHostError(HostAction::read, error);
        }
        return 0;
    }
    return 0;
}

int FileChannels::readBytes(int channel, std::size_t count, std::string& bytes) {
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode == OpenMode::input || c->mode == OpenMode::output) return 54;
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // What was read ahead serves first; the launcher alone moves the position.
        if (c->position >= c->aheadAt && c->position < c->aheadAt + static_cast<std::int64_t>(c->aheadCount)) {
            const auto from = static_cast<std::size_t>(c->position - c->aheadAt);
            const std::size_t n = std::min(count - got, c->aheadCount - from);
            std::memcpy(bytes.data() + got, c->ahead.data() + from, n);
            got += n;
            c->position += static_cast<std::int64_t>(n);
            continue;
        }
        if (c->ahead.empty()) c->ahead.resize(readAheadSize);
        c->aheadCount = 0;
        auto r = host::readSome(c->fd, c->ahead.data(), c->ahead.size(), c->position);
        if (r.error == 0 && r.value > 0) {
            c->aheadAt = c->position;
            c->aheadCount = static_cast<std::size_t>(r.value);
            continue;
        }
        // A refused read ahead may lie beyond these bytes: they are read on their own, so that a
        // failure comes with the read that needs the bytes the system cannot give.
        if (r.error != 0) r = host::readSome(c->fd, bytes.data() + got, count - got, c->position);
        if (r.error != 0) return failureForHostError(HostAction::read, r.error);
        if (r.value == 0) {
            c->endOfData = true;
            break;
        }
        got += static_cast<std::size_t>(r.value);
        c->position += r.value;
    }
    return 0;
}

} // namespace platform
