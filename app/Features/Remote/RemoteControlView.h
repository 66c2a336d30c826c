#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vorlane {
class RemoteAnnouncer;
class RemotePairing;
class RemoteServer;
class SettingsHub;

// The window "Fernsteuerung": the switch of the remote control (the setting
// "isRemoteEnabled"), the server's status and address, the pairing PIN with
// its renewal while the switch is on, and the paired tablets, each of which
// can be removed. Keeps no state of its own: the switch is the setting, the
// rest is read from the server and the pairing store and follows every change.
//
// Showing the window and every change of the switch start or stop the server;
// a start while it runs changes nothing, one after a failure tries again.
// Removing a tablet drops every WebSocket connection, so all tablets connect
// again and only the removed one is refused.
class RemoteControlView final : public QWidget {
    Q_OBJECT
public:
    struct Context {
        RemoteServer& server;
        RemotePairing& pairing;
        SettingsHub& settings;
        // Where the switch starts the server; tests take free loopback ports.
        quint16 httpPort;
        quint16 webSocketPort;
        bool loopbackOnly = false;
    };

    // Everything in the context must outlive the view.
    explicit RemoteControlView(Context context, QWidget* parent = nullptr);

    // The name under which tablets reach this machine: Avahi's host name
    // (".local") while the daemon serves the announcement, else the host name.
    static QString hostName(const RemoteAnnouncer* announcer);
    // A pairing date in the short form of the current locale.
    static QString dateText(double pairedAt);

    QCheckBox* enabledSwitch() const { return m_switch; }
    QWidget* statusLine() const { return m_statusLine; }
    QLabel* statusText() const { return m_statusText; }
    QWidget* addressRow() const { return m_addressRow; }
    QLabel* addressText() const { return m_address; }
    QWidget* connectedRow() const { return m_connectedRow; }
    QLabel* connectedText() const { return m_connected; }
    QLabel* footer() const { return m_footer; }
    QWidget* pinSection() const { return m_pinSection; }
    QLabel* pinText() const { return m_pin; }
    QToolButton* renewButton() const { return m_renew; }
    QLabel* pairingHint() const { return m_hint; }
    QWidget* devicesSection() const { return m_devicesSection; }
    QLabel* noDevicesText() const { return m_noDevices; }
    // The rows of the paired tablets, in the store's order.
    QList<QWidget*> deviceRows() const;
    // The remove button of a device's row; null when the device has no row.
    QToolButton* removeButton(const QUuid& deviceID) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool isEnabled() const;
    void applySwitch();
    void followAnnouncer();
    void refreshStatus();
    void refreshPIN();
    void refreshDevices();
    void remove(const QUuid& deviceID);
    void fitHeight();

    Context m_context;
    QCheckBox* m_switch;
    QWidget* m_statusLine;
    QLabel* m_statusIcon;
    QLabel* m_statusText;
    QWidget* m_addressRow;
    QLabel* m_address;
    QWidget* m_connectedRow;
    QLabel* m_connected;
    QLabel* m_footer;
    QWidget* m_pinSection;
    QLabel* m_pin;
    QToolButton* m_renew;
    QLabel* m_hint;
    QWidget* m_devicesSection;
    QVBoxLayout* m_deviceList;
    QLabel* m_noDevices;
    QPointer<const RemoteAnnouncer> m_followedAnnouncer;
};

// Opens the remote window in `slot`, or brings the open one to the front.
RemoteControlView* showRemoteControlWindow(QPointer<RemoteControlView>& slot, RemoteControlView::Context context);

} // namespace vorlane
