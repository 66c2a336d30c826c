#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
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
// that only show something (about, help, shortcuts).
template <class Window>
Window* closingOnEscape(Window* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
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
