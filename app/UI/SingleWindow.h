#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace vorlane {

// Shows the window and brings it to the front, restoring it when it was
// minimised: show() alone leaves a minimised window where it is.
inline void bringToFront(QWidget& window)
{
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

// Escape closes the window, as it closes a dialog: for the auxiliary windows
// that only show something (about, help, shortcuts). Like a dialog, the window
// takes the key only when the widget with the focus leaves it unused, so a
// field that uses Escape keeps it; unlike a shortcut it needs no activation
// by the window system first.
class EscapeCloser final : public QObject {
public:
    explicit EscapeCloser(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            m_window.close();
            return true;
        }
        return false;
    }

private:
    QWidget& m_window;
};

template <class Window>
Window* closingOnEscape(Window* window)
{
    new EscapeCloser(*window);
    return window;
}

// Shows the one window of a kind: the window in `slot` comes to the front when
// it is open, else `make()` builds a new one, which is kept in `slot` and
// deletes itself when closed. So a closed window starts afresh next time.
template <class Window, class Make>
Window* showSingleWindow(QPointer<Window>& slot, Make make)
{
    if (!slot) {
        slot = make();
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringToFront(*slot);
    return slot;
}

} // namespace vorlane
