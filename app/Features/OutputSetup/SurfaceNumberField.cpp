/*
 * A line edit that shows a number fetched through one callback and hands typed numbers to another,
 * so it keeps no value of its own besides the text. Editing ends in commit(), which parses the
 * text, writes a readable number and then has showStored() fetch and format the value again. Qt's
 * modified flag, set by typing and cleared by setText(), steers this: it decides whether a commit
 * writes and whether a refresh may replace the text.
 */
#include "Features/OutputSetup/SurfaceNumberField.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace vorlane {

SurfaceNumberField::SurfaceNumberField(int minimumDecimals, int maximumDecimals, std::function<double()> read,
    std::function<void(double)> write, QWidget* parent)
    : QLineEdit(parent)
    , m_minimumDecimals(minimumDecimals)
    , m_maximumDecimals(maximumDecimals)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    showStored();
}

QString SurfaceNumberField::format(double value, const QLocale& locale, int minimumDecimals, int maximumDecimals)
{
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', maximumDecimals);
    const QString point = plain.decimalPoint();
    const qsizetype separator = text.indexOf(point);
    if (separator < 0) {
        return text;
    }
    // Cuts zeros from the end but keeps minimumDecimals digits. With limits 1 and 3 in German,
    // 12.5 starts as "12,500" and ends as "12,5"; with a minimum of 0, 12 shrinks to "12," and the
    // next step drops the bare separator too.
    qsizetype keep = text.size();
    while (keep > separator + point.size() + minimumDecimals && text.at(keep - 1) == plain.zeroDigit().at(0)) {
        --keep;
    }
    if (keep == separator + point.size()) {
        keep = separator;
    }
    text.truncate(keep);
    // "-0" after rounding a tiny negative value reads as a sign error.
    if (text == plain.negativeSign() + plain.zeroDigit()) {
        text = plain.zeroDigit();
    }
    return text;
}

std::optional<double> SurfaceNumberField::parse(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    const QString point = locale.decimalPoint();
    std::string ascii;
    qsizetype i = 0;
    // U+2212 is the typographic minus, which some locales use. Both forms become the ASCII sign
    // that from_chars expects, while a plus is skipped because from_chars does not accept one.
    if (i < trimmed.size() && (trimmed.at(i) == u'-' || trimmed.at(i) == QChar(0x2212))) {
        ascii.push_back('-');
        ++i;
    } else if (i < trimmed.size() && trimmed.at(i) == u'+') {
        ++i;
    }
    bool hasDigit = false;
    bool hasPoint = false;
    while (i < trimmed.size()) {
        const QChar c = trimmed.at(i);
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(char(c.unicode()));
            hasDigit = true;
            ++i;
        } else if (!hasPoint && QStringView(trimmed).mid(i).startsWith(point)) {
            ascii.push_back('.');
            hasPoint = true;
            i += point.size();
        } else {
            return std::nullopt;
        }
    }
    if (!hasDigit) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
        std::chars_format::fixed);
    // The end check refuses a partly read text, and the error check a number too large for a
    // double.
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

void SurfaceNumberField::showStored()
{
    if (hasFocus() && isModified()) {
        return;
    }
    const QString text = format(m_read(), locale(), m_minimumDecimals, m_maximumDecimals);
    if (this->text() != text) {
        setText(text);
    }
    setModified(false);
}

void SurfaceNumberField::commit()
{
    // Only typed text writes: the shown text is rounded, and leaving the field
    // untouched must not store the rounded value.
    if (isModified()) {
        if (const std::optional<double> value = parse(text(), locale())) {
            m_write(*value);
        }
    }
    // Also after a write the model may have stored something else (a limit),
    // and unreadable text must not stay as if it were stored.
    setModified(false);
    // The flag has to be cleared first: while the field has focus, showStored() would otherwise
    // keep the typed text.
    showStored();
}

void SurfaceNumberField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // Drops text not yet committed, as its decimal separator belongs to the previous locale.
        setModified(false);
        showStored();
    }
}

void SurfaceNumberField::keyPressEvent(QKeyEvent* event)
{
    // After this commit the flag is clear, so a second Return takes the base class path.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isModified()) {
        commit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vorlane
