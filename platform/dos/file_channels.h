// File channels 1-255: the open files of the launcher, with DOS's buffering and end-of-data
// rules. Errors are values here: each call returns 0 or a failure number; the Dos class
// raises it.
#pragma once

#include "platform/dos/directory_listings.h"
#include "platform/dos/dos_types.h"
#include "platform/host/host_calls.h"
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
    // capitals): 52 for a number outside 1-255, 55 for a channel in use, and in mode output 55
    // when the same file is open on any channel.
    int checkOpen(int channel, OpenMode mode, const std::string& key) const;

    // Opens `file` (found by the host lookup) on `channel`, creating it when absent except in
    // mode input: 76, 53, 75, 70, 67 and the drive conditions, as DOS's Open and Create do. A
    // FIFO, device or socket is refused at once, with the 75 a directory gives.
    // Mode output writes a ReplacingFile: a new file beside `file` that takes the old one's place
    // (a link's as well) only when the channel is closed, so the old file stays whole until
    // then, and stays for good when writing fails.
    int open(int channel, OpenMode mode, const std::string& key, const HostName& file,
             Durability durability = Durability::ordinary);

    // Writes out an output channel's buffer and closes the file, which then takes its place
    // (flushed first for Durability::flushed); the channel is free even when that fails (61, 70,
    // 75), and then the old file is left as it was. A channel that is not open is left alone.
    int close(int channel);
    // Closes every open channel; the first failure is the result.
    int closeAll();

    bool isOpen(int channel) const;
    // The mode of an open channel; nullopt when it is not open.
    std::optional<OpenMode> mode(int channel) const;
    // Whether any channel holds the host file `identity`.
    bool holds(host::FileIdentity identity) const;

    // Mode output: collects bytes and writes out each full 512-byte block (61 closes the
    // channel; 70, 75 leave it open). 52 for a channel not open, 54 for another mode.
    int write(int channel, std::string_view bytes);
    // Mode input: the next byte into `byte`, or nullopt at the end of data; a byte 26 ends the
    // data. 52, 54; 70, 75 for a refused read.
    int readByte(int channel, std::optional<unsigned char>& byte);
    // Mode input: the byte last read is delivered again. 52, 54.
    int putBackByte(int channel);
    // Mode input: passes over the bytes that are among `bytes` without delivering them, up to the
    // first other one or the end of data; many at a time. 52, 54; 70, 75.
    int skipBytes(int channel, const std::bitset<256>& bytes);
    // The file's length in bytes (an output channel's buffer written out first). 52.
    int length(int channel, std::int32_t& bytes);
    // Mode binary: `count` bytes from the position, zeros past the end. 52, 54; 70, 75 for a
    // refused read, raised by the call whose bytes the system could not read.
    int readBytes(int channel, std::size_t count, std::string& bytes);

    // Writes `bytes` into `file` whole, as an output channel would, but on none of the channels:
    // the command interpreter's own file; `written` is where it lives then. 55 when the file is
    // open for output on a channel, and the failures of open, write and close.
    int writeFile(const std::string& key, const HostName& file, std::string_view bytes,
                  host::FileIdentity& written);
    // Where the file open on `channel` lives; {} when the channel is not open.
    host::FileIdentity identity(int channel) const;

private:
    struct Channel;
    // An open channel for a call that serves `modes`, or the failure: 52 for a channel not
    // open (or outside 1-255), 54 for one open in another mode.
    struct Lookup {
        Channel* channel = nullptr;
        int failure = 0;
    };
    Lookup lookUp(int channel, std::initializer_list<OpenMode> modes) const;
    Channel* find(int channel) const;
    // Frees an output channel whose file a failure abandoned (the disk is full).
    void releaseIfAbandoned(int channel);
    void release(int channel);

    DirectoryListings& listings_;
    std::array<std::unique_ptr<Channel>, 256> channels_;
};

} // namespace platform
