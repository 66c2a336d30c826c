#pragma once

#include "Remote/AvahiQtPoll.h"

#include <QObject>
#include <QString>

struct AvahiClient;
struct AvahiEntryGroup;

namespace vorlane {

// Announces the remote server on the local network by DNS service discovery
// through the Avahi daemon: type "_vorlane._tcp" in the default domain, the
// HTTP port, and a TXT record of exactly "v" (the interface version) and "ws"
// (the WebSocket port). When the name is taken on the network, Avahi's
// alternative name ("Name #2") is tried. Without a daemon nothing is
// announced; a daemon that starts later still gets the service. Destroying
// the announcer withdraws the service.
//
// Main thread only.
class RemoteAnnouncer final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceType = "_vorlane._tcp";

    enum class State {
        waiting, // no daemon (yet), or it is still registering
        announced, // the daemon has established the service
        unavailable, // no system bus or a failed registration: not announced
    };

    RemoteAnnouncer(QString name, quint16 httpPort, quint16 webSocketPort, QObject* parent = nullptr);
    ~RemoteAnnouncer() override;

    State state() const { return m_state; }
    // The instance name in use, after any collision.
    const QString& name() const { return m_name; }
    // The host name the daemon answers for on the local network
    // ("name.local"); empty while no daemon serves this client.
    const QString& hostName() const { return m_hostName; }

    // The machine's pretty host name, else its host name, else "Vorlane".
    static QString instanceName();
    // The pretty host name in the text of /etc/machine-info; empty without one.
    static QString prettyHostName(const QByteArray& machineInfo);

Q_SIGNALS:
    void stateChanged(vorlane::RemoteAnnouncer::State state);
    void hostNameChanged(const QString& hostName);

private:
    static void onClientState(AvahiClient* client, int state, void* self);
    static void onGroupState(AvahiEntryGroup* group, int state, void* self);
    void connectClient();
    void publish(AvahiClient* client);
    void rename();
    void setState(State state);
    void setHostName(const QString& hostName);

    AvahiQtPoll m_poll;
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    QString m_name;
    QString m_hostName;
    quint16 m_httpPort;
    quint16 m_webSocketPort;
    State m_state = State::waiting;
};

} // namespace vorlane
