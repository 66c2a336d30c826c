#pragma once

#include "Remote/HTTPRequest.h"
#include "Remote/WebSocketUpgrade.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace vorlane {
struct HTTPResponse;

// One accepted connection of the remote server until it has been answered or
// handed on: an HTTP request that is read and answered once, or a WebSocket
// upgrade request that is looked at without being consumed.
//
// A connection that has not delivered its whole request (or upgrade header)
// by `deadlineMs` is closed without an answer, and one whose peer has not
// taken the whole answer `deadlineMs` after it was written is cut off, so a
// client that stops reading holds nothing for long. An answer is written once and
// followed by a lingering close: the sending side is shut, what the peer still
// sends is read and dropped, and the socket closes when the peer does or after
// `lingerMs`. Closing with unread bytes would make the system reset the
// connection, which can destroy the answer before the peer has read it.
//
// Deletes itself (and its socket) once the connection is gone. Main thread only.
class RemoteConnection final : public QObject {
    Q_OBJECT
public:
    enum class Mode { http, upgrade };
    struct Timing {
        int deadlineMs = 10'000;
        int lingerMs = 2'000;
    };

    // Takes the socket (without a parent) as its child.
    RemoteConnection(QTcpSocket* socket, Mode mode, Timing timing, QObject* parent);
    ~RemoteConnection() override;

    // Writes the answer and closes; later calls do nothing.
    void answer(const HTTPResponse& response);
    // The same for answer bytes made elsewhere.
    void answer(const QByteArray& serialized);
    // Takes in what the system has received for this connection by now,
    // as if it had just arrived; reports follow as usual.
    void catchUp();
    // Upgrade mode: gives the socket away with every received byte still
    // unread; the connection object then deletes itself. None when the
    // socket is gone already.
    QTcpSocket* release();
    // Closes at once without an answer.
    void abort();

    bool isFinished() const { return m_isFinished; }

Q_SIGNALS:
    // HTTP mode: the request is whole or can never become one.
    void requestReceived(const vorlane::HTTPRequest::ParseResult& result);
    // HTTP mode: the header block is whole, the body is still to come.
    void headerReceived(const vorlane::HTTPRequest& head);
    // Upgrade mode: the header block is whole or malformed.
    void upgradeReceived(const vorlane::WebSocketUpgrade& upgrade);
    // Answered, handed on, or closed: no longer waiting for its request.
    void finished();

private:
    void readHttp();
    void peekUpgrade();
    void drain();
    void shutDownWhenWritten();
    void finish();
    void gone();

    QTcpSocket* m_socket;
    Mode m_mode;
    Timing m_timing;
    HTTPRequestParser m_parser;
    qsizetype m_upgradeSearchFrom = 0;
    QTimer m_deadline;
    bool m_hasReportedHead = false;
    bool m_isAnswered = false;
    bool m_isShutDown = false;
    bool m_isFinished = false;
};

} // namespace vorlane
