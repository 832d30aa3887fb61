// The host's refusals in the launcher's own terms: the conditions it tells apart by name, each
// with the host's own code kept for the message text. Each host folder maps its codes to these
// in one table (posix/errno_table.cpp).
#pragma once

#include <string>

namespace platform::host {

// What the host said when it refused a call, by name.
enum class HostCondition {
    notFound,                 // no such file or directory
    notADirectory,            // the path, or a folder on the way, is no directory
    isADirectory,             // a directory where a file is wanted
    accessDenied,             // the caller may not: permissions, or an operation not permitted to it
    readOnlyFileSystem,       // the medium is mounted read-only
    diskFull,                 // no room left on the medium (blocks, or entries)
    quotaExceeded,            // the user's share of the medium is used up
    fileTooLarge,             // larger than the file system, or the process, lets a file grow
    tooManyOpenFiles,         // the process holds as many open files as it may
    tooManyOpenFilesInSystem, // the system holds as many as it may
    isALink,                  // a link where the call follows none, or links in a loop
    nameTooLong,              // a name, or the whole path, too long
    busy,                     // a device or resource in use
    programBusy,              // a program that runs is to be written, or one being written to be run
    ioError,                  // the device failed to read or write
    wouldBlock,               // the call would have to wait (a lock held, a FIFO without its other end)
    notExecutable,            // no program the host can run
    noSuchDevice,             // no such device or address: a device missing, a FIFO without a reader
    noMedium,                 // a drive without its medium
    wrongMedium,              // a medium the drive does not know
    interrupted,              // a signal came first
    exists,                   // an entry of that name is there
    crossDevice,              // the two names lie on different file systems
    notEmpty,                 // a directory that still holds entries
    invalid,                  // the call does not apply to this file or these arguments
    notATerminal,             // no terminal where one is wanted
    badDescriptor,            // no open file, or not one open for this
    outOfMemory,              // the host has no memory for it
    argumentsTooLong,         // a program's arguments and environment too long
    other,                    // any other refusal: its code and text tell
};

// One refusal of the host: its condition, and the host's own code for the message text.
class HostError {
public:
    // `condition` with the code the host gives it first (for a refusal the launcher itself
    // decides on, as the host would have given it).
    HostError(HostCondition condition);
    HostError(HostCondition condition, int hostCode) : condition_(condition), hostCode_(hostCode) {}

    HostCondition condition() const { return condition_; }
    // The host's own number for the refusal.
    int hostCode() const { return hostCode_; }
    // The host's own words for it, in the C library's language (not translated).
    std::string text() const;

    bool operator==(HostCondition condition) const { return condition_ == condition; }

private:
    HostCondition condition_;
    int hostCode_;
};

} // namespace platform::host
