// Holding back the signals that end the launcher: the thread's signal mask.
#include "platform/host/held_signals.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace platform {

struct HeldSignals::Previous {
    sigset_t mask;
};

HeldSignals::HeldSignals() : previous_(std::make_unique<Previous>()) {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
    sigemptyset(&previous_->mask);
    pthread_sigmask(SIG_BLOCK, &held, &previous_->mask);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_->mask, nullptr); }

} // namespace platform
