// The output side of the file channels: a new file written beside the one it replaces, through
// DOS's 512-byte buffer, that takes the old one's place only when it is finished. Errors are
// values here: each call returns its failure with the host's reason.
#pragma once

#include "platform/dos/directory_listings.h"
#include "platform/dos/dos_types.h"
#include "platform/dos/host_names.h"
#include "platform/host/failure.h"
#include "platform/host/descriptor.h"
#include "platform/host/file_identity.h"
#include "platform/host/held_signals.h"
#include "platform/host/ownership.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class ReplacingFile {
public:
    static constexpr std::size_t blockSize = 512;

    // The files made and moved are told to `listings`, the kept listings of the lookup.
    ReplacingFile(DirectoryListings& listings, Durability durability);
    // A file still open is abandoned: the old one stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens the output for `file` (found by the host lookup, neither missing nor a directory): a
    // new file beside it, created afresh and never through a link, with the old one's
    // permissions; beside an old file it is made at the first write-out, or at finish, where a
    // flushed file that already holds the bytes stays untouched. Where the directory takes no new
    // file but the old one may be written, that file is written anew in its place, the new bytes over the old, and cut behind them at
    // finish (DOS cuts at the first write-out; a kill or a full disk must not leave it empty).
    // Failures: pathFileAccessError for an old file that is no ordinary file or may not be
    // written, permissionDenied, tooManyFiles and the drive conditions.
    FailureOr<void> open(const HostName& file);

    // Collects `bytes`, writing out each full block as the next byte arrives. diskFull abandons
    // the file; permissionDenied and pathFileAccessError leave it open.
    FailureOr<void> append(std::string_view bytes);
    // Writes out what the buffer holds now; failures as append.
    FailureOr<void> writeOut();
    // Writes out what is left, flushes for Durability::flushed, closes, and puts a new file in
    // the old one's place (then flushes the directory). On a failure (diskFull, deviceFault,
    // permissionDenied, pathFileAccessError) the new file is removed and the old one stays as it
    // was. Closed afterwards either way.
    FailureOr<void> finish();
    // Closes without finishing: a new file beside the old one is removed, so the old one stays.
    void abandon();

    bool isOpen() const { return file_.isOpen(); }
    // The file's length as written so far (what it will hold at finish when the buffer is empty):
    // for an old file rewritten in its place, the bytes written out, not the old bytes after them.
    std::int64_t lengthWritten() const;
    // The open file (the old file until the new one is made); none once closed.
    const host::Descriptor& file() const { return file_; }
    // Where the file lives after finishing: the old file's place when one is replaced.
    host::FileIdentity identity() const;

private:
    // The buffer written out, the file left open whatever happens.
    FailureOr<void> writeBuffer();
    // The new file beside the old one, or else the old one to be written in its place.
    void startNewFile();

    DirectoryListings& listings_;
    const bool flushed_;
    host::Descriptor file_;
    mutable std::optional<host::FileIdentity> identity_;
    // The new file written (empty when the old one is rewritten in its place) and the place it
    // goes to at closing.
    std::filesystem::path newFile_;
    std::filesystem::path target_;
    bool wroteOut_ = false; // some of the data reached the file already
    std::int64_t writtenBytes_ = 0;
    // The old file rewritten in its place: cut behind the new bytes at finish.
    bool truncationPending_ = false;
    // An old file open on file_ (for reading too when `readable_`), its new file not made yet.
    bool creationPending_ = false;
    bool readable_ = false;
    std::int64_t oldSize_ = 0;
    std::optional<host::FileOwnership> like_;
    std::optional<HeldSignals> held_;
    std::array<char, blockSize> buffer_{};
    std::size_t count_ = 0;
};

} // namespace platform
