// Holding back the signals that end the launcher while a file is cut and written anew.
#pragma once

#include <signal.h>

namespace platform {

// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT in the calling thread while it lives and restores
// the mask before; such a signal sent meanwhile is delivered when it ends. A thread started
// while it lives inherits the blocked mask for good.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

} // namespace platform
