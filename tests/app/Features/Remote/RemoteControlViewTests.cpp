/*
 * Clicks through the remote-control window and the status badge, then compares what they show with
 * the state of the server and the pairing behind them. Pairing a tablet answers at once, while its
 * socket connects in the event loop, so a test waits for the connection count before reading
 * labels that depend on it. Starting and stopping finish within the call that causes them and are
 * checked without a wait. States that pass by during such a call are caught by a listener
 * connected after the widget under test.
 */
#include "Features/Remote/RemoteControlView.h"

#include "Features/Remote/RemoteSettings.h"
#include "Features/Remote/RemoteStatusBadge.h"
#include "Features/Transport/TransportBar.h"
#include "UI/Theme.h"
#include "app/AlertAnswers.h"
#include "app/Features/Remote/RemoteFixture.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHostInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

// Holds no state of its own and builds views over the fixture's server, pairing and settings. A
// view sits in a unique_ptr local to the test body, so it is gone before those members are
// destroyed.
class RemoteControlViewTest : public test::RemoteFixture {
protected:
    // An httpPort of 0 lets the system choose a free port; a test passes a real number when it
    // needs a clash. The view is shown first because isVisible() on a child is false as long as
    // its window is hidden.
    std::unique_ptr<RemoteControlView> makeView(quint16 httpPort = 0)
    {
        auto view = std::make_unique<RemoteControlView>(
            RemoteControlView::Context{server, pairing, settings, httpPort, 0, true});
        view->show();
        return view;
    }

    static QColor textColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    static QString nameOf(const QWidget* row)
    {
        // findChild looks the label up by object name and returns null when there is none, so a
        // row has to hold a label called deviceName.
        return row->findChild<QLabel*>(QStringLiteral("deviceName"))->text();
    }
};

TEST_F(RemoteControlViewTest, SwitchedOffShowsOffFooterAndDevicesButNoPIN)
{
    auto view = makeView();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Fernsteuerung"));
    EXPECT_EQ(view->width(), 460);
    EXPECT_GE(view->height(), 420);
    EXPECT_FALSE(view->enabledSwitch()->isChecked());
    EXPECT_EQ(view->enabledSwitch()->text(), QStringLiteral("Fernsteuerung im lokalen Netz"));
    EXPECT_TRUE(server.status().isOff());
    EXPECT_TRUE(view->statusLine()->isVisible());
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Aus"));
    EXPECT_EQ(textColor(view->statusText()), Theme::textSecondary());
    EXPECT_FALSE(view->addressRow()->isVisible());
    EXPECT_FALSE(view->connectedRow()->isVisible());
    EXPECT_EQ(view->footer()->text(),
        QStringLiteral("Aus = kein offener Port. Eine Firewall muss TCP 7520 und 7521 sowie mDNS (UDP 5353) zulassen."));
    EXPECT_FALSE(view->pinSection()->isVisible());
    EXPECT_TRUE(view->devicesSection()->isVisible());
    EXPECT_TRUE(view->noDevicesText()->isVisible());
}

TEST_F(RemoteControlViewTest, SwitchingOnShowsThePINAtOnceWhileTheServerStartsThenItsAddress)
{
    auto view = makeView();
    struct Seen {
        QString status;
        bool showsPIN = false;
    };
    // Filled during the signals, because the start runs to its end inside click(): once click()
    // returns, the text of the starting state has already been replaced.
    std::vector<Seen> seen;
    // After the view's own handler, which was connected first.
    QObject::connect(&server, &RemoteServer::statusChanged, view.get(), [&] {
        seen.push_back({view->statusText()->text(), view->pinSection()->isVisible()});
    });

    view->enabledSwitch()->click();

    EXPECT_TRUE(RemoteSettings::isEnabled(store));
    // One entry for starting and one for running. The PIN shows in the first already, before the
    // port is known.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].status, QStringLiteral("Startet …"));
    EXPECT_TRUE(seen[0].showsPIN);
    const RemoteServer::Status::Running* running = server.status().running();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(view->statusLine()->isVisible());
    EXPECT_TRUE(view->addressRow()->isVisible());
    EXPECT_EQ(view->addressText()->text(), QStringLiteral("%1:%2").arg(QHostInfo::localHostName()).arg(running->httpPort));
    EXPECT_TRUE(view->addressText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(view->connectedText()->text(), QStringLiteral("0 Gerät(e)"));
    EXPECT_TRUE(view->pinSection()->isVisible());
    EXPECT_EQ(view->pinText()->text(), pairing.pin());
    EXPECT_EQ(textColor(view->pinText()), Theme::highlight());
    EXPECT_EQ(view->pairingHint()->text(),
        QStringLiteral("In „Vorlane Remote“ auf dem Tablet diesen Rechner wählen und die PIN eingeben. Nach jeder "
                       "Kopplung gilt eine neue PIN."));

    // Counted as tablets connect; switched off, everything closes.
    const PairingSuccess tablet = pairTablet(QStringLiteral("Tablet"));
    // Opening the socket just begins the connection. waitForConnections runs the event loop until
    // the server has counted the tablet, or gives up after ten seconds.
    connectTablet(tablet.token);
    ASSERT_TRUE(waitForConnections(1));
    EXPECT_EQ(view->connectedText()->text(), QStringLiteral("1 Gerät(e)"));
    // This click switches off. The count is read straight after it without running the event loop,
    // so stopping has to drop the tablets before it returns.
    view->enabledSwitch()->click();
    EXPECT_TRUE(server.status().isOff());
    EXPECT_EQ(server.connectedCount(), 0);
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Aus"));
    EXPECT_FALSE(view->pinSection()->isVisible());
}

TEST_F(RemoteControlViewTest, TheStoredSwitchStartsTheServerWhenTheWindowOpensAndFollowsOtherWriters)
{
    settings.setValue(RemoteSettings::enabledKey, true);
    auto view = makeView();
    EXPECT_TRUE(view->enabledSwitch()->isChecked());
    ASSERT_NE(server.status().running(), nullptr);
    const RemoteServer::Status runningStatus = server.status();

    // Opening it again while the server runs changes nothing.
    view.reset();
    // The spy is made after the first view is gone and before the second opens, so it counts just
    // what reopening causes. The equal status alone wouldn't show a stop followed by a start on
    // the same ports.
    QSignalSpy statuses(&server, &RemoteServer::statusChanged);
    view = makeView();
    EXPECT_EQ(server.status(), runningStatus);
    EXPECT_EQ(statuses.count(), 0);

    // Closing the window leaves the server running.
    view->close();
    EXPECT_EQ(server.status(), runningStatus);

    // The new view is built before the assignment destroys the old, closed one, so for a moment
    // two views follow the same server.
    view = makeView();
    // Goes through the settings hub instead of the switch, as another writer would. The view has
    // to untick its switch and stop the server within setValue.
    settings.setValue(RemoteSettings::enabledKey, false);
    EXPECT_FALSE(view->enabledSwitch()->isChecked());
    EXPECT_TRUE(server.status().isOff());
}

TEST_F(RemoteControlViewTest, ATakenPortShowsTheFailureKeepsTheSwitchOnAndSwitchingAgainRetries)
{
    QTcpServer blocker;
    // listen() without a port takes a free one and holds it. Asking the view for that number makes
    // the start fail without relying on a fixed port being in use.
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost));
    const quint16 taken = blocker.serverPort();
    auto view = makeView(taken);
    view->enabledSwitch()->click();

    const RemoteServer::Status::Failed* failed = server.status().failed();
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->message.isEmpty());
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Fehler: ") + failed->message);
    EXPECT_EQ(textColor(view->statusText()), Theme::critical());
    EXPECT_TRUE(view->enabledSwitch()->isChecked());
    EXPECT_TRUE(view->pinSection()->isVisible());
    EXPECT_FALSE(view->addressRow()->isVisible());

    blocker.close();
    // The switch stayed on after the failure, so this click turns it off and the next one starts
    // the server again. The port must be free by then, hence the close() before.
    view->enabledSwitch()->click();
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Aus"));
    view->enabledSwitch()->click();
    const RemoteServer::Status::Running* running = server.status().running();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->httpPort, taken);
    EXPECT_TRUE(view->addressRow()->isVisible());
}

TEST_F(RemoteControlViewTest, NewPINChangesOnlyThePIN)
{
    settings.setValue(RemoteSettings::enabledKey, true);
    const PairingSuccess tablet = pairTablet(QStringLiteral("Tablet"));
    auto view = makeView();
    // Read after pairTablet, because a pairing brings a new PIN as well and would otherwise
    // account for the difference.
    const QString before = view->pinText()->text();
    const QString address = view->addressText()->text();
    const RemoteServer::Status status = server.status();
    EXPECT_EQ(view->renewButton()->toolTip(), QStringLiteral("Neue PIN erzeugen"));
    EXPECT_EQ(view->renewButton()->accessibleName(), QStringLiteral("Neue PIN"));

    view->renewButton()->click();

    EXPECT_NE(view->pinText()->text(), before);
    EXPECT_EQ(view->pinText()->text(), pairing.pin());
    EXPECT_EQ(view->addressText()->text(), address);
    EXPECT_EQ(server.status(), status);
    ASSERT_EQ(view->deviceRows().size(), 1);
    EXPECT_TRUE(pairing.device(tablet.token).has_value());
}

TEST_F(RemoteControlViewTest, DevicesAreListedInOrderAndNoneShowsAgainAfterRemovingTheLast)
{
    auto view = makeView();
    EXPECT_EQ(view->noDevicesText()->text(), QStringLiteral("Noch keine"));
    EXPECT_EQ(textColor(view->noDevicesText()), Theme::textSecondary());

    const PairingSuccess first = pairTablet(QStringLiteral("Bühne links"));
    // The date text goes down to minutes, so a step of 60 seconds is enough to tell the two
    // pairings apart.
    clock.advance(60.0);
    const PairingSuccess second = pairTablet(QStringLiteral("Bühne rechts"));
    const QList<QWidget*> rows = view->deviceRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(nameOf(rows[0]), QStringLiteral("Bühne links"));
    EXPECT_EQ(nameOf(rows[1]), QStringLiteral("Bühne rechts"));
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("pairedAt"))->text(),
        RemoteControlView::dateText(second.device.pairedAt));
    EXPECT_FALSE(view->noDevicesText()->isVisible());
    QToolButton* remove = view->removeButton(first.device.id);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Gerät entfernen – es muss sich neu koppeln"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Entfernen"));

    remove->click();
    ASSERT_EQ(view->deviceRows().size(), 1);
    EXPECT_EQ(nameOf(view->deviceRows()[0]), QStringLiteral("Bühne rechts"));
    EXPECT_FALSE(view->noDevicesText()->isVisible());

    view->removeButton(second.device.id)->click();
    EXPECT_TRUE(view->deviceRows().isEmpty());
    EXPECT_TRUE(view->noDevicesText()->isVisible());
    EXPECT_TRUE(pairing.devices().empty());
    // Stored as well: a new start knows no device.
    RemotePairing reloaded(storage, clock, random);
    EXPECT_TRUE(reloaded.devices().empty());
}

TEST_F(RemoteControlViewTest, RemovingOneDeviceDropsEveryTabletAndOnlyTheRemovedOneIsRefused)
{
    settings.setValue(RemoteSettings::enabledKey, true);
    auto view = makeView();
    // A child widget on the stack: it is declared after the view so that it is destroyed first. In
    // the other order the view would try to delete it as its child.
    RemoteStatusBadge badge(server, {}, view.get());
    const PairingSuccess kept = pairTablet(QStringLiteral("Kasse"));
    const PairingSuccess removed = pairTablet(QStringLiteral("Bühne"));
    connectTablet(kept.token);
    connectTablet(removed.token);
    ASSERT_TRUE(waitForConnections(2));
    EXPECT_EQ(badge.text(), QStringLiteral("2"));
    EXPECT_EQ(badge.color(), Theme::live());

    view->removeButton(removed.device.id)->click();

    EXPECT_EQ(server.connectedCount(), 0);
    EXPECT_EQ(view->connectedText()->text(), QStringLiteral("0 Gerät(e)"));
    EXPECT_EQ(badge.text(), QStringLiteral("0"));
    EXPECT_EQ(badge.color(), Theme::textSecondary());
    EXPECT_EQ(badge.palette().color(QPalette::ButtonText), Theme::textSecondary());
    EXPECT_FALSE(pairing.device(removed.token).has_value());

    QWebSocket& refused = connectTablet(removed.token);
    connectTablet(kept.token);
    ASSERT_TRUE(waitForConnections(1));
    // The count of 1 could be reached before the removed tablet's attempt is decided. Waiting
    // until its socket is unconnected makes the count that follows final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.state() == QAbstractSocket::UnconnectedState; }, 10'000));
    EXPECT_EQ(server.connectedCount(), 1);
    EXPECT_EQ(badge.color(), Theme::live());
}

TEST_F(RemoteControlViewTest, ARemovalThatCannotBeStoredEndsAccessAtOnceAndWarns)
{
    settings.setValue(RemoteSettings::enabledKey, true);
    auto view = makeView();
    const PairingSuccess tablet = pairTablet(QStringLiteral("Bühne"));
    connectTablet(tablet.token);
    ASSERT_TRUE(waitForConnections(1));
    storage.failsSaves = true;
    // Both start at values the checks below reject, -1 and true, so the test fails if the probe
    // takes no sample during the alert.
    int connectionsDuringAlert = -1;
    bool acceptedDuringAlert = true;
    test::AlertAnswers answers({QStringLiteral("OK")});
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        // The alert is modal and holds click() in an event loop of its own, where this timer still
        // fires. The first tick that finds a modal window takes the sample; later ticks see a
        // count of 0 or more and leave it alone.
        if (QApplication::activeModalWidget() && connectionsDuringAlert < 0) {
            connectionsDuringAlert = server.connectedCount();
            acceptedDuringAlert = pairing.device(tablet.token).has_value();
        }
    });
    probe.start(1);

    view->removeButton(tablet.device.id)->click();

    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, QStringLiteral("Die Liste der gekoppelten Geräte konnte nicht gespeichert werden."));
    EXPECT_EQ(answers.seen()[0].informativeText,
        QStringLiteral("„Bühne“ hat keinen Zugriff mehr, wäre nach einem Neustart von Vorlane aber wieder gekoppelt."));
    EXPECT_EQ(connectionsDuringAlert, 0);
    EXPECT_FALSE(acceptedDuringAlert);
    EXPECT_FALSE(pairing.device(tablet.token).has_value());
    EXPECT_TRUE(view->deviceRows().isEmpty());
}

TEST_F(RemoteControlViewTest, TheWindowGrowsWithItsDevicesAndShrinksBackToItsMinimum)
{
    settings.setValue(RemoteSettings::enabledKey, true);
    auto view = makeView();
    EXPECT_EQ(view->height(), 420);
    std::vector<QUuid> ids;
    // Eight rows are enough to push the window past its minimum height of 420. The height is read
    // without running the event loop, so the view has to resize as part of the pairing.
    for (int index = 0; index < 8; ++index) {
        ids.push_back(pairTablet(QStringLiteral("Tablet %1").arg(index)).device.id);
    }
    QWidget* last = view->deviceRows().constLast();
    EXPECT_GT(view->height(), 420);
    // Maps the lower edge of the last row into the window's coordinates: growing isn't enough,
    // that row has to fit as well.
    EXPECT_LE(last->mapTo(view.get(), QPoint(0, last->height())).y(), view->height());
    for (const QUuid& id : ids) {
        view->removeButton(id)->click();
    }
    EXPECT_EQ(view->height(), 420);
}

TEST_F(RemoteControlViewTest, DeviceNamesAndFailureTextsAreNeverMarkup)
{
    auto view = makeView();
    pairTablet(QStringLiteral("<b>Tablet</b>"));
    auto* name = view->deviceRows().at(0)->findChild<QLabel*>(QStringLiteral("deviceName"));
    EXPECT_EQ(name->text(), QStringLiteral("<b>Tablet</b>"));
    // A QLabel left at its automatic format would draw this name in bold. text() returns the same
    // string either way, so the format is what has to be checked.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->statusText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->addressText()->textFormat(), Qt::PlainText);
}

TEST_F(RemoteControlViewTest, DatesAreInTheShortFormOfTheLocale)
{
    // A default-constructed QLocale is the current default. It is put back right after the call,
    // so later tests don't run with the German one.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 2026-12-17 14:05 in the machine's zone.
    const QDateTime moment(QDate(2026, 12, 17), QTime(14, 5));
    // The moment is built in local time and passed as seconds since the epoch, so 14:05 comes back
    // in whatever zone the test runs.
    const QString text = RemoteControlView::dateText(double(moment.toSecsSinceEpoch()));
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("17.12.26 14:05"));
    EXPECT_EQ(RemoteControlView::dateText(std::numeric_limits<double>::infinity()), QString());
}

class RemoteStatusBadgeTest : public test::RemoteFixture {};

TEST_F(RemoteStatusBadgeTest, ShownOnlyWhileRunningAndCountsTabletsInTheLiveColour)
{
    QWidget bar;
    int opened = 0;
    auto* badge = new RemoteStatusBadge(server, [&] { ++opened; }, &bar);
    bar.show();
    EXPECT_FALSE(badge->isVisible());

    std::vector<bool> visibleWhileStarting;
    // Slots run in the order they were connected. This one comes after the badge's creation, so
    // what the badge does on the same signal has already happened when its visibility is read.
    QObject::connect(&server, &RemoteServer::statusChanged, &bar, [&] {
        if (server.status().isStarting()) {
            visibleWhileStarting.push_back(badge->isVisible());
        }
    });
    server.start(0, 0, true);
    EXPECT_EQ(visibleWhileStarting, std::vector<bool>{false});
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("0"));
    EXPECT_EQ(badge->color(), Theme::textSecondary());
    EXPECT_EQ(badge->toolTip(), QStringLiteral("Fernsteuerung an – 0 Gerät(e) verbunden"));

    connectTablet(pairTablet(QStringLiteral("Eins")).token);
    ASSERT_TRUE(waitForConnections(1));
    EXPECT_EQ(badge->text(), QStringLiteral("1"));
    EXPECT_EQ(badge->color(), Theme::live());
    connectTablet(pairTablet(QStringLiteral("Zwei")).token);
    ASSERT_TRUE(waitForConnections(2));
    EXPECT_EQ(badge->toolTip(), QStringLiteral("Fernsteuerung an – 2 Gerät(e) verbunden"));

    badge->click();
    EXPECT_EQ(opened, 1);

    server.stop();
    EXPECT_FALSE(badge->isVisible());

    // A failed start shows nothing either.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost));
    server.start(blocker.serverPort(), 0, true);
    ASSERT_NE(server.status().failed(), nullptr);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(RemoteStatusBadgeTest, TheTransportBarCarriesTheBadgeOnlyWithAServer)
{
    // Leaves off the last two fields, the server and the click callback. Without a server the bar
    // creates no badge at all, instead of a hidden one.
    TransportBar without(TransportBar::Context{engine, settings, nullptr, {}, {}});
    EXPECT_EQ(without.remoteBadge(), nullptr);

    int opened = 0;
    TransportBar bar(TransportBar::Context{engine, settings, nullptr, {}, {}, &server, [&] { ++opened; }});
    bar.show();
    ASSERT_NE(bar.remoteBadge(), nullptr);
    EXPECT_FALSE(bar.remoteBadge()->isVisible());
    server.start(0, 0, true);
    EXPECT_TRUE(bar.remoteBadge()->isVisible());
    bar.remoteBadge()->click();
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace vorlane
