/*
 * Filters the application's wheel events before their widgets get them. eventFilter asks
 * valueControl for the control at or around the receiver; if the focus is not within it, the event
 * is withheld and passed to the nearest scroll area instead.
 */
#include "UI/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace vorlane {

namespace {

// The focus may sit on a child, such as an editor inside the control, and that counts too.
bool hasFocusWithin(const QWidget& control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == &control || control.isAncestorOf(focus));
}

} // namespace

WheelGuard::WheelGuard(QObject* parent) : QObject(parent) {}

void WheelGuard::start()
{
    if (m_isStarted) {
        return;
    }
    m_isStarted = true;
    QCoreApplication::instance()->installEventFilter(this);
}

QWidget* WheelGuard::valueControl(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        // A scroll bar is the scrolling the wheel is for.
        if ((qobject_cast<QAbstractSlider*>(widget) != nullptr && qobject_cast<QScrollBar*>(widget) == nullptr)
            || qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr) {
            return widget;
        }
        // A combo box's open list is a window of its own with the combo box above it, so stopping
        // here lets that list scroll.
        if (widget->isWindow()) {
            break;
        }
    }
    return nullptr;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) {
        return false;
    }
    QWidget* control = valueControl(static_cast<QWidget*>(watched));
    if (control == nullptr || hasFocusWithin(*control)) {
        return false;
    }
    for (QWidget* above = control->parentWidget(); above != nullptr && !above->isWindow();
         above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
            // The area scrolls by its scroll bars, which read only the
            // event's delta and orientation.
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    }
    // The event is swallowed even when no scroll area was found, so the control's value stays as
    // it is.
    return true;
}

} // namespace vorlane
