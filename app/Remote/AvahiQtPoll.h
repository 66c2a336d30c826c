#pragma once

#include <avahi-common/watch.h>

namespace vorlane {

// Runs Avahi's client on the Qt main loop: its file watches become socket
// notifiers and its timeouts single-shot timers, so every Avahi callback
// arrives on the main thread between other events. Avahi may free a watch or
// timeout from inside its own callback; those are deleted on a later turn.
//
// Must outlive every Avahi client made with it. Main thread only.
class AvahiQtPoll {
public:
    AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll&) = delete;
    AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;

    const AvahiPoll* poll() const { return &m_poll; }

private:
    AvahiPoll m_poll;
};

} // namespace vorlane
