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
// again when the edit is committed (Return or leaving the field).
class DurationField final : public QWidget {
    Q_OBJECT
public:
    // `lower` must not exceed `upper`; `width` is the text field's width.
    DurationField(double lower, double upper, std::optional<double> step, int width, QWidget* parent = nullptr);

    double seconds() const { return m_seconds; }
    // Shows a value set elsewhere; emits nothing. Text the operator is typing
    // stays until it is committed.
    void setSeconds(double seconds);

    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    const std::optional<double>& step() const { return m_step; }

    // Steps as the arrows do: `steps` times the step, held to the range. Does
    // nothing without a step.
    void stepBy(int steps);

Q_SIGNALS:
    // The operator wrote a new value, already held to the range. Only real
    // changes are reported.
    void secondsEdited(double seconds);

private:
    void commitText();
    void write(double seconds);
    void showValue();

    double m_lower;
    double m_upper;
    std::optional<double> m_step;
    double m_seconds;
    QLineEdit* m_text;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace vorlane
