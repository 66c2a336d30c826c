#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace vorlane {

// Keeps the displays from going to sleep while the application runs, as a show
// must stay on screen with nobody touching the machine. Best effort: it asks
// the desktop's screen saver over D-Bus (org.freedesktop.ScreenSaver.Inhibit);
// when that service is missing or refuses, it suspends the X11 screen saver and
// power saving of the application's X display; when neither exists, the displays
// may sleep and nothing else happens. There is no way to end it early: the
// desktop and the X server end it when the process goes.
//
// Main thread only.
class SleepGuard final : public QObject {
    Q_OBJECT
public:
    enum class Method { none, screenSaverInhibit, x11Suspend };

    // The reason the desktop may show for the inhibition.
    static QString reason();

    // On the session bus and the application's X display.
    explicit SleepGuard(QObject* parent = nullptr);
    // On a given bus, with a given X11 step that answers whether it suspended.
    SleepGuard(QDBusConnection bus, std::function<bool()> suspendX11, QObject* parent = nullptr);

    // Starts keeping the displays awake, unless it does already or is still
    // asking the desktop. The D-Bus answer comes later; the X11 step runs at once
    // when there is no bus. Never fails.
    void begin();

    // How the displays are kept awake; none before begin, while asking, or when
    // nothing worked.
    Method method() const { return m_method; }
    bool isAsking() const { return m_isAsking; }

Q_SIGNALS:
    // Once, when begin has found its way (none included).
    void settled(vorlane::SleepGuard::Method method);

private:
    void fallBackToX11();
    void settle(Method method);

    QDBusConnection m_bus;
    std::function<bool()> m_suspendX11;
    Method m_method = Method::none;
    uint m_cookie = 0; // the screen saver's token for the inhibition
    bool m_isAsking = false;
    bool m_hasBegun = false;
};

// Suspends the screen saver and power saving of the application's X display;
// false unless the platform is xcb, its display exists and the server knows the
// screen saver extension.
bool suspendX11ScreenSaver();

} // namespace vorlane
