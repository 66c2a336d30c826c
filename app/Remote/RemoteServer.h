#pragma once

#include "Remote/RemoteRouter.h"
#include "Remote/RemoteState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTcpSocket;

namespace vorlane {
class RemoteAnnouncer;
class RemoteConnection;
class RemoteListener;
class RemoteWebSocket;
struct WebSocketUpgrade;

// The network side of the remote control. An HTTP port answers exactly one
// request per connection through the router and closes; a WebSocket port
// lets paired tablets listen: each gets the whole remote state at once and
// again whenever it changes (compared every pollIntervalMs while a tablet
// listens, and right after every HTTP answer). Unless the ports are limited
// to the loopback interfaces, the HTTP port is announced by DNS service
// discovery as "_vorlane._tcp" with the WebSocket port in its TXT record;
// without an Avahi daemon the server runs unannounced.
//
// A WebSocket upgrade is judged before anything is switched: without the
// bearer token of a paired device it is answered 401, a paired one that does
// not ask for protocol version 13 properly is answered 400 (426 for another
// version). What tablets send over WebSocket is read and dropped.
//
// One tablet cannot pin the show machine's memory or connections: the bytes
// waiting for each tablet are capped (see RemoteWebSocket), every tablet is
// pinged and one that has said nothing for silenceTimeoutMs is dropped, and an
// HTTP answer the client does not take in time is cut off.
//
// Main thread only; the router, the state provider and the engine behind them
// are only called from here.
class RemoteServer final : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 defaultHTTPPort = 7520;
    static constexpr quint16 defaultWebSocketPort = 7521;

    struct Status {
        struct Off {
            friend bool operator==(const Off&, const Off&) = default;
        };
        struct Starting {
            friend bool operator==(const Starting&, const Starting&) = default;
        };
        // Both ports open, as actually bound.
        struct Running {
            quint16 httpPort = 0;
            quint16 webSocketPort = 0;
            friend bool operator==(const Running&, const Running&) = default;
        };
        // A port could not be opened; the system's description, in German
        // where Qt's translation is installed.
        struct Failed {
            QString message;
            friend bool operator==(const Failed&, const Failed&) = default;
        };

        std::variant<Off, Starting, Running, Failed> value;

        const Running* running() const { return std::get_if<Running>(&value); }
        const Failed* failed() const { return std::get_if<Failed>(&value); }
        bool isOff() const { return std::holds_alternative<Off>(value); }
        bool isStarting() const { return std::holds_alternative<Starting>(value); }
        friend bool operator==(const Status&, const Status&) = default;
    };

    // Limits beyond the request rules. Tests shorten the times.
    struct Options {
        // A connection must deliver its whole request or upgrade in this time.
        int deadlineMs = 10'000;
        // How long an answered connection waits for the peer to close.
        int lingerMs = 2'000;
        // Connections still waiting for their request; one more closes the
        // oldest, so idle connections cannot use up the process's descriptors.
        // A connection whose header block carries a paired token no longer
        // counts, and the oldest is looked at once more before it is closed:
        // its request may have arrived while the newcomers were accepted.
        int maxUnfinished = 64;
        // After accepting failed (no descriptor left), accept again this much later.
        int acceptRetryMs = 1'000;
        // How often the state is compared while a tablet listens.
        int pollIntervalMs = 100;
        // The largest frame and message a tablet may send over WebSocket.
        qint64 maxIncomingMessageSize = 0x10000;
        // The most bytes that may wait for one tablet that does not read:
        // a few pushes of a large show's state.
        qint64 maxQueuedBytes = 1 << 20;
        // Every tablet is pinged this often ...
        int pingIntervalMs = 10'000;
        // ... and dropped when it has sent nothing, pongs included, for this long.
        int silenceTimeoutMs = 30'000;
    };

    using StateProvider = RemoteRouter::StateProvider;

    // The router and the provider must outlive the server.
    RemoteServer(const RemoteRouter& router, StateProvider state, Options options, QObject* parent = nullptr);
    RemoteServer(const RemoteRouter& router, StateProvider state, QObject* parent = nullptr);
    ~RemoteServer() override;

    const Status& status() const { return m_status; }
    // Open WebSocket connections.
    int connectedCount() const { return m_connectedCount; }
    // Bytes waiting to be taken by the connected tablets, all together.
    qint64 queuedBytes() const;
    // The service announcement while the server runs announced; none while it
    // is off, failed or limited to loopback.
    const RemoteAnnouncer* announcer() const { return m_announcer.get(); }

    // Opens both ports (0: any free one), from off or failed only; a start
    // while starting or running does nothing. A port that cannot be had
    // closes everything and leaves the status failed.
    void start(quint16 httpPort, quint16 webSocketPort, bool loopbackOnly);
    // Closes the ports, every connection and the announcement; status off.
    void stop();
    // Closes every WebSocket connection; the ports stay open.
    void disconnectAll();

Q_SIGNALS:
    void statusChanged(const vorlane::RemoteServer::Status& status);
    void connectedCountChanged(int count);

private:
    void accept(QTcpSocket* socket, bool isUpgrade);
    void answer(RemoteConnection* connection, const HTTPRequest::ParseResult& result);
    void judgeUpgrade(RemoteConnection* connection, const WebSocketUpgrade& upgrade);
    void admitUnfinished();
    void dropWebSocket(RemoteWebSocket* socket);
    void pingOrDropSilent();
    void broadcastIfChanged();
    void send(RemoteWebSocket* socket, const RemoteState& state);
    void fail(const QString& message);
    void setStatus(Status status);
    void setConnectedCount(int count);
    void updatePolling();

    const RemoteRouter& m_router;
    StateProvider m_state;
    Options m_options;
    Status m_status;
    int m_connectedCount = 0;
    bool m_loopbackOnly = false;

    std::unique_ptr<RemoteListener> m_httpListener;
    std::unique_ptr<RemoteListener> m_socketListener;
    std::unique_ptr<RemoteAnnouncer> m_announcer;
    // Oldest first.
    std::deque<QPointer<RemoteConnection>> m_unfinished;
    std::vector<RemoteWebSocket*> m_sockets;
    std::optional<RemoteState> m_lastSent;
    QTimer m_pollTimer;
    QTimer m_pingTimer;
};

} // namespace vorlane
