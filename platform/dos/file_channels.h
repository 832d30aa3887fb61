// File channels 1-255: the open files of the launcher, with DOS's buffering and end-of-data
// rules. Errors are values here: each call returns its failure with the host's reason; the Dos
// class raises it.
#pragma once

#include "platform/dos/directory_listings.h"
#include "platform/dos/dos_types.h"
#include "platform/host/file_identity.h"
#include "platform/dos/host_names.h"
#include "platform/dos/replacing_file.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileChannels {
public:
    static constexpr std::size_t blockSize = ReplacingFile::blockSize;
    // How much a binary channel reads ahead at once: a whole FX sound file in a few reads.
    static constexpr std::size_t readAheadSize = 64 * 1024;

    // The files the channels create are told to `listings`, the kept listings of the lookup.
    explicit FileChannels(DirectoryListings& listings);
    // Closes what is still open, writing out the buffers; failures are lost at this point.
    ~FileChannels();
    FileChannels(const FileChannels&) = delete;
    FileChannels& operator=(const FileChannels&) = delete;

    // Whether `channel` may be opened in `mode` for the file of the full name `key` (in
    // capitals): badFileNameOrNumber for a number outside 1-255, fileAlreadyOpen for a channel in
    // use, and in mode output when the same file is open on any channel.
    FailureOr<void> checkOpen(int channel, OpenMode mode, const std::string& key) const;

    // Opens `file` (found by the host lookup) on `channel`, creating it when absent except in
    // mode input, as DOS's Open and Create do: pathNotFound, fileNotFound, pathFileAccessError,
    // permissionDenied, tooManyFiles and the drive conditions. A FIFO, device or socket is
    // refused at once, as a directory is (pathFileAccessError).
    // Mode output writes a ReplacingFile: a new file beside `file` that takes the old one's place
    // (a link's as well) only when the channel is closed, so the old file stays whole until
    // then, and stays for good when writing fails.
    FailureOr<void> open(int channel, OpenMode mode, const std::string& key, const HostName& file,
                         Durability durability = Durability::ordinary);

    // Writes out an output channel's buffer and closes the file, which then takes its place
    // (flushed first for Durability::flushed); the channel is free even when that fails
    // (diskFull, permissionDenied, pathFileAccessError), and then the old file is left as it was.
    // A channel that is not open is left alone.
    FailureOr<void> close(int channel);
    // Closes every open channel; the first failure is the result.
    FailureOr<void> closeAll();

    bool isOpen(int channel) const;
    // The mode of an open channel; nullopt when it is not open.
    std::optional<OpenMode> mode(int channel) const;
    // Whether any channel holds the host file at `path` (looked up only when a channel is open).
    bool holds(const std::filesystem::path& path) const;

    // Every call on an open channel fails with badFileNameOrNumber for a channel not open and
    // badFileMode for one open in a mode the call does not serve.

    // Mode output: collects bytes and writes out each full 512-byte block (diskFull closes the
    // channel; permissionDenied and pathFileAccessError leave it open).
    FailureOr<void> write(int channel, std::string_view bytes);
    // Mode input: the next byte, or nullopt at the end of data; a byte 26 ends the data.
    // permissionDenied, pathFileAccessError for a refused read.
    FailureOr<std::optional<unsigned char>> readByte(int channel);
    // Mode input: the byte last read is delivered again.
    FailureOr<void> putBackByte(int channel);
    // Mode input: passes over the bytes that are among `bytes` without delivering them, up to the
    // first other one or the end of data; many at a time. Failures as readByte.
    FailureOr<void> skipBytes(int channel, const std::bitset<256>& bytes);
    // Any mode: the file's length in bytes (an output channel's buffer written out first).
    FailureOr<std::int32_t> length(int channel);
    // Mode binary (or randomAccess): `count` bytes from the position, zeros past the end.
    // Failures as readByte, given by the call whose bytes the system could not read.
    FailureOr<std::string> readBytes(int channel, std::size_t count);

    // Writes `bytes` into `file` whole, as an output channel would, but on none of the channels:
    // the command interpreter's own file. Gives where the file lives then. fileAlreadyOpen when
    // the file is open for output on a channel, and the failures of open, write and close.
    FailureOr<host::FileIdentity> writeFile(const std::string& key, const HostName& file, std::string_view bytes);
    // Where the file open on `channel` lives; {} when the channel is not open.
    host::FileIdentity identity(int channel) const;

private:
    struct Channel;
    static host::FileIdentity identityOf(const Channel& c);
    // The open channel for a call that serves `modes`.
    FailureOr<Channel*> lookUp(int channel, std::initializer_list<OpenMode> modes) const;
    Channel* find(int channel) const;
    // Frees an output channel whose file a failure abandoned (the disk is full).
    void releaseIfAbandoned(int channel);
    void release(int channel);

    DirectoryListings& listings_;
    std::array<std::unique_ptr<Channel>, 256> channels_;
};

} // namespace platform
