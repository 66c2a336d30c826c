#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QTcpServer;
class QTcpSocket;

namespace vorlane {

// One listening TCP port of the remote server: on every interface, or on the
// loopback interfaces only (127.0.0.1 and, where the machine has IPv6, ::1 on
// the same port). Hands every accepted connection over at once, so the
// system's queue of pending connections never fills up.
//
// When accepting fails for lack of resources (no file descriptor left), the
// platform stops accepting for good; this listener tries again after
// `retryMs`, and keeps trying while the shortage lasts.
//
// Main thread only.
class RemoteListener final : public QObject {
    Q_OBJECT
public:
    explicit RemoteListener(int retryMs = 1000, QObject* parent = nullptr);
    ~RemoteListener() override;

    // Opens the port (0: any free one). False with errorString() set when it
    // cannot be had, leaving nothing open.
    bool listen(quint16 port, bool loopbackOnly);
    // The bound port; 0 while not listening.
    quint16 port() const;
    // The system's description of the last failure, in the language of the
    // installed Qt translation.
    QString errorString() const { return m_errorString; }

Q_SIGNALS:
    // A new connection; the receiver takes the socket (it has no parent).
    void accepted(QTcpSocket* socket);
    // Accepting failed and is paused until the next retry.
    void acceptPaused();

private:
    QTcpServer* addServer();
    void close();
    void takePending(QTcpServer* server);

    int m_retryMs;
    std::vector<QTcpServer*> m_servers;
    QString m_errorString;
};

} // namespace vorlane
