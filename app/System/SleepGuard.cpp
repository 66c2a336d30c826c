/*
 * Asks the desktop over D-Bus to keep the displays awake and turns to the X11 screen saver when
 * that fails. begin either sends the request or, without a bus, falls back at once; both ways end
 * in settle, which stores the method and reports it. The bus and the X11 step are passed in
 * through the second constructor, which the first one fills with the session bus and
 * suspendX11ScreenSaver.
 */
#include "System/SleepGuard.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#ifdef VORLANE_HAVE_XSS
// X11 defines macros (None, Bool, Status) that clash with Qt: include it last.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace vorlane {

namespace {

// The D-Bus call goes out once at launch; a desktop that has not answered by
// then will not help.
constexpr int inhibitTimeoutMs = 5000;

} // namespace

QString SleepGuard::reason()
{
    return QStringLiteral("Vorlane gibt auf einem Bildschirm aus");
}

SleepGuard::SleepGuard(QObject* parent) : SleepGuard(QDBusConnection::sessionBus(), suspendX11ScreenSaver, parent) {}

SleepGuard::SleepGuard(QDBusConnection bus, std::function<bool()> suspendX11, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_suspendX11(std::move(suspendX11))
{
}

void SleepGuard::begin()
{
    // The flag is not reset, so a later call does nothing even when no method worked.
    if (m_hasBegun) {
        return;
    }
    m_hasBegun = true;
    // On this way settled is emitted inside begin, so a listener must be connected before the
    // call.
    if (!m_bus.isConnected()) {
        fallBackToX11();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason();
    m_isAsking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, inhibitTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        m_isAsking = false;
        const QDBusPendingReply<uint> reply = *finished;
        // A missing service, a refusal and a timeout after 5000 ms all arrive here as an error.
        if (reply.isError() || !reply.isValid()) {
            fallBackToX11();
            return;
        }
        m_cookie = reply.value();
        settle(Method::screenSaverInhibit);
    });
}

void SleepGuard::fallBackToX11()
{
    // An empty function counts as a step that did not suspend.
    settle(m_suspendX11 && m_suspendX11() ? Method::x11Suspend : Method::none);
}

void SleepGuard::settle(Method method)
{
    // Stored before the signal, so that a slot calling method() sees the new value.
    m_method = method;
    Q_EMIT settled(method);
}

bool suspendX11ScreenSaver()
{
#ifdef VORLANE_HAVE_XSS
    if (QGuiApplication::platformName() != u"xcb") {
        return false;
    }
    // Qt's own connection is used because the server ends a suspension when the connection that
    // asked for it closes.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) {
        return false;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Suspending came with version 1.1 of the extension.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) || !XScreenSaverQueryVersion(display, &major, &minor)
        || major < 1 || (major == 1 && minor < 1)) {
        return false;
    }
    XScreenSaverSuspend(display, True);
    // Xlib buffers requests; without the flush this one could wait until something else is sent.
    XFlush(display);
    return true;
#else
    return false;
#endif
}

} // namespace vorlane
