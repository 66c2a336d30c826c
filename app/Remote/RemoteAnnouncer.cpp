/*
 * Keeps one service registered with the Avahi daemon by reacting to two kinds of callbacks. Client
 * states reach onClientState: a running daemon makes publish fill and commit the entry group, and
 * a lost daemon leads to a new client. Group states reach onGroupState, which marks the service as
 * announced or, on a name collision, goes through rename and publish again. These steps share the
 * client, group, name and state, and a callback may arrive before the call that creates its object
 * has returned.
 */
#include "Remote/RemoteAnnouncer.h"

#include "Remote/RemoteAPI.h"

#include <QFile>
#include <QSysInfo>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

namespace vorlane {

namespace {

// DNS-SD instance names are at most 63 bytes of UTF-8.
QByteArray instanceLabel(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    while (bytes.size() > 63) {
        // Cut whole characters only.
        QString shorter = QString::fromUtf8(bytes);
        shorter.chop(1);
        bytes = shorter.toUtf8();
    }
    return bytes;
}

} // namespace

// Connecting can already change the state and host name, and those signals go out before a caller
// can connect to them. Read state() and hostName() after construction.
RemoteAnnouncer::RemoteAnnouncer(QString name, quint16 httpPort, quint16 webSocketPort, QObject* parent)
    : QObject(parent), m_name(QString::fromUtf8(instanceLabel(name))), m_httpPort(httpPort),
      m_webSocketPort(webSocketPort)
{
    connectClient();
}

RemoteAnnouncer::~RemoteAnnouncer()
{
    // Freeing the client frees its entry group, which withdraws the service.
    if (m_client) {
        // m_poll is a member and still exists here, so Avahi can free its watches and timeouts
        // through it.
        avahi_client_free(m_client);
    }
}

void RemoteAnnouncer::connectClient()
{
    int error = 0;
    // Without a daemon the client waits for one to appear on the bus.
    m_client = avahi_client_new(m_poll.poll(), AVAHI_CLIENT_NO_FAIL,
        [](AvahiClient* client, AvahiClientState state, void* self) { onClientState(client, state, self); }, this,
        &error);
    if (!m_client) {
        setState(State::unavailable);
    }
}

void RemoteAnnouncer::onClientState(AvahiClient* client, int state, void* context)
{
    auto* self = static_cast<RemoteAnnouncer*>(context);
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING: {
        const char* hostName = avahi_client_get_host_name_fqdn(client);
        self->setHostName(hostName ? QString::fromUtf8(hostName) : QString());
        self->publish(client);
        break;
    }
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The daemon renames the host; the service is published again once
        // it runs.
        if (self->m_group) {
            // The reset empties the group but keeps it, so the next publish finds it empty and
            // adds the service anew.
            avahi_entry_group_reset(self->m_group);
        }
        self->setState(State::waiting);
        break;
    case AVAHI_CLIENT_FAILURE:
        // The group belongs to the failed client and goes with it. With the pointer cleared,
        // publish creates a new group on the next client.
        self->m_group = nullptr;
        self->setHostName({});
        if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED) {
            // The daemon went away: wait for the next one. The callback may
            // come from inside avahi_client_new, before m_client is set.
            if (self->m_client == client) {
                self->m_client = nullptr;
            }
            avahi_client_free(client);
            // Set before reconnecting, because connectClient may run callbacks or end in
            // unavailable, and that newer state has to stand.
            self->setState(State::waiting);
            self->connectClient();
        } else {
            // After other errors there is no new attempt; the client is kept until the destructor
            // frees it.
            self->setState(State::unavailable);
        }
        break;
    case AVAHI_CLIENT_CONNECTING:
    default:
        self->setState(State::waiting);
        break;
    }
}

void RemoteAnnouncer::publish(AvahiClient* client)
{
    if (!m_group) {
        m_group = avahi_entry_group_new(
            client,
            [](AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) { onGroupState(group, state, self); },
            this);
        if (!m_group) {
            setState(State::unavailable);
            return;
        }
    }
    // A filled group already carries the service, so a repeated running state must not add it
    // twice.
    if (!avahi_entry_group_is_empty(m_group)) {
        return;
    }
    const QByteArray name = m_name.toUtf8();
    const QByteArray version = "v=" + QByteArray::number(RemoteAPI::version);
    const QByteArray webSocket = "ws=" + QByteArray::number(m_webSocketPort);
    // The null domain and host select the daemon's defaults. The strings after the port form the
    // TXT record, and the typed null ends that variadic list.
    int result = avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
        name.constData(), serviceType, nullptr, nullptr, m_httpPort, version.constData(), webSocket.constData(),
        static_cast<const char*>(nullptr));
    // The name is already taken at this point, before any commit. rename publishes again itself,
    // so nothing may follow it here.
    if (result == AVAHI_ERR_COLLISION) {
        rename();
        return;
    }
    if (result >= 0) {
        // A successful commit only starts the registration; the state becomes announced when
        // onGroupState hears that the group is established.
        result = avahi_entry_group_commit(m_group);
    }
    if (result < 0) {
        setState(State::unavailable);
    }
}

void RemoteAnnouncer::onGroupState(AvahiEntryGroup* group, int state, void* context)
{
    auto* self = static_cast<RemoteAnnouncer*>(context);
    // Drops events from a group other than the current one. While m_group is null they pass, as
    // avahi_entry_group_new may report a state before it returns.
    if (self->m_group && self->m_group != group) {
        return;
    }
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        self->setState(State::announced);
        break;
    case AVAHI_ENTRY_GROUP_COLLISION:
        self->rename();
        break;
    case AVAHI_ENTRY_GROUP_FAILURE:
        self->setState(State::unavailable);
        break;
    default:
        break;
    }
}

// Each collision moves on from the name used last, so "Name" becomes "Name #2" and then "Name #3".
// The new name stays in m_name and is used again after a reconnect.
void RemoteAnnouncer::rename()
{
    char* alternative = avahi_alternative_service_name(m_name.toUtf8().constData());
    m_name = QString::fromUtf8(alternative);
    avahi_free(alternative);
    setState(State::waiting);
    if (m_group) {
        // Without the reset, publish would find the group filled and return without adding the new
        // name.
        avahi_entry_group_reset(m_group);
        publish(avahi_entry_group_get_client(m_group));
    }
}

void RemoteAnnouncer::setState(State state)
{
    if (m_state == state) {
        return;
    }
    // Stored before the signal, so a slot that asks state() gets the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void RemoteAnnouncer::setHostName(const QString& hostName)
{
    if (m_hostName == hostName) {
        return;
    }
    m_hostName = hostName;
    Q_EMIT hostNameChanged(hostName);
}

QString RemoteAnnouncer::prettyHostName(const QByteArray& machineInfo)
{
    for (const QByteArray& rawLine : machineInfo.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("PRETTY_HOSTNAME=")) {
            continue;
        }
        // sizeof counts the terminating zero: 17 - 1 = 16 characters are skipped.
        QByteArray value = line.mid(int(sizeof("PRETTY_HOSTNAME=") - 1));
        // The file is written in shell syntax: the value may be quoted, with
        // backslash escapes inside double quotes.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            const bool isDouble = value.front() == '"';
            value = value.mid(1, value.size() - 2);
            if (isDouble) {
                QByteArray unescaped;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    // The backslash is dropped and the next character taken as it is, so \"
                    // becomes ". A backslash at the very end has nothing to escape and stays.
                    if (value[i] == '\\' && i + 1 < value.size()) {
                        ++i;
                    }
                    unescaped.append(value[i]);
                }
                value = unescaped;
            }
        }
        // The first matching line decides, even when its value is empty.
        return QString::fromUtf8(value).trimmed();
    }
    return {};
}

QString RemoteAnnouncer::instanceName()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (file.open(QIODevice::ReadOnly)) {
        // Reads at most 65536 bytes. An empty result falls through to the host name below.
        const QString pretty = prettyHostName(file.read(0x10000));
        if (!pretty.isEmpty()) {
            return pretty;
        }
    }
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Vorlane") : host;
}

} // namespace vorlane
