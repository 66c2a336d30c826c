#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>

namespace vorlane {

// A number typed in the widget's locale (a decimal comma in German), for the
// measures of the surface editor. It writes only when the operator commits
// (Return or leaving the field) a number it can read; afterwards, and whenever
// it is not being typed in, it shows the stored value that read() gives.
//
// Main thread only.
class SurfaceNumberField final : public QLineEdit {
    Q_OBJECT
public:
    // Shows between minimumDecimals and maximumDecimals fraction digits.
    SurfaceNumberField(int minimumDecimals, int maximumDecimals, std::function<double()> read,
        std::function<void(double)> write, QWidget* parent = nullptr);

    // The text of a value: rounded to maximumDecimals, trailing zeros dropped
    // down to minimumDecimals, no group separators.
    static QString format(double value, const QLocale& locale, int minimumDecimals, int maximumDecimals);
    // Strict: optional white space around, an optional sign, digits with at most
    // one decimal separator of the locale; no group separators, no exponent.
    static std::optional<double> parse(const QString& text, const QLocale& locale);

    // Shows the stored value again unless the operator is typing in the field.
    void showStored();
    // Reads the typed text as the operator's commit does; untouched text writes nothing.
    void commit();

protected:
    void changeEvent(QEvent* event) override;
    // Return on typed text commits it and goes no further: the operator who
    // confirms a number does not mean to close the editor as well.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_minimumDecimals;
    int m_maximumDecimals;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
};

} // namespace vorlane
