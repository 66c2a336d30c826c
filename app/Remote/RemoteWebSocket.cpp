#include "Remote/RemoteWebSocket.h"

#include <QTcpSocket>

namespace vorlane {

namespace {

// The most that one read takes from the socket, and the most Qt buffers
// ahead of us: a flooding tablet waits in the system's buffers, not in ours.
constexpr qint64 frameReadChunk = 0x10000;

} // namespace

RemoteWebSocket::RemoteWebSocket(QTcpSocket* socket, const QByteArray& acceptKey, Limits limits, QObject* parent)
    : QObject(parent), m_socket(socket), m_limits(limits), m_reader(limits.maxIncomingMessageSize)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(frameReadChunk);
    m_heard.start();
    m_closeWait.setSingleShot(true);
    connect(&m_closeWait, &QTimer::timeout, this, [this] { drop(WebSocketFrames::goingAway); });

    connect(m_socket, &QTcpSocket::readyRead, this, &RemoteWebSocket::read);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { m_written += bytes; });
    connect(m_socket, &QTcpSocket::disconnected, this, &RemoteWebSocket::end);

    const QByteArray answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: "
        + acceptKey + "\r\n\r\n";
    m_handedOver += m_socket->write(answer);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QTimer::singleShot(0, this, &RemoteWebSocket::end);
    } else if (m_socket->bytesAvailable() > 0) {
        // Frames sent right behind the upgrade request.
        QTimer::singleShot(0, this, &RemoteWebSocket::read);
    }
}

RemoteWebSocket::~RemoteWebSocket()
{
    m_socket->disconnect(this);
}

qint64 RemoteWebSocket::queuedBytes() const
{
    return m_hasEnded ? 0 : m_socket->bytesToWrite();
}

void RemoteWebSocket::send(const QByteArray& frame)
{
    if (m_isClosing || m_hasEnded) {
        return;
    }
    const qint64 queued = m_socket->bytesToWrite();
    if (queued > 0 && queued + frame.size() > m_limits.maxQueuedBytes) {
        drop(WebSocketFrames::policyViolation);
        return;
    }
    m_handedOver += m_socket->write(frame);
}

void RemoteWebSocket::read()
{
    while (!m_hasEnded && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(frameReadChunk);
        m_heard.restart();
        for (const WebSocketFrameReader::Event& event : m_reader.append(chunk)) {
            using Kind = WebSocketFrameReader::Event::Kind;
            switch (event.kind) {
            case Kind::ping:
                // While a pong still waits in our queue, the tablet has not
                // read it: another one would only pile up.
                if (m_written >= m_pongEnd) {
                    send(WebSocketFrames::pong(event.payload));
                    m_pongEnd = m_handedOver;
                }
                break;
            case Kind::pong:
            case Kind::message:
                break;
            case Kind::close:
                answerClose(event.code);
                break;
            case Kind::violation:
                close(event.code);
                break;
            }
        }
        if (m_reader.hasEnded()) {
            // Nothing after a close frame or a violation counts.
            m_socket->skip(m_socket->bytesAvailable());
        }
    }
}

void RemoteWebSocket::close(quint16 code)
{
    if (m_isClosing || m_hasEnded) {
        return;
    }
    m_isClosing = true;
    m_handedOver += m_socket->write(WebSocketFrames::close(code));
    m_closeWait.start(m_limits.closeWaitMs);
    if (m_reader.hasEnded()) {
        // The tablet will send nothing we would read: no answer to wait for.
        m_socket->disconnectFromHost();
    }
}

void RemoteWebSocket::answerClose(quint16 code)
{
    if (!m_isClosing) {
        m_isClosing = true;
        m_handedOver += m_socket->write(WebSocketFrames::close(code));
        m_closeWait.start(m_limits.closeWaitMs);
    }
    // The server ends the TCP connection once its close frame is out.
    m_socket->disconnectFromHost();
}

void RemoteWebSocket::drop(quint16 code)
{
    if (m_hasEnded) {
        return;
    }
    if (!m_isClosing && m_socket->bytesToWrite() == 0) {
        m_socket->write(WebSocketFrames::close(code));
        m_socket->flush();
    }
    // Discards the queue at once; ends through the socket's disconnect.
    m_socket->abort();
    end();
}

void RemoteWebSocket::end()
{
    if (m_hasEnded) {
        return;
    }
    m_hasEnded = true;
    m_closeWait.stop();
    Q_EMIT ended();
    deleteLater();
}

} // namespace vorlane
