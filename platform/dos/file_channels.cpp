// File channels 1-255 with DOS's open modes, buffers and end-of-data rules.
#include "platform/dos/file_channels.h"

#include "platform/dos/host_errors.h"
#include "platform/host/files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

struct FileChannels::Channel {
    OpenMode mode = OpenMode::input;
    host::Descriptor file; // every mode but output
    std::string key;
    host::FileIdentity identity;
    // Mode output: the file that replaces the old one at closing.
    std::unique_ptr<ReplacingFile> output;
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

using host::HostCondition;

bool isAccessRefusal(const host::HostError& error) {
    return error == HostCondition::accessDenied || error == HostCondition::readOnlyFileSystem ||
           error == HostCondition::programBusy;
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
host::HostResult<host::OpenFile> openWithAccess(const std::filesystem::path& path, OpenMode mode) {
    if (mode == OpenMode::input) return host::openExisting(path, host::Access::read);
    for (const auto access : {host::Access::readWrite, host::Access::write}) {
        auto r = host::openExisting(path, access, false);
        if (!r.failed() || !(isAccessRefusal(r.error()) || r.error() == HostCondition::isALink)) return r;
    }
    return host::openExisting(path, host::Access::read);
}

// Whether the host lookup found a name that may be opened for `action`: pathNotFound for a
// directory on the way that is missing, pathFileAccessError for a link of another user's, the
// host's refusal, and a directory refused as DOS refuses it.
FailureOr<void> openable(const HostName& file, HostAction action) {
    if (file.state == HostName::State::pathMissing) return FailureNumber::pathNotFound;
    if (file.state == HostName::State::foreignLink) return FailureNumber::pathFileAccessError;
    if (file.state == HostName::State::refused) return failureForHostError(action, *file.error, file.path);
    if (file.isDirectory) return failureForHostError(action, HostCondition::isADirectory, file.path);
    return {};
}

} // namespace

FileChannels::FileChannels(DirectoryListings& listings) : listings_(listings) {}

// What fails at this point has no one left to hear of it.
FileChannels::~FileChannels() { static_cast<void>(closeAll()); }

FileChannels::Channel* FileChannels::find(int channel) const {
    if (channel < 1 || channel > 255) return nullptr;
    return channels_[static_cast<std::size_t>(channel)].get();
}

FailureOr<FileChannels::Channel*> FileChannels::lookUp(int channel, std::initializer_list<OpenMode> modes) const {
    Channel* c = find(channel);
    if (c == nullptr) return FailureNumber::badFileNameOrNumber;
    if (std::find(modes.begin(), modes.end(), c->mode) == modes.end()) return FailureNumber::badFileMode;
    return c;
}

bool FileChannels::isOpen(int channel) const { return find(channel) != nullptr; }

std::optional<OpenMode> FileChannels::mode(int channel) const {
    const Channel* c = find(channel);
    if (!c) return std::nullopt;
    return c->mode;
}

host::FileIdentity FileChannels::identityOf(const Channel& c) { return c.output ? c.output->identity() : c.identity; }

bool FileChannels::holds(const std::filesystem::path& path) const {
    if (std::none_of(channels_.begin(), channels_.end(), [](const auto& c) { return c != nullptr; })) return false;
    const host::FileIdentity identity = host::identityAt(path);
    return std::any_of(channels_.begin(), channels_.end(),
                       [&](const auto& c) { return c && identityOf(*c) == identity; });
}

FailureOr<void> FileChannels::checkOpen(int channel, OpenMode mode, const std::string& key) const {
    if (channel < 1 || channel > 255) return FailureNumber::badFileNameOrNumber;
    if (isOpen(channel)) return FailureNumber::fileAlreadyOpen;
    if (mode == OpenMode::output &&
        std::any_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c && c->key == key; }))
        return FailureNumber::fileAlreadyOpen;
    return {};
}

FailureOr<void> FileChannels::open(int channel, OpenMode mode, const std::string& key, const HostName& file,
                                   Durability durability) {
    if (auto allowed = checkOpen(channel, mode, key); allowed.failed()) return allowed;
    if (auto found = openable(file, openAction(mode)); found.failed()) return found;
    const auto refused = [&](HostAction action, const host::HostError& error) {
        return failureForHostError(action, error, file.path);
    };

    if (mode == OpenMode::output) {
        auto c = std::make_unique<Channel>();
        c->mode = mode;
        c->key = key;
        c->output = std::make_unique<ReplacingFile>(listings_, durability);
        if (auto opened = c->output->open(file); opened.failed()) return opened;
        channels_[static_cast<std::size_t>(channel)] = std::move(c);
        return {};
    }

    // A FIFO, a device or a socket is no file to read: refused as a directory is, before an
    // open or a read could wait for ever, or never end. The look after the open is for one put
    // there meanwhile.
    if (file.state == HostName::State::found && !file.isRegular && host::isSpecialFile(file.path))
        return refused(openAction(mode), HostCondition::isADirectory);
    host::HostResult<host::OpenFile> opened = HostCondition::notFound;
    if (file.state == HostName::State::found) opened = openWithAccess(file.path, mode);
    if (opened.failedWith(HostCondition::notFound)) {
        if (mode == OpenMode::input) return FailureNumber::fileNotFound;
        // DOS's Create File, closed at once, then the file is opened as if it had been there.
        const auto directory = file.path.parent_path();
        // A file found a moment ago is gone: the lookup may not have looked at the directory.
        if (file.state == HostName::State::found) listings_.confirm(directory);
        if (const auto created = host::createEmpty(file.path); created.failed())
            return refused(HostAction::createShared, created.error());
        listings_.noteCreated(directory, file.path.filename().string());
        opened = openWithAccess(file.path, mode);
    }
    if (opened.failed()) return refused(openAction(mode), opened.error());
    if (!opened->facts.isPlain) return refused(openAction(mode), HostCondition::isADirectory);

    auto c = std::make_unique<Channel>();
    c->mode = mode;
    c->file = std::move(opened->descriptor);
    c->key = key;
    c->identity = opened->facts.identity;
    channels_[static_cast<std::size_t>(channel)] = std::move(c);
    return {};
}

void FileChannels::release(int channel) { channels_[static_cast<std::size_t>(channel)].reset(); }

void FileChannels::releaseIfAbandoned(int channel) {
    const Channel* c = find(channel);
    if (c != nullptr && c->output && !c->output->isOpen()) release(channel);
}

FailureOr<void> FileChannels::write(int channel, std::string_view bytes) {
    const auto c = lookUp(channel, {OpenMode::output});
    if (c.failed()) return c.failure();
    auto appended = c.value()->output->append(bytes);
    releaseIfAbandoned(channel);
    return appended;
}

FailureOr<void> FileChannels::close(int channel) {
    Channel* c = find(channel);
    if (c == nullptr) return {};
    FailureOr<void> closed;
    if (c->output) {
        closed = c->output->finish();
    } else if (const auto closedFile = c->file.close(); closedFile.failed()) {
        closed = failureForHostError(HostAction::close, closedFile.error());
    }
    release(channel);
    return closed;
}

host::FileIdentity FileChannels::identity(int channel) const {
    const Channel* c = find(channel);
    return c ? identityOf(*c) : host::FileIdentity{};
}

FailureOr<host::FileIdentity> FileChannels::writeFile(const std::string& key, const HostName& file,
                                                      std::string_view bytes) {
    if (std::any_of(channels_.begin(), channels_.end(),
                    [&](const auto& c) { return c && c->mode == OpenMode::output && c->key == key; }))
        return FailureNumber::fileAlreadyOpen;
    if (auto found = openable(file, HostAction::openOutput); found.failed()) return found.failure();
    // Whatever fails on the way, the file is abandoned as it goes out of scope.
    ReplacingFile output(listings_, Durability::ordinary);
    if (auto opened = output.open(file); opened.failed()) return opened.failure();
    if (auto appended = output.append(bytes); appended.failed()) return appended.failure();
    // The new file, made by the write-out, keeps its identity when it takes the old one's place.
    if (auto writtenOut = output.writeOut(); writtenOut.failed()) return writtenOut.failure();
    const host::FileIdentity written = host::identityOf(output.file());
    if (auto finished = output.finish(); finished.failed()) return finished.failure();
    return written;
}

FailureOr<void> FileChannels::closeAll() {
    FailureOr<void> first;
    for (int channel = 1; channel <= 255; ++channel) {
        auto closed = close(channel);
        if (!first.failed()) first = std::move(closed);
    }
    return first;
}

FailureOr<std::optional<unsigned char>> FileChannels::readByte(int channel) {
    const auto found = lookUp(channel, {OpenMode::input});
    if (found.failed()) return found.failure();
    Channel* c = found.value();
    const std::optional<unsigned char> endOfData;
    if (c->endOfData) return endOfData;
    if (c->delivered == c->count) {
        const auto block = host::readSome(c->file, c->buffer.data(), blockSize);
        if (block.failed()) return failureForHostError(HostAction::read, block.error());
        c->count = block.value();
        c->delivered = 0;
        if (c->count == 0) {
            c->endOfData = true;
            return endOfData;
        }
    }
    const auto next = static_cast<unsigned char>(c->buffer[c->delivered]);
    // A byte 26 (Ctrl+Z) ends a DOS text file: it and all after it are never delivered.
    if (next == 26) {
        c->endOfData = true;
        return endOfData;
    }
    ++c->delivered;
    return std::optional<unsigned char>(next);
}

FailureOr<void> FileChannels::putBackByte(int channel) {
    const auto found = lookUp(channel, {OpenMode::input});
    if (found.failed()) return found.failure();
    if (found.value()->delivered > 0) --found.value()->delivered;
    return {};
}

FailureOr<std::int32_t> FileChannels::length(int channel) {
    const auto found = lookUp(channel, {OpenMode::input, OpenMode::output, OpenMode::randomAccess, OpenMode::binary});
    if (found.failed()) return found.failure();
    Channel* c = found.value();
    if (c->output) {
        auto writtenOut = c->output->writeOut();
        releaseIfAbandoned(channel);
        if (writtenOut.failed()) return writtenOut.failure();
    }
    const auto size = c->output ? host::HostResult<std::int64_t>(c->output->lengthWritten()) : host::fileSize(c->file);
    if (size.failed()) return failureForHostError(HostAction::read, size.error());
    return static_cast<std::int32_t>(std::min<std::int64_t>(size.value(), std::numeric_limits<std::int32_t>::max()));
}

FailureOr<void> FileChannels::skipBytes(int channel, const std::bitset<256>& bytes) {
    const auto found = lookUp(channel, {OpenMode::input});
    if (found.failed()) return found.failure();
    Channel* c = found.value();
    // What is passed over never needs the 512-byte blocks: it is read in large pieces, and the
    // block from the first byte that is kept on goes back into the buffer, the file's place set
    // back to right after it, as if the blocks had been read one by one.
    constexpr std::size_t pieceSize = 64 * 1024;
    std::unique_ptr<char[]> piece;
    while (!c->endOfData) {
        while (c->delivered < c->count) {
            const auto next = static_cast<unsigned char>(c->buffer[c->delivered]);
            // A byte 26 ends the data wherever it stands: readByte finds it next.
            if (next == 26 || !bytes[next]) return {};
            ++c->delivered;
        }
        if (!piece) {
            piece = std::make_unique<char[]>(pieceSize);
        } else if (bytes[0] && std::all_of(piece.get(), piece.get() + pieceSize, [](char b) { return b == 0; })) {
            // A whole piece of bytes 0 may be the start of a hole: jumped over, not read.
            if (const auto skipped = host::skipHole(c->file); skipped.failed())
                return failureForHostError(HostAction::read, skipped.error());
        }
        const auto got = host::readSome(c->file, piece.get(), pieceSize);
        if (got.failed()) return failureForHostError(HostAction::read, got.error());
        const std::size_t n = got.value();
        c->count = c->delivered = 0;
        if (n == 0) {
            c->endOfData = true;
            return {};
        }
        std::size_t at = 0;
        while (at < n && piece[at] != 26 && bytes[static_cast<unsigned char>(piece[at])]) ++at;
        if (at == n) continue;
        const std::size_t kept = std::min(blockSize, n - at);
        std::copy(piece.get() + at, piece.get() + at + kept, c->buffer.begin());
        c->count = kept;
        if (const std::size_t unread = n - at - kept; unread > 0) {
            if (const auto moved = host::seekFromHere(c->file, -static_cast<std::int64_t>(unread)); moved.failed())
                return failureForHostError(HostAction::read, moved.error());
        }
        return {};
    }
    return {};
}

FailureOr<std::string> FileChannels::readBytes(int channel, std::size_t count) {
    const auto found = lookUp(channel, {OpenMode::randomAccess, OpenMode::binary});
    if (found.failed()) return found.failure();
    Channel* c = found.value();
    std::string bytes(count, '\0');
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
        auto r = host::readSome(c->file, c->ahead.data(), c->ahead.size(), c->position);
        if (!r.failed() && r.value() > 0) {
            c->aheadAt = c->position;
            c->aheadCount = r.value();
            continue;
        }
        // A refused read ahead may lie beyond these bytes: they are read on their own, so that a
        // failure comes with the read that needs the bytes the system cannot give.
        if (r.failed()) r = host::readSome(c->file, bytes.data() + got, count - got, c->position);
        if (r.failed()) return failureForHostError(HostAction::read, r.error());
        if (r.value() == 0) {
            c->endOfData = true;
            break;
        }
        got += r.value();
        c->position += static_cast<std::int64_t>(r.value());
    }
    return bytes;
}

} // namespace platform
