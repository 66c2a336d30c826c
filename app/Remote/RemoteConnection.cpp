#include "Remote/RemoteConnection.h"

#include "Remote/HTTPResponse.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace vorlane {

namespace {

// The most that one read takes from the socket.
constexpr qint64 readChunk = 0x10000;

} // namespace

RemoteConnection::RemoteConnection(QTcpSocket* socket, Mode mode, Timing timing, QObject* parent)
    : QObject(parent), m_socket(socket), m_mode(mode), m_timing(timing)
{
    m_socket->setParent(this);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &RemoteConnection::abort);
    m_deadline.start(m_timing.deadlineMs);

    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_isAnswered) {
            drain();
        } else if (m_mode == Mode::http) {
            readHttp();
        } else {
            peekUpgrade();
        }
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, &RemoteConnection::shutDownWhenWritten);
    // A peer that ends before its request is whole gets no answer.
    connect(m_socket, &QTcpSocket::disconnected, this, &RemoteConnection::gone);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QTimer::singleShot(0, this, &RemoteConnection::gone);
    }
}

RemoteConnection::~RemoteConnection() = default;

void RemoteConnection::readHttp()
{
    while (!m_isAnswered && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(readChunk);
        const HTTPRequest::ParseResult& result = m_parser.append(chunk);
        if (!result.isIncomplete()) {
            // The receiver answers before this returns; bytes beyond the
            // request are dropped then.
            Q_EMIT requestReceived(result);
            return;
        }
        if (!m_hasReportedHead && m_parser.head()) {
            m_hasReportedHead = true;
            Q_EMIT headerReceived(*m_parser.head());
        }
    }
}

void RemoteConnection::catchUp()
{
    if (!m_socket || m_isAnswered || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    // A zero wait only pulls in what the system holds; it reports readyRead
    // (and so the request) through the usual path.
    m_socket->waitForReadyRead(0);
}

void RemoteConnection::peekUpgrade()
{
    const QByteArray received = m_socket->peek(HTTPRequest::maxSize + 1);
    const WebSocketUpgrade upgrade = WebSocketUpgrade::inspect(received, &m_upgradeSearchFrom);
    if (upgrade.kind != WebSocketUpgrade::Kind::incomplete) {
        Q_EMIT upgradeReceived(upgrade);
    }
}

void RemoteConnection::answer(const HTTPResponse& response)
{
    answer(response.serialized());
}

void RemoteConnection::answer(const QByteArray& serialized)
{
    if (m_isAnswered || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    m_isAnswered = true;
    // Writing the answer gets the time reading the request had.
    m_deadline.start(m_timing.deadlineMs);
    drain();
    m_socket->write(serialized);
    m_socket->flush();
    finish();
    shutDownWhenWritten();
}

void RemoteConnection::shutDownWhenWritten()
{
    if (!m_isAnswered || m_isShutDown || m_socket->bytesToWrite() > 0) {
        return;
    }
    m_isShutDown = true;
    // The end of the answer: the peer reads it and then the end of the stream.
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_deadline.start(m_timing.lingerMs);
}

void RemoteConnection::drain()
{
    m_socket->skip(m_socket->bytesAvailable());
}

QTcpSocket* RemoteConnection::release()
{
    if (!m_socket) {
        return nullptr;
    }
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    m_deadline.stop();
    socket->disconnect(this);
    socket->setParent(nullptr);
    finish();
    deleteLater();
    return socket;
}

void RemoteConnection::abort()
{
    if (m_socket) {
        m_socket->abort();
    }
    gone();
}

void RemoteConnection::finish()
{
    if (!m_isFinished) {
        m_isFinished = true;
        Q_EMIT finished();
    }
}

void RemoteConnection::gone()
{
    m_deadline.stop();
    finish();
    deleteLater();
}

} // namespace vorlane
