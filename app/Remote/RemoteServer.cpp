#include "Remote/RemoteServer.h"

#include "Foundation/Tr.h"
#include "Remote/HTTPResponse.h"
#include "Remote/RemoteAPI.h"
#include "Remote/RemoteAnnouncer.h"
#include "Remote/RemoteConnection.h"
#include "Remote/RemoteListener.h"
#include "Remote/RemoteWebSocket.h"
#include "Remote/WebSocketFrames.h"
#include "Remote/WebSocketUpgrade.h"

#include <QTcpSocket>

#include <algorithm>

namespace vorlane {

RemoteServer::RemoteServer(const RemoteRouter& router, StateProvider state, QObject* parent)
    : RemoteServer(router, std::move(state), Options{}, parent)
{
}

RemoteServer::RemoteServer(const RemoteRouter& router, StateProvider state, Options options, QObject* parent)
    : QObject(parent), m_router(router), m_state(std::move(state)), m_options(options)
{
    m_pollTimer.setInterval(m_options.pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &RemoteServer::broadcastIfChanged);
    m_pingTimer.setInterval(m_options.pingIntervalMs);
    connect(&m_pingTimer, &QTimer::timeout, this, &RemoteServer::pingOrDropSilent);
}

RemoteServer::~RemoteServer()
{
    // Nothing may call back into a half-destroyed server.
    for (RemoteWebSocket* socket : m_sockets) {
        socket->disconnect(this);
    }
    for (const QPointer<RemoteConnection>& connection : m_unfinished) {
        if (connection) {
            connection->disconnect(this);
        }
    }
}

void RemoteServer::start(quint16 httpPort, quint16 webSocketPort, bool loopbackOnly)
{
    if (!m_status.isOff() && !m_status.failed()) {
        return;
    }
    setStatus({Status::Starting{}});
    m_loopbackOnly = loopbackOnly;

    m_socketListener = std::make_unique<RemoteListener>(m_options.acceptRetryMs);
    if (!m_socketListener->listen(webSocketPort, loopbackOnly)) {
        fail(m_socketListener->errorString());
        return;
    }
    connect(m_socketListener.get(), &RemoteListener::accepted, this,
        [this](QTcpSocket* socket) { accept(socket, true); });

    m_httpListener = std::make_unique<RemoteListener>(m_options.acceptRetryMs);
    if (!m_httpListener->listen(httpPort, loopbackOnly)) {
        fail(m_httpListener->errorString());
        return;
    }
    connect(m_httpListener.get(), &RemoteListener::accepted, this,
        [this](QTcpSocket* socket) { accept(socket, false); });

    const quint16 boundHTTP = m_httpListener->port();
    const quint16 boundWebSocket = m_socketListener->port();
    // Before the status says running, so that whoever follows the status
    // finds the announcer and its host name.
    if (!loopbackOnly) {
        m_announcer = std::make_unique<RemoteAnnouncer>(RemoteAnnouncer::instanceName(), boundHTTP, boundWebSocket);
    }
    setStatus({Status::Running{boundHTTP, boundWebSocket}});
    updatePolling();
}

void RemoteServer::fail(const QString& message)
{
    stop();
    setStatus({Status::Failed{message}});
}

void RemoteServer::stop()
{
    m_pollTimer.stop();
    m_announcer.reset();
    m_httpListener.reset();
    m_socketListener.reset();
    for (const QPointer<RemoteConnection>& connection : std::deque(std::move(m_unfinished))) {
        if (connection) {
            connection->abort();
        }
    }
    m_unfinished.clear();
    disconnectAll();
    m_lastSent.reset();
    setStatus({Status::Off{}});
}

void RemoteServer::disconnectAll()
{
    for (RemoteWebSocket* socket : std::exchange(m_sockets, {})) {
        socket->disconnect(this);
        // The tablet is told that the server goes away; the connection ends
        // when it answers, or without its answer a little later.
        socket->close(WebSocketFrames::goingAway);
    }
    setConnectedCount(0);
    updatePolling();
}

qint64 RemoteServer::queuedBytes() const
{
    qint64 total = 0;
    for (const RemoteWebSocket* socket : m_sockets) {
        total += socket->queuedBytes();
    }
    return total;
}

void RemoteServer::accept(QTcpSocket* socket, bool isUpgrade)
{
    admitUnfinished();

    const auto mode = isUpgrade ? RemoteConnection::Mode::upgrade : RemoteConnection::Mode::http;
    auto* connection
        = new RemoteConnection(socket, mode, RemoteConnection::Timing{m_options.deadlineMs, m_options.lingerMs}, this);
    m_unfinished.emplace_back(connection);
    connect(connection, &RemoteConnection::finished, this, [this, connection] {
        std::erase(m_unfinished, QPointer<RemoteConnection>(connection));
    });
    connect(connection, &RemoteConnection::headerReceived, this, [this, connection](const HTTPRequest& head) {
        // A paired tablet still sending its body is no idle stranger.
        if (m_router.isAuthorized(head)) {
            std::erase(m_unfinished, QPointer<RemoteConnection>(connection));
        }
    });
    if (isUpgrade) {
        connect(connection, &RemoteConnection::upgradeReceived, this,
            [this, connection](const WebSocketUpgrade& upgrade) { judgeUpgrade(connection, upgrade); });
    } else {
        connect(connection, &RemoteConnection::requestReceived, this,
            [this, connection](const HTTPRequest::ParseResult& result) { answer(connection, result); });
    }
}

void RemoteServer::admitUnfinished()
{
    std::erase_if(m_unfinished, [](const QPointer<RemoteConnection>& connection) { return !connection; });
    while (int(m_unfinished.size()) >= std::max(1, m_options.maxUnfinished)) {
        const QPointer<RemoteConnection> oldest = m_unfinished.front();
        // When many connect at once, all are accepted before any request is
        // read: the oldest may well have sent its request by now. Reading it
        // answers or upgrades it, or finds a paired token; then it has left
        // the queue by itself.
        oldest->catchUp();
        std::erase_if(m_unfinished, [](const QPointer<RemoteConnection>& connection) { return !connection; });
        if (oldest && !m_unfinished.empty() && m_unfinished.front() == oldest) {
            m_unfinished.pop_front();
            oldest->abort();
        }
    }
}

void RemoteServer::answer(RemoteConnection* connection, const HTTPRequest::ParseResult& result)
{
    if (const HTTPRequest::ParseResult::Complete* complete = result.complete()) {
        connection->answer(m_router.handle(complete->request));
    } else {
        connection->answer(HTTPResponse::error(400, vtr("Ungültige Anfrage")));
    }
    // A command's effect reaches every tablet at once, not at the next comparison.
    broadcastIfChanged();
}

void RemoteServer::judgeUpgrade(RemoteConnection* connection, const WebSocketUpgrade& upgrade)
{
    if (upgrade.kind != WebSocketUpgrade::Kind::complete) {
        connection->answer(HTTPResponse::error(400, vtr("Ungültige Anfrage")));
        return;
    }
    // Judged as the router judges a request for the event stream; the path
    // the tablet asked for does not matter.
    const HTTPRequest probe{QStringLiteral("GET"), QStringLiteral("/events"), upgrade.headers, {}};
    if (!m_router.isAuthorized(probe)) {
        connection->answer(HTTPResponse::error(401, vtr("Gerät nicht gekoppelt")));
        return;
    }
    switch (upgrade.fault()) {
    case WebSocketUpgrade::Fault::none:
        break;
    case WebSocketUpgrade::Fault::malformed:
        connection->answer(HTTPResponse::error(400, vtr("Ungültige Anfrage")));
        return;
    case WebSocketUpgrade::Fault::wrongVersion: {
        // The client learns which version to ask for instead.
        QByteArray answer = HTTPResponse::error(426, vtr("Nur WebSocket-Version 13 wird unterstützt")).serialized();
        answer.insert(answer.indexOf("\r\n\r\n") + 2, "Sec-WebSocket-Version: 13\r\n");
        connection->answer(answer);
        return;
    }
    }
    QTcpSocket* socket = connection->release();
    if (!socket) {
        return;
    }
    socket->skip(upgrade.headerSize);
    RemoteWebSocket::Limits limits{m_options.maxQueuedBytes, m_options.maxIncomingMessageSize, m_options.lingerMs};
    auto* tablet = new RemoteWebSocket(socket, upgrade.acceptKey(), limits, this);
    connect(tablet, &RemoteWebSocket::ended, this, [this, tablet] { dropWebSocket(tablet); });
    m_sockets.push_back(tablet);
    setConnectedCount(int(m_sockets.size()));

    // The newcomer gets the current state first. When the state changed
    // since the last push, everyone gets it now, the newcomer included.
    const std::optional<RemoteState> before = m_lastSent;
    broadcastIfChanged();
    if (m_lastSent == before && m_lastSent) {
        send(tablet, *m_lastSent);
    }
    updatePolling();
}

void RemoteServer::dropWebSocket(RemoteWebSocket* socket)
{
    std::erase(m_sockets, socket);
    setConnectedCount(int(m_sockets.size()));
    updatePolling();
}

void RemoteServer::pingOrDropSilent()
{
    // Copied: dropping a tablet takes it out of the list.
    for (RemoteWebSocket* socket : std::vector(m_sockets)) {
        if (socket->silentMs() >= m_options.silenceTimeoutMs) {
            // Gone from the network, most likely: nothing would reach it.
            socket->drop(WebSocketFrames::goingAway);
        } else {
            socket->send(WebSocketFrames::ping());
        }
    }
}

void RemoteServer::broadcastIfChanged()
{
    if (m_sockets.empty()) {
        return;
    }
    RemoteState state = m_state();
    if (m_lastSent == state) {
        return;
    }
    m_lastSent = std::move(state);
    // Framed once; every tablet gets the same bytes, shared rather than copied.
    const std::optional<QByteArray> json = RemoteAPI::encoded(*m_lastSent);
    if (!json) {
        return;
    }
    const QByteArray frame = WebSocketFrames::text(*json);
    for (RemoteWebSocket* socket : std::vector(m_sockets)) {
        socket->send(frame);
    }
}

void RemoteServer::send(RemoteWebSocket* socket, const RemoteState& state)
{
    if (const std::optional<QByteArray> json = RemoteAPI::encoded(state)) {
        socket->send(WebSocketFrames::text(*json));
    }
}

void RemoteServer::updatePolling()
{
    // No tablet, no comparison: the state is not even built.
    const bool polls = m_status.running() && !m_sockets.empty();
    if (polls && !m_pollTimer.isActive()) {
        m_pollTimer.start();
        m_pingTimer.start();
    } else if (!polls) {
        m_pollTimer.stop();
        m_pingTimer.stop();
    }
}

void RemoteServer::setStatus(Status status)
{
    if (m_status == status) {
        return;
    }
    m_status = std::move(status);
    Q_EMIT statusChanged(m_status);
}

void RemoteServer::setConnectedCount(int count)
{
    if (m_connectedCount == count) {
        return;
    }
    m_connectedCount = count;
    Q_EMIT connectedCountChanged(count);
}

} // namespace vorlane
