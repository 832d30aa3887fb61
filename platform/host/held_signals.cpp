// Holding back the signals that end the launcher.
#include "platform/host/held_signals.h"

#include <pthread.h>

#include <initializer_list>

namespace platform {

HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
    sigemptyset(&previous_);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

} // namespace platform
