/*
 * Turns moments into the fixed 20-character UTC text of the remote interface and back. dateText
 * and parseDate do the bare conversion through the std::chrono calendar, counting seconds from
 * 1970. setDate and date wrap them for JSON fields and turn a failure into an error tied to the
 * field. Both directions accept the same years, 1 to 9999, so what one writes the other reads
 * back, less the fraction of a second.
 */
#include "Remote/RemoteAPI.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace vorlane {

namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// 0001-01-01T00:00:00Z and 10000-01-01T00:00:00Z: the four-digit years.
constexpr double firstSecond = -62'135'596'800.0;
// The bound itself is excluded: it is the first second that would need a five-digit year.
constexpr double endSecond = 253'402'300'800.0;

// Exactly `count` decimal digits at `position`; none otherwise.
std::optional<int> digits(QStringView text, qsizetype position, qsizetype count)
{
    // The caller must have checked that the range lies inside the text. Digits of other scripts
    // are refused, and with at most four digits the value cannot overflow.
    int value = 0;
    for (qsizetype i = position; i < position + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QString RemoteAPI::dateText(Instant moment)
{
    // NaN would pass both range comparisons below, as they are false for it, and reach an integer
    // cast that is undefined for it.
    if (!std::isfinite(moment)) {
        throw EncodingError(QString(), QStringLiteral("Unable to encode %1 as a date.").arg(moment));
    }
    // Rounds down before 1970 too: -0.5 becomes -1, written as 1969-12-31T23:59:59Z, where a plain
    // cast would give 0.
    const double whole = std::floor(moment);
    if (whole < firstSecond || whole >= endSecond) {
        throw EncodingError(QString(), QStringLiteral("Unable to encode %1 as a date.").arg(moment));
    }
    const sys_seconds time{seconds{static_cast<std::int64_t>(whole)}};
    // Flooring keeps the rest within 0 to 86399 for negative times: second -1 is day -1 and second
    // 86399.
    const sys_days day = std::chrono::floor<days>(time);
    const std::chrono::year_month_day date{day};
    const auto secondOfDay = static_cast<int>((time - day).count());
    return QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()), unsigned(date.month()),
        unsigned(date.day()), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
}

std::optional<Instant> RemoteAPI::parseDate(QStringView text)
{
    // "YYYY-MM-DDTHH:MM:SSZ"
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text[19] != u'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // Year 0 is a valid chrono year but lies below what dateText writes. A leap second, 60, is
    // refused.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1 || *hour > 23 || *minute > 59
        || *second > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{
        std::chrono::year{*year}, std::chrono::month{unsigned(*month)}, std::chrono::day{unsigned(*day)}};
    // Checks the month and the day against the calendar: 2024-02-29 passes, 2023-02-29 does not.
    // Unchecked, the latter would silently become 1 March.
    if (!date.ok()) {
        return std::nullopt;
    }
    // For 2024-03-04T08:00:00Z the day is 19786, so 19786 * 86400 + 28800 = 1709539200.
    const auto dayStart = sys_days(date).time_since_epoch();
    const std::int64_t total = std::chrono::duration_cast<seconds>(dayStart).count() + *hour * 3600 + *minute * 60
        + *second;
    return static_cast<Instant>(total);
}

void RemoteAPI::setDate(JsonWriter& out, QAnyStringView key, Instant moment)
{
    QString text;
    // dateText knows no field, so its error is thrown again with the key. Nothing is written to
    // `out` in that case.
    try {
        text = dateText(moment);
    } catch (const EncodingError& error) {
        throw EncodingError(key.toString(), error.debugDescription());
    }
    out.set(key, text);
}

Instant RemoteAPI::date(const JsonReader& in)
{
    if (const auto moment = parseDate(in.toString())) {
        return *moment;
    }
    in.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Expected date string to be ISO8601-formatted."));
}

} // namespace vorlane
