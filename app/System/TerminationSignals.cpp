/*
 * Carries termination signals from a signal handler to the main loop through a pair of connected
 * sockets. The constructor opens the pair before it installs the handlers, then watches the
 * reading end; handle writes one byte per signal and readPending emits each as received. The pair
 * is shared by the whole process, as a signal handler gets no object.
 */
#include "System/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlane {

namespace {

// The pipe's two ends: the handler writes into [0], the main loop reads [1].
int pipeEnds[2] = {-1, -1};

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT(pipeEnds[0] < 0);
    // Non-blocking on both ends: the handler must not hang on a full buffer, and readPending
    // relies on an empty one ending its loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_previousTerm) != 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    ::sigaction(SIGINT, &action, &m_previousInt);
    ::sigaction(SIGHUP, &action, &m_previousHup);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    // Without a notifier the setup failed and has nothing to undo. Otherwise the handlers go
    // first, so that none writes to a closed descriptor.
    if (!m_notifier) {
        return;
    }
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    ::sigaction(SIGHUP, &m_previousHup, nullptr);
    // Deleted before its descriptor is closed, so it does not watch a closed one.
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::handle(int signalNumber)
{
    // The write may change errno while the interrupted code is about to read it.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe drops the byte: enough signals are waiting to be read anyway.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = savedErrno;
}

void TerminationSignals::readPending()
{
    unsigned char numbers[16];
    for (;;) {
        // Twenty waiting signals come as 16 and then 4; the next read finds nothing and returns.
        const ssize_t count = ::read(pipeEnds[1], numbers, sizeof numbers);
        if (count <= 0) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            Q_EMIT received(numbers[i]);
        }
    }
}

} // namespace vorlane
