#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace vorlane {

// Turns SIGTERM, SIGINT and SIGHUP (a shutdown, `kill`, Ctrl+C in a terminal,
// the terminal that started the program closing) into a signal on the main
// thread, so that the application can quit in order instead
// of dying on the spot. The handler only writes the signal number into a pipe
// (all a signal handler may safely do); the main loop reads it from there.
//
// At most one object at a time; the earlier handlers are put back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up; the signals then
    // keep their earlier meaning.
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Once per signal that arrived, on the main thread.
    void received(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
    struct sigaction m_previousHup {};
};

} // namespace vorlane
