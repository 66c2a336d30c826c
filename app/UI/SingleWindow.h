#pragma once

#include <QPointer>
#include <QWidget>

namespace vorlane {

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
    if (slot->isMinimized()) {
        slot->showNormal();
    } else {
        slot->show();
    }
    slot->raise();
    slot->activateWindow();
    return slot;
}

} // namespace vorlane
