/*
 * Turns seconds into clock text and typed text back into seconds. The formatters clamp to zero and
 * round to an integer before splitting it into fields, so a carry reaches the minutes and no field
 * shows 60. The parser reads the fields from the right, because the last one is the seconds in
 * every form. A bad field gives an empty optional, which TimeParseStrategy turns into an
 * exception.
 */
#include "Model/TimeFormat.h"

#include "Foundation/Text.h"
#include "Foundation/Tr.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorlane {

namespace {

constexpr qint64 maxWhole = std::numeric_limits<qint64>::max();

// Saturating conversion of an already rounded, non-negative value.
qint64 wholeFrom(double rounded)
{
    // 2^63 is the first double that no longer fits.
    if (!(rounded < 9223372036854775808.0)) {
        // Infinity ends up here, and NaN would too, because the negated comparison holds for it.
        // Casting either to an integer would be undefined.
        return maxWhole;
    }
    return static_cast<qint64>(rounded);
}

double nonNegative(double seconds)
{
    // NaN is not above 0 either.
    return seconds > 0 ? seconds : 0.0;
}

QString minutesAndSeconds(qint64 whole)
{
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Decimal floating-point text with an optional sign, fraction and exponent.
std::optional<double> decimalNumber(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // With only these characters let through, the narrowing to char below loses nothing, and
        // the words "inf" and "nan", which from_chars would read, are refused.
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'.' || u == u'e' || u == u'E' || u == u'+' || u == u'-';
        if (!allowed) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(u));
    }
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars takes no sign of its own here; a second sign is refused.
    if (begin == end || *begin == '+' || *begin == '-') {
        return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large to be finite, or so small that it is zero in all but name.
        return std::nullopt;
    }
    // from_chars stops at the first character it cannot use: "1.2.3" yields 1.2 with ".3" left
    // over, so the end must be reached as well.
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// A non-empty decimal integer with an optional leading sign.
std::optional<qint64> decimalInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Catches a lone sign as well as empty text.
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9') {
            return std::nullopt;
        }
        if (__builtin_mul_overflow(value, qint64(10), &value) || __builtin_add_overflow(value, qint64(u - u'0'), &value)) {
            return std::nullopt;
        }
    }
    // The loop builds the magnitude without overflow, so negating it cannot overflow either.
    return negative ? -value : value;
}

} // namespace

QString TimeFormat::countdown(double seconds)
{
    // Rounding up keeps 0.2 s at "0:01", so "0:00" appears only when nothing remains.
    return minutesAndSeconds(wholeFrom(std::ceil(nonNegative(seconds))));
}

QString TimeFormat::elapsed(double seconds)
{
    return minutesAndSeconds(wholeFrom(std::floor(nonNegative(seconds))));
}

QString TimeFormat::string(double seconds)
{
    // Rounded before splitting: 59.996 s becomes 6000 hundredths and reads "1:00.00", not
    // "0:60.00".
    const qint64 hundredths = wholeFrom(std::round(nonNegative(seconds) * 100.0));
    const qint64 minutes = hundredths / 6000;
    const qint64 rest = hundredths % 6000;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes)
        .arg(rest / 100, 2, 10, QLatin1Char('0'))
        .arg(rest % 100, 2, 10, QLatin1Char('0'));
}

std::optional<double> TimeFormat::seconds(QStringView text)
{
    QString normalised = trimmedBlanks(text).toString();
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    // Empty parts are kept so that ":30" and "1::5" fail as empty fields instead of passing as
    // shorter times. The list is never empty, which last() relies on.
    const QStringList parts = normalised.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() > 3) {
        return std::nullopt;
    }

    const auto secondsPart = decimalNumber(parts.last());
    if (!secondsPart || !std::isfinite(*secondsPart) || *secondsPart < 0) {
        return std::nullopt;
    }
    // A number on its own has no upper limit of 59: "90" is 90 s, while "1:90" fails below.
    if (parts.size() == 1) {
        return *secondsPart;
    }
    if (!(*secondsPart < 60)) {
        return std::nullopt;
    }
    const auto minutes = decimalInteger(parts.at(parts.size() - 2));
    if (!minutes || *minutes < 0) {
        return std::nullopt;
    }
    // Minutes are limited only beside hours: "90:00" is 5400 s, "1:90:00" is refused.
    if (parts.size() == 3 && *minutes > 59) {
        return std::nullopt;
    }
    double result = static_cast<double>(*minutes) * 60.0 + *secondsPart;
    if (parts.size() == 3) {
        const auto hours = decimalInteger(parts.at(0));
        if (!hours || *hours < 0) {
            return std::nullopt;
        }
        // "1:02:03,5" arrives here with 2 · 60 + 3.5 = 123.5 and leaves with 3723.5.
        result += static_cast<double>(*hours) * 3600.0;
    }
    return result;
}

QString TimeFormatError::description() const
{
    return vtr("Die Eingabe ist keine gültige Zeitangabe.");
}

double TimeParseStrategy::parse(QStringView text) const
{
    if (const auto value = TimeFormat::seconds(text)) {
        return *value;
    }
    throw TimeFormatError();
}

} // namespace vorlane
