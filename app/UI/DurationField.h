#pragma once

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace vorlane {

// A field for a duration in seconds: the value is shown and typed as minutes,
// seconds and hundredths ("1:30.00"; "90", "1,5" and "1:02:03" are read too),
// and every value the operator writes is held to the field's range. With a step
// a pair of arrows beside the field changes the value by that step.
//
// The owner keeps the value: it sets what the field shows with setSeconds (a
// value outside the range is shown as it is) and stores what secondsEdited
// reports. Text that cannot be read changes nothing and is replaced by the value
// again when the edit is committed (Return or leaving the field); Escape throws
// the typed text away and shows the value again.
//
// The field is at least wide enough for the longest value of its range, so a
// time is never cut short on the left (a cut time reads as another time).
class DurationField final : public QWidget {
    Q_OBJECT
public:
    // `lower` must not exceed `upper`; `width` is the text field's least width.
    DurationField(double lower, double upper, std::optional<double> step, int width, QWidget* parent = nullptr);

    double seconds() const { return m_seconds; }
    // Shows a value set elsewhere; emits nothing. Text the operator is typing
    // stays until it is committed.
    void setSeconds(double seconds);

    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    // Another range, for a field that shows another kind of medium; the text
    // field widens for it when needed. The value is kept as it is.
    void setRange(double lower, double upper);
    // The text field's width that shows every value of the range whole.
    static int widthFor(double lower, double upper, int least);
    const std::optional<double>& step() const { return m_step; }

    // Steps as the arrows do: `steps` times the step, held to the range. Does
    // nothing without a step.
    void stepBy(int steps);

Q_SIGNALS:
    // The operator wrote a value, already held to the range: a step that
    // changed it, or typed text that was committed, even when it equals the
    // value shown (with several cues selected that value still goes to all).
    void secondsEdited(double seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitText();
    void write(double seconds, bool isTyped);
    void fitWidth();
    void showValue();

    double m_lower;
    double m_upper;
    std::optional<double> m_step;
    int m_leastWidth;
    double m_seconds;
    QLineEdit* m_text;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace vorlane
