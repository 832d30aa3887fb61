// The seam's state, one for the process.
#include "platform/host/seam.h"

namespace platform::host {

WriteSeam& writeSeam() {
    static WriteSeam seam;
    return seam;
}

CallCounts& countedCalls() {
    static CallCounts counts;
    return counts;
}

const CallCounts& callCounts() { return countedCalls(); }

} // namespace platform::host
