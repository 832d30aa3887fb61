// File channels 1-255 with DOS's open modes, buffers and end-of-data rules.
#include "platform/dos/file_channels.h"

#include "platform/host/held_signals.h"
#include "platform/dos/host_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

struct FileChannels::Channel {
    OpenMode mode = OpenMode::input;
    int fd = -1;
    std::string key;
    host::FileIdentity identity;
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
// kind of access still opens.
host::Result openWithAccess(const std::filesystem::path& path, OpenMode mode) {
    switch (mode) {
    case OpenMode::input: return host::openExisting(path, host::Access::read);
    case OpenMode::output: return host::openExisting(path, host::Access::write);
    default: break;
    }
    host::Result r{};
    for (const auto access : {host::Access::readWrite, host::Access::write, host::Access::read}) {
        r = host::openExisting(path, access);
        if (r.error == 0 || !isAccessRefusal(r.error)) return r;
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

int FileChannels::open(int channel, OpenMode mode, const std::string& key, const HostName& file) {
    if (const int failure = checkOpen(channel, mode, key); failure != 0) return failure;
    if (file.state == HostName::State::pathMissing) return 76;
    if (file.state == HostName::State::refused) return failureForHostError(openAction(mode), file.error);
    if (file.isDirectory) return failureForHostError(openAction(mode), EISDIR);

    host::Result opened{-1, ENOENT};
    if (file.state == HostName::State::found) opened = openWithAccess(file.path, mode);
    if (opened.error == ENOENT) {
        if (mode == OpenMode::input) return 53;
        // DOS's Create File, closed at once, then the file is opened as if it had been there.
        const auto directory = file.path.parent_path();
        // A file found a moment ago is gone: the lookup may not have looked at the directory.
        if (file.state == HostName::State::found) listings_.confirm(directory);
        const int created = host::createEmpty(file.path);
        if (created != 0)
            return failureForHostError(
                mode == OpenMode::output ? HostAction::createOutput : HostAction::createShared,
                created);
        listings_.noteCreated(directory, file.path.filename().native());
        opened = openWithAccess(file.path, mode);
    }
    if (opened.error != 0) return failureForHostError(openAction(mode), opened.error);

    auto c = std::make_unique<Channel>();
    c->mode = mode;
    c->fd = static_cast<int>(opened.value);
    c->key = key;
    c->identity = host::identityOf(c->fd);
    c->truncationPending = mode == OpenMode::output;
    channels_[static_cast<std::size_t>(channel)] = std::move(c);
    return 0;
}

void FileChannels::release(int channel) {
    channels_[static_cast<std::size_t>(channel)].reset();
}

int FileChannels::writeOut(int channel, Channel& c) {
    // A signal that ends the launcher (its terminal handler re-raises it) waits until the file's
    // cut and its data have both reached the system. The launcher's own files are each smaller
    // than one block and so written out whole at their close: a next start never finds one
    // emptied but not yet written.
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
    const bool diskFull = static_cast<std::size_t>(written.value) < c.count &&
                          (written.error == 0 || failureForHostError(HostAction::write, written.error) == 61);
    if (diskFull) {
        // The system took fewer bytes than given (the disk is full): the file is closed and
        // the channel freed.
        host::closeFd(c.fd);
        release(channel);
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

int FileChannels::write(int channel, std::string_view bytes) {
    Channel* c = find(channel);
    if (c == nullptr) return 52;
    if (c->mode != OpenMode::output) return 54;
    for (const char byte : bytes) {
        if (c->count == blockSize) {
            if (const int failure = writeOut(channel, *c); failure != 0) return failure;
        }
        c->buffer[c->count++] = byte;
    }
    return 0;
}

int FileChannels::close(int channel) {
    Channel* c = find(channel);
    if (c == nullptr) return 0;
    int failure = c->mode == OpenMode::output ? writeOut(channel, *c) : 0;
    if (failure == 61) return failure; // closed and freed already
    if (const int error = host::closeFd(c->fd); error != 0 && failure == 0)
        failure = failureForHostError(HostAction::close, error);
    release(channel);
    return failure;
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
        if (const int failure = writeOut(channel, *c); failure != 0) return failure;
    }
    const auto size = host::fileSize(c->fd);
    if (size.error != 0) return failureForHostError(HostAction::read, size.error);
    bytes = static_cast<std::int32_t>(
        std::min<std::int64_t>(size.value, std::numeric_limits<std::int32_t>::max()));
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
