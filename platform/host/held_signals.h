// Holding back the signals that end the launcher while a file is cut and written anew.
#pragma once

#include <memory>

namespace platform {

// Holds back the signals that end the launcher (on POSIX SIGINT, SIGTERM, SIGHUP and SIGQUIT) in
// the calling thread while it lives and restores what was held before; such a signal sent
// meanwhile is delivered when it ends. A thread started while it lives holds them back for good.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    struct Previous; // what was held before, as the host keeps it
    std::unique_ptr<Previous> previous_;
};

} // namespace platform
