/*
 * A fixed-width window that switches the remote control server on and off and shows its address or
 * state, the pairing PIN and the paired devices. Control runs in a loop: the check box only writes
 * a setting, the setting's change signal starts or stops the server, and signals from the server
 * and the pairing call the refresh methods, which read the current state back into the widgets.
 * Changes that can show or hide content end in fitHeight(), which resizes the window to match.
 * Removing a device also drops the server's connections, so that the removal takes effect at once.
 */
#include "Features/Remote/RemoteControlView.h"

#include "Features/Remote/RemoteSettings.h"
#include "Foundation/Tr.h"
#include "Remote/RemoteAnnouncer.h"
#include "Remote/RemotePairing.h"
#include "Remote/RemoteServer.h"
#include "System/SettingsHub.h"
#include "UI/ErrorAlert.h"
#include "UI/SecondaryLabel.h"
#include "UI/SingleWindow.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

constexpr int remoteWindowWidth = 460;
// Lower bound for the widget and for fitHeight(), so the window does not collapse when the PIN
// section is hidden.
constexpr int remoteWindowMinimumHeight = 420;

void remotePaintText(QWidget& widget, const QColor& color)
{
    // Changes a copy of the widget's own palette, so its other colours stay. Both text roles are
    // set because widgets differ in which one they draw with.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

QLabel* remotePlainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    // QLabel's default is to detect rich text by itself; a device name or error message that
    // contains tags would then be rendered as markup instead of shown as it is.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A header above a rounded box of rows, as forms group their settings; the
// rows go into the returned layout.
QVBoxLayout* remoteSection(QVBoxLayout& page, QWidget*& section, const QString& header)
{
    // Handed back separately from the rows so that the caller can hide the section as a whole,
    // header included.
    section = new QWidget;
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    if (!header.isEmpty()) {
        QLabel* title = remotePlainLabel(header);
        QFont font = Theme::font(Theme::TextStyle::Subheadline);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        remotePaintText(*title, Theme::textSecondary());
        title->setContentsMargins(10, 0, 0, 0);
        stack->addWidget(title);
    }
    auto* box = new QFrame;
    // The style sheet selects by this name. Without the selector, the background and border would
    // also apply to the widgets inside the box.
    box->setObjectName(QStringLiteral("remoteSectionBox"));
    box->setStyleSheet(QStringLiteral("#remoteSectionBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(Theme::surfaceDark().lighter(135).name(), Theme::subtle().name()));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(10);
    stack->addWidget(box);
    page.addWidget(section);
    return rows;
}

// A row of a label at the leading edge and its value at the trailing edge.
QWidget* remoteLabelledRow(const QString& label, QWidget* value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(remotePlainLabel(label), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

QToolButton* remoteIconButton(QStringView symbol, const QString& name, const QString& help, const QColor& color)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(QIcon(QPixmap::fromImage(systemSymbolImage(symbol, 20, color))));
    button->setIconSize(QSize(20, 20));
    // In icon-only style the text is not drawn; the accessible name tells a screen reader what the
    // button does.
    button->setText(name);
    button->setAccessibleName(name);
    button->setToolTip(help);
    return button;
}

} // namespace

// The widgets made in the initializer list have no parent yet; they get one, and with it an owner,
// when the layouts below take them in. The constructor does not touch the server's running state:
// starting or stopping waits for showEvent() or a change of the setting.
RemoteControlView::RemoteControlView(Context context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)),
      m_switch(new QCheckBox(vtr("Fernsteuerung im lokalen Netz"))), m_statusLine(new QWidget),
      m_statusIcon(new QLabel), m_statusText(remotePlainLabel()), m_address(remotePlainLabel()),
      m_connected(remotePlainLabel()),
      m_footer(makeSecondaryLabel(vtr("Aus = kein offener Port. Eine Firewall muss TCP 7520 und 7521 sowie mDNS "
                                        "(UDP 5353) zulassen."),
          Theme::TextStyle::Footnote)),
      m_pin(remotePlainLabel()),
      m_renew(remoteIconButton(u"arrow.clockwise", vtr("Neue PIN"), vtr("Neue PIN erzeugen"), Theme::textOnDark())),
      m_hint(makeSecondaryLabel(vtr("In „Vorlane Remote“ auf dem Tablet diesen Rechner wählen und die PIN eingeben. "
                                      "Nach jeder Kopplung gilt eine neue PIN."),
          Theme::TextStyle::Callout)),
      m_noDevices(remotePlainLabel(vtr("Noch keine")))
{
    setWindowTitle(vtr("Fernsteuerung"));
    // The width is fixed because the texts wrap: fitHeight() can then work out the one height that
    // belongs to it.
    setFixedWidth(remoteWindowWidth);
    setMinimumHeight(remoteWindowMinimumHeight);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(8);

    QWidget* switchSection = nullptr;
    QVBoxLayout* rows = remoteSection(*page, switchSection, {});
    rows->addWidget(m_switch);
    auto* statusLayout = new QHBoxLayout(m_statusLine);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(6);
    statusLayout->addWidget(m_statusIcon, 0, Qt::AlignVCenter);
    statusLayout->addWidget(m_statusText, 1, Qt::AlignVCenter);
    m_statusText->setWordWrap(true);
    rows->addWidget(m_statusLine);
    m_address->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_addressRow = remoteLabelledRow(vtr("Erreichbar unter"), m_address);
    rows->addWidget(m_addressRow);
    m_connectedRow = remoteLabelledRow(vtr("Verbunden"), m_connected);
    rows->addWidget(m_connectedRow);
    m_footer->setContentsMargins(10, 0, 10, 0);
    page->addWidget(m_footer);
    page->addSpacing(12);

    rows = remoteSection(*page, m_pinSection, vtr("Neues Gerät koppeln"));
    auto* pinValue = new QWidget;
    auto* pinLayout = new QHBoxLayout(pinValue);
    pinLayout->setContentsMargins(0, 0, 0, 0);
    pinLayout->setSpacing(12);
    QFont pinFont = Theme::monospacedFont(Theme::TextStyle::Body);
    pinFont.setPixelSize(34);
    pinFont.setBold(true);
    m_pin->setFont(pinFont);
    m_pin->setTextInteractionFlags(Qt::TextSelectableByMouse);
    remotePaintText(*m_pin, Theme::highlight());
    pinLayout->addWidget(m_pin, 0, Qt::AlignVCenter);
    pinLayout->addWidget(m_renew, 0, Qt::AlignVCenter);
    rows->addWidget(remoteLabelledRow(vtr("PIN"), pinValue));
    rows->addWidget(m_hint);
    page->addSpacing(12);

    rows = remoteSection(*page, m_devicesSection, vtr("Gekoppelte Geräte"));
    m_deviceList = new QVBoxLayout;
    m_deviceList->setContentsMargins(0, 0, 0, 0);
    m_deviceList->setSpacing(8);
    rows->addLayout(m_deviceList);
    remotePaintText(*m_noDevices, Theme::textSecondary());
    rows->addWidget(m_noDevices);
    page->addStretch(1);

    // Set before the toggled connection exists, so that showing the stored state does not write it
    // back.
    m_switch->setChecked(isEnabled());
    // Only stores the choice. The handler below does the work, so a change of the setting made
    // elsewhere takes the same path as a click.
    connect(m_switch, &QCheckBox::toggled, this,
        [this](bool isOn) { m_context.settings.setValue(RemoteSettings::enabledKey, isOn); });
    connect(&m_context.settings, &SettingsHub::changed, this, [this](const QString& key) {
        if (key != RemoteSettings::enabledKey) {
            return;
        }
        // Without the blocker, updating the check box would emit toggled and write the setting
        // again from inside its own change signal.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(isEnabled());
        refreshPIN();
        applySwitch();
        // Comes last so that the height already counts the PIN section as refreshPIN() left it.
        fitHeight();
    });
    connect(m_renew, &QToolButton::clicked, this, [this] { m_context.pairing.renewPIN(); });
    connect(&m_context.server, &RemoteServer::statusChanged, this, [this] {
        // The new status may belong to a new announcer, so the host name connection moves over
        // before the address is shown.
        followAnnouncer();
        refreshStatus();
        fitHeight();
    });
    // No fitHeight() here, since a new count changes only the text of a single-line row.
    connect(&m_context.server, &RemoteServer::connectedCountChanged, this, [this] { refreshStatus(); });
    connect(&m_context.pairing, &RemotePairing::pinChanged, this, [this] { refreshPIN(); });
    connect(&m_context.pairing, &RemotePairing::devicesChanged, this, [this] {
        refreshDevices();
        fitHeight();
    });

    // The signals report only later changes, so the present state is read once here.
    followAnnouncer();
    refreshStatus();
    refreshPIN();
    refreshDevices();
}

QString RemoteControlView::hostName(const RemoteAnnouncer* announcer)
{
    // The announcer's name wins, as it can differ from the machine's own; the local host name
    // fills in while there is no announcer or it has no name yet.
    if (announcer && !announcer->hostName().isEmpty()) {
        return announcer->hostName();
    }
    return QHostInfo::localHostName();
}

QString RemoteControlView::dateText(double pairedAt)
{
    // llround() has no defined result for NaN or infinity, so such a time gives an empty text.
    if (!std::isfinite(pairedAt)) {
        return {};
    }
    // pairedAt counts seconds since the Unix epoch, with fractions: 1700000000.5 becomes
    // 1700000000500 milliseconds. The date is then shown in local time.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(pairedAt * 1000.0)));
    return QLocale().toString(moment, QLocale::ShortFormat);
}

QList<QWidget*> RemoteControlView::deviceRows() const
{
    // Reads the layout rather than the child widgets: rows that refreshDevices() has taken out
    // remain children until they are deleted, but must not be found any more.
    QList<QWidget*> rows;
    for (int index = 0; index < m_deviceList->count(); ++index) {
        if (QWidget* row = m_deviceList->itemAt(index)->widget()) {
            rows.append(row);
        }
    }
    return rows;
}

QToolButton* RemoteControlView::removeButton(const QUuid& deviceID) const
{
    for (QWidget* row : deviceRows()) {
        // Relies on the property that refreshDevices() sets on each row, and on the row holding a
        // single tool button. An unknown id gives null.
        if (row->property("deviceID").toUuid() == deviceID) {
            return row->findChild<QToolButton*>();
        }
    }
    return nullptr;
}

void RemoteControlView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opening the window after a failed start tries again; a running or
    // stopped server stays as the switch says.
    if (!event->spontaneous()) {
        // Spontaneous show events come from the window system, for instance when a minimised
        // window is restored, and do not count as opening.
        applySwitch();
    }
}

bool RemoteControlView::isEnabled() const
{
    return RemoteSettings::isEnabled(m_context.settings);
}

void RemoteControlView::applySwitch()
{
    // Runs at every opening and every change of the setting, so start() and stop() can reach a
    // server that is already in the wanted state.
    if (isEnabled()) {
        m_context.server.start(m_context.httpPort, m_context.webSocketPort, m_context.loopbackOnly);
    } else {
        m_context.server.stop();
    }
}

void RemoteControlView::followAnnouncer()
{
    // The server makes a new announcer at every start.
    const RemoteAnnouncer* announcer = m_context.server.announcer();
    // The connection is already in place for this announcer; a second one would run
    // refreshStatus() twice for each new name.
    if (announcer == m_followedAnnouncer) {
        return;
    }
    if (m_followedAnnouncer) {
        // Cuts the old announcer's connections to this view only; other receivers keep theirs.
        disconnect(m_followedAnnouncer, nullptr, this, nullptr);
    }
    m_followedAnnouncer = announcer;
    if (announcer) {
        connect(announcer, &RemoteAnnouncer::hostNameChanged, this, [this] { refreshStatus(); });
    }
}

void RemoteControlView::refreshStatus()
{
    const RemoteServer::Status& status = m_context.server.status();
    const RemoteServer::Status::Running* running = status.running();
    // Either the status line or the two value rows are visible, never both: a running server needs
    // no state text, and without one there is no address to give.
    m_statusLine->setVisible(!running);
    m_addressRow->setVisible(running != nullptr);
    m_connectedRow->setVisible(running != nullptr);
    if (running) {
        m_address->setText(QStringLiteral("%1:%2").arg(hostName(m_context.server.announcer())).arg(running->httpPort));
        m_connected->setText(vtr("%1 Gerät(e)").arg(m_context.server.connectedCount()));
        return;
    }
    // Symbol and colour start out as those of the starting state; the failed and off branches
    // replace them.
    QStringView symbol = u"antenna.radiowaves.left.and.right";
    QColor color = Theme::textOnDark();
    if (const RemoteServer::Status::Failed* failed = status.failed()) {
        symbol = u"exclamationmark.triangle.fill";
        color = Theme::critical();
        m_statusText->setText(vtr("Fehler: %1").arg(failed->message));
    } else if (status.isStarting()) {
        m_statusText->setText(vtr("Startet …"));
    } else {
        symbol = u"antenna.radiowaves.left.and.right.slash";
        color = Theme::textSecondary();
        m_statusText->setText(vtr("Aus"));
    }
    remotePaintText(*m_statusText, color);
    // The icon takes the height of the text's font, so it matches a line of the message.
    const int size = QFontMetrics(m_statusText->font()).height();
    m_statusIcon->setPixmap(QPixmap::fromImage(systemSymbolImage(symbol, size, color)));
}

void RemoteControlView::refreshPIN()
{
    // Follows the setting and not the server's status, so the PIN stays visible while the server
    // is starting or after it has failed.
    m_pinSection->setVisible(isEnabled());
    m_pin->setText(m_context.pairing.pin());
}

void RemoteControlView::refreshDevices()
{
    // A row's own remove button may be what brought us here: rows go later.
    while (QLayoutItem* item = m_deviceList->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // deleteLater() waits for the event loop, and until then the row would still be
            // painted over the new ones.
            row->hide();
            row->deleteLater();
        }
        // takeAt() passes the layout item to the caller. Deleting it does not delete the row
        // widget, which is why the row is dealt with separately above.
        delete item;
    }
    const std::vector<PairedDevice>& devices = m_context.pairing.devices();
    m_noDevices->setVisible(devices.empty());
    for (const PairedDevice& device : devices) {
        auto* row = new QWidget;
        // Lets removeButton() find the row by its device.
        row->setProperty("deviceID", device.id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        QLabel* name = remotePlainLabel(device.name);
        name->setObjectName(QStringLiteral("deviceName"));
        texts->addWidget(name);
        QLabel* date = makeSecondaryLabel(dateText(device.pairedAt), Theme::TextStyle::Caption);
        date->setObjectName(QStringLiteral("pairedAt"));
        texts->addWidget(date);
        layout->addLayout(texts, 1);
        QToolButton* remove = remoteIconButton(
            u"trash", vtr("Entfernen"), vtr("Gerät entfernen – es muss sich neu koppeln"), Theme::critical());
        // A copy, because the click comes long after this loop, when the list that device refers
        // into may have changed.
        const QUuid id = device.id;
        // The local button is also called remove and hides the method, hence the explicit this.
        connect(remove, &QToolButton::clicked, this, [this, id] { this->remove(id); });
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        m_deviceList->addWidget(row);
        // Now, not on the layout's next turn: the window's height counts it.
        row->setVisible(true);
    }
}

void RemoteControlView::remove(const QUuid& deviceID)
{
    // The name is looked up before the removal, since the entry is gone from the list by the time
    // the alert needs it.
    QString name;
    for (const PairedDevice& device : m_context.pairing.devices()) {
        if (device.id == deviceID) {
            name = device.name;
        }
    }
    // False means that the shortened list could not be saved. The connections are dropped in
    // either case; only the alert depends on the result.
    const bool isSaved = m_context.pairing.remove(deviceID);
    // Every tablet connects again, and the removed one is refused; before the
    // alert, so that it loses access while the alert waits.
    m_context.server.disconnectAll();
    if (!isSaved) {
        showErrorAlert(this, vtr("Die Liste der gekoppelten Geräte konnte nicht gespeichert werden."),
            vtr("„%1“ hat keinen Zugriff mehr, wäre nach einem Neustart von Vorlane aber wieder gekoppelt.")
                .arg(name));
    }
}

void RemoteControlView::fitHeight()
{
    // The window follows its content: the PIN section and the device rows
    // come and go.
    if (!isWindow() || !isVisible()) {
        // Inside another widget, the size is up to the parent's layout, and a hidden window is
        // left as it is.
        return;
    }
    // The wrapped texts make the height depend on the fixed width, which a
    // plain size hint does not take into account.
    layout()->activate();
    // Asks for the height with the texts wrapped at the current width. The activation just before
    // makes the layout count rows that were shown, hidden or added a moment ago.
    const int content = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // Grows and shrinks with the content down to the minimum: content of 380 pixels gives 420,
    // content of 510 gives 510.
    resize(width(), std::max(remoteWindowMinimumHeight, content));
}

RemoteControlView* showRemoteControlWindow(QPointer<RemoteControlView>& slot, RemoteControlView::Context context)
{
    // The lambda holds context by reference and moves out of it, so it must run at most once and
    // before this function returns. The slot is a QPointer and becomes null by itself when the
    // window is deleted.
    return showSingleWindow(slot, [&context] { return new RemoteControlView(std::move(context)); });
}

} // namespace vorlane
