#pragma once

#include <QObject>

class QWidget;

namespace vorlane {

// The mouse wheel changes only a control that has the keyboard focus: a panel
// scrolled with the wheel passes over sliders, pop-ups and number fields, and
// none of them may change a cue on the way. Over a control without the focus
// the wheel scrolls the nearest scroll area around it instead (or does
// nothing when there is none). Scroll bars, lists and every other widget take
// the wheel as usual.
//
// Main thread only; watches the whole application once started.
class WheelGuard final : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject* parent = nullptr);

    // Starts watching every wheel event; later calls do nothing.
    void start();

    // The control that a wheel over this widget would change, when the widget
    // is one or lies inside one: a slider, a pop-up, a number or date field.
    static QWidget* valueControl(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_isStarted = false;
};

} // namespace vorlane
