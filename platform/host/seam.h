// The seam of the host's calls for tests and benchmarks: the writes slowed, stopped or left
// unflushed, and the count of the calls an operation cost.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::host {

// For tests and benchmarks only; the launcher never changes it. `beforeChange` is called before
// each call that changes a file (create, each write, cut, flush, rename, remove): a test slows
// the writes down with it, or ends the process at one of them. `writeChunk` > 0 passes at most
// that many bytes to each write. `flushes` false skips the flushes to the disk.
struct WriteSeam {
    void (*beforeChange)() = nullptr;
    std::size_t writeChunk = 0;
    bool flushes = true;
};
WriteSeam& writeSeam();

// What the host's calls have done in this process, so that tests and benchmarks can see what an
// operation costs.
struct CallCounts {
    std::uint64_t listings = 0; // listDirectory
    std::uint64_t reads = 0;    // readSome
};
const CallCounts& callCounts();
// The counts, for the host folder's calls to count themselves.
CallCounts& countedCalls();

} // namespace platform::host
