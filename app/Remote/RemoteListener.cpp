#include "Remote/RemoteListener.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vorlane {

namespace {

// Tries at binding ::1 to the free port that 127.0.0.1 got, which another
// program may hold on ::1 alone.
constexpr int loopbackBindAttempts = 8;

bool meansNoIPv6(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::UnsupportedSocketOperationError
        || error == QAbstractSocket::SocketAddressNotAvailableError;
}

} // namespace

RemoteListener::RemoteListener(int retryMs, QObject* parent) : QObject(parent), m_retryMs(retryMs) {}

RemoteListener::~RemoteListener() = default;

QTcpServer* RemoteListener::addServer()
{
    auto* server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, [this, server] { takePending(server); });
    connect(server, &QTcpServer::acceptError, this, [this, server](QAbstractSocket::SocketError) {
        // Qt pauses the server on every error that is not temporary and never
        // resumes it; a descriptor shortage ends when connections close.
        server->pauseAccepting();
        Q_EMIT acceptPaused();
        QTimer::singleShot(m_retryMs, server, [server] { server->resumeAccepting(); });
    });
    m_servers.push_back(server);
    return server;
}

bool RemoteListener::listen(quint16 port, bool loopbackOnly)
{
    close();
    m_errorString.clear();
    if (!loopbackOnly) {
        QTcpServer* server = addServer();
        if (!server->listen(QHostAddress::Any, port)) {
            m_errorString = server->errorString();
            close();
            return false;
        }
        return true;
    }

    for (int attempt = 0; attempt < loopbackBindAttempts; ++attempt) {
        QTcpServer* v4 = addServer();
        if (!v4->listen(QHostAddress::LocalHost, port)) {
            m_errorString = v4->errorString();
            close();
            return false;
        }
        QTcpServer* v6 = addServer();
        if (v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort())) {
            return true;
        }
        if (meansNoIPv6(v6->serverError())) {
            m_servers.pop_back();
            delete v6;
            return true;
        }
        m_errorString = v6->errorString();
        close();
        if (port != 0) {
            return false;
        }
    }
    return false;
}

quint16 RemoteListener::port() const
{
    return m_servers.empty() ? 0 : m_servers.front()->serverPort();
}

void RemoteListener::close()
{
    for (QTcpServer* server : m_servers) {
        delete server;
    }
    m_servers.clear();
}

void RemoteListener::takePending(QTcpServer* server)
{
    // A receiver may close the listener while it is being handed a socket.
    const QPointer<QTcpServer> alive(server);
    while (alive) {
        QTcpSocket* socket = server->nextPendingConnection();
        if (!socket) {
            return;
        }
        socket->setParent(nullptr);
        Q_EMIT accepted(socket);
    }
}

} // namespace vorlane
