#pragma once

#include "Remote/WebSocketFrames.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace vorlane {

// One tablet's WebSocket connection after its upgrade was accepted: answers
// the handshake, pushes what the server sends, answers pings and the closing
// handshake, and drops everything else the tablet says.
//
// Memory per tablet is bounded whatever the tablet does: frames it sends are
// read as they come and their content is not kept; a ping is answered only
// while no earlier pong still waits to be written, so a flood of pings
// queues one pong; and a push that would make the bytes waiting for a tablet
// exceed `maxQueuedBytes` drops the tablet instead (close code 1008, sent
// when the system still takes it). A single frame larger than the cap is
// queued when nothing else waits, so a big state still reaches a tablet
// that reads.
//
// Deletes itself (and its socket) after it has ended. Main thread only.
class RemoteWebSocket final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxQueuedBytes = 1 << 20;
        qint64 maxIncomingMessageSize = 0x10000;
        // How long a closing handshake waits for the tablet.
        int closeWaitMs = 2'000;
    };

    // Takes the socket (without a parent) as its child. The upgrade request's
    // header block must have been read from it; bytes behind it are frames.
    RemoteWebSocket(QTcpSocket* socket, const QByteArray& acceptKey, Limits limits, QObject* parent);
    ~RemoteWebSocket() override;

    // Queues a whole server frame (see WebSocketFrames); nothing once closing.
    void send(const QByteArray& frame);
    // Bytes handed to the connection that the system has not taken yet.
    qint64 queuedBytes() const;
    // Milliseconds since the tablet last sent anything, or since the upgrade.
    qint64 silentMs() const { return m_heard.elapsed(); }

    // Starts the closing handshake; the connection ends when the tablet
    // answers it, or after closeWaitMs.
    void close(quint16 code);
    // Ends the connection now, its queue discarded. The close frame goes
    // only when the system takes it at once: a tablet that does not read
    // never would.
    void drop(quint16 code);

Q_SIGNALS:
    // The connection has ended, by either side. Emitted once.
    void ended();

private:
    void read();
    void answerClose(quint16 code);
    void end();

    QTcpSocket* m_socket;
    Limits m_limits;
    WebSocketFrameReader m_reader;
    QElapsedTimer m_heard;
    QTimer m_closeWait;
    qint64 m_handedOver = 0; // bytes given to the socket, ever
    qint64 m_written = 0; // of them, bytes the system has taken
    qint64 m_pongEnd = -1; // m_handedOver just after the last pong
    bool m_isClosing = false;
    bool m_hasEnded = false;
};

} // namespace vorlane
