// File channels 1-255 with DOS's open modes, buffers and end-of-data rules.
#include "platform/dos/file_channels.h"

#include "platform/dos/host_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

struct FileChannels::Channel {
    OpenMode mode = OpenMode::input;
    int fd = -1; // every mode but output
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

} // namespace

FileChannels::FileChannels(DirectoryListings& listings) : listings_(listings) {}

FileChannels::~FileChannels() { closeAll(); }

FileChannels::Channel* FileChannels::find(int channel) const {
    if (channel < 1 || channel > 255) return nullptr;
    return channels_[static_cast<std::size_t>(channel)].get();
}

FileChannels::Lookup FileChannels::lookUp(int channel, std::initializer_list<OpenMode> modes) const {
    Channel* c = find(channel);
    if (c == nullptr) return {nullptr, 52};
    if (std::find(modes.begin(), modes.end(), c->mode) == modes.end()) return {nullptr, 54};
    return {c, 0};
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
    if (file.state == HostName::State::foreignLink) return 75;
    if (file.state == HostName::State::refused) return failureForHostError(openAction(mode), file.error);
    if (file.isDirectory) return failureForHostError(openAction(mode), EISDIR);

    if (mode == OpenMode::output) {
        auto c = std::make_unique<Channel>();
        c->mode = mode;
        c->key = key;
        c->output = std::make_unique<ReplacingFile>(listings_, durability);
        if (const int failure = c->output->open(file); failure != 0) return failure;
        c->identity = c->output->identity();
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

void FileChannels::release(int channel) {
    channels_[static_cast<std::size_t>(channel)].reset();
}

void FileChannels::releaseIfAbandoned(int channel) {
    const Channel* c = find(channel);
    if (c != nullptr && c->output && !c->output->isOpen()) release(channel);
}

int FileChannels::write(int channel, std::string_view bytes) {
    const auto [c, failure] = lookUp(channel, {OpenMode::output});
    if (c == nullptr) return failure;
    const int appended = c->output->append(bytes);
    releaseIfAbandoned(channel);
    return appended;
}

int FileChannels::close(int channel) {
    Channel* c = find(channel);
    if (c == nullptr) return 0;
    int failure = 0;
    if (c->output) {
        failure = c->output->finish();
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
    if (file.state == HostName::State::foreignLink) return 75;
    if (file.state == HostName::State::refused)
        return failureForHostError(HostAction::openOutput, file.error);
    if (file.isDirectory) return failureForHostError(HostAction::openOutput, EISDIR);
    // Whatever fails on the way, the file is abandoned as it goes out of scope.
    ReplacingFile output(listings_, Durability::ordinary);
    if (const int failure = output.open(file); failure != 0) return failure;
    if (const int failure = output.append(bytes); failure != 0) return failure;
    // The new file keeps its identity when it takes the old one's place.
    written = host::identityOf(output.fd());
    return output.finish();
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
    const auto [c, failure] = lookUp(channel, {OpenMode::input});
    if (c == nullptr) return failure;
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
    const auto [c, failure] = lookUp(channel, {OpenMode::input});
    if (c == nullptr) return failure;
    if (c->delivered > 0) --c->delivered;
    return 0;
}

int FileChannels::length(int channel, std::int32_t& bytes) {
    const auto [c, failure] =
        lookUp(channel, {OpenMode::input, OpenMode::output, OpenMode::randomAccess, OpenMode::binary});
    if (c == nullptr) return failure;
    if (c->output) {
        const int writtenOut = c->output->writeOut();
        releaseIfAbandoned(channel);
        if (writtenOut != 0) return writtenOut;
    }
    const auto size = c->output ? host::Result{c->output->lengthWritten(), 0} : host::fileSize(c->fd);
    if (size.error != 0) return failureForHostError(HostAction::read, size.error);
    bytes = static_cast<std::int32_t>(
        std::min<std::int64_t>(size.value, std::numeric_limits<std::int32_t>::max()));
    return 0;
}

int FileChannels::skipBytes(int channel, const std::bitset<256>& bytes) {
    const auto [c, failure] = lookUp(channel, {OpenMode::input});
    if (c == nullptr) return failure;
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
    const auto [c, failure] = lookUp(channel, {OpenMode::randomAccess, OpenMode::binary});
    if (c == nullptr) return failure;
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
