/*
 * Converts between UTC seconds and the wall clock of one time zone by integer arithmetic on local
 * seconds, with Qt supplying zone offsets and calendar dates. components() goes from a moment to
 * its fields and instant() goes back. startOfDay() and addingDays() are built on these two, so the
 * handling of clock changes lives in instant() alone. Anything out of range travels up to the
 * caller as an empty optional.
 */
#include "Foundation/Calendar.h"

#include <QDateTime>

#include <cmath>
#include <vector>

namespace vorlane {

namespace {

constexpr qint64 secondsPerDay = 86'400;
constexpr qint64 epochJulianDay = 2'440'588; // 1970-01-01
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC.
constexpr double earliestSupported = -62'135'596'800.0;
constexpr double latestSupported = 253'402'300'799.0;
// More than the days between the years 1 and 9999.
constexpr qint64 largestDayStep = 4'000'000;

bool isSupported(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    // C++ division truncates towards zero, so a quotient of mixed signs with a remainder needs one
    // less: -1 / 86400 is 0, but the second before the epoch belongs to day -1.
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

int normalizedWeekday(int number)
{
    // The inner remainder can be negative; adding 7 brings it back into 0…6. So 0 gives 7 and 8
    // gives 1.
    return static_cast<int>(((number - 1) % 7 + 7) % 7) + 1;
}

} // namespace

// Qt counts Monday = 1 to Sunday = 7; one more gives the numbering used here, with Sunday's 8
// wrapping to 1.
Calendar::Calendar(QTimeZone timeZone, QLocale locale)
    : Calendar(timeZone, locale, normalizedWeekday(static_cast<int>(locale.firstDayOfWeek()) + 1))
{
}

Calendar::Calendar(QTimeZone timeZone, QLocale locale, int firstWeekday)
    : m_timeZone(timeZone.isValid() ? std::move(timeZone) : QTimeZone::utc())
    , m_locale(std::move(locale))
    , m_firstWeekday(normalizedWeekday(firstWeekday))
{
}

Calendar Calendar::current()
{
    return Calendar(QTimeZone::systemTimeZone(), QLocale());
}

int Calendar::weekday(QDate date)
{
    // QDate: Monday = 1 … Sunday = 7.
    return date.dayOfWeek() % 7 + 1;
}

int Calendar::offsetAt(qint64 utcSeconds) const
{
    return m_timeZone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

std::optional<QDate> Calendar::date(Instant moment) const
{
    const auto parts = components(moment);
    if (!parts) {
        return std::nullopt;
    }
    return QDate(parts->year, parts->month, parts->day);
}

std::optional<DateComponents> Calendar::components(Instant moment) const
{
    // Phrased as a negation so that NaN, which fails both comparisons, is refused too. The range
    // also keeps the cast below defined.
    if (!(moment >= earliestSupported && moment <= latestSupported)) {
        return std::nullopt;
    }
    const auto utcSeconds = static_cast<qint64>(std::floor(moment));
    const qint64 local = utcSeconds + offsetAt(utcSeconds);
    const qint64 day = floorDiv(local, secondsPerDay);
    const QDate date = QDate::fromJulianDay(epochJulianDay + day);
    // The zone's offset can carry a moment near either end out of the supported years.
    if (!isSupported(date)) {
        return std::nullopt;
    }
    // Because the day was rounded down, this is 0…86399 before 1970 too: local -1 gives 86399,
    // which is 23:59:59.
    const qint64 secondOfDay = local - day * secondsPerDay;
    DateComponents parts;
    parts.year = date.year();
    parts.month = date.month();
    parts.day = date.day();
    parts.hour = static_cast<int>(secondOfDay / 3600);
    parts.minute = static_cast<int>(secondOfDay / 60 % 60);
    parts.second = static_cast<int>(secondOfDay % 60);
    parts.weekday = weekday(date);
    return parts;
}

std::optional<Instant> Calendar::startOfDay(QDate date) const
{
    return instant(date, 0, 0, 0);
}

std::optional<Instant> Calendar::startOfDay(Instant moment) const
{
    const auto day = date(moment);
    if (!day) {
        return std::nullopt;
    }
    return startOfDay(*day);
}

std::optional<Instant> Calendar::instant(QDate date, int hour, int minute, int second) const
{
    if (!isSupported(date) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    // The wall clock counted as if it were UTC: 1970-01-02 01:00 is 90000 in any zone.
    const qint64 local = (date.toJulianDay() - epochJulianDay) * secondsPerDay + hour * 3600 + minute * 60 + second;

    // Every instant whose wall clock shows `local` lies within a day of it, since
    // offsets stay below 24 hours. Collect the offsets in force in that window.
    struct Transition {
        qint64 at;
        int before;
        int after;
    };
    const qint64 windowStart = local - secondsPerDay;
    const qint64 windowEnd = local + secondsPerDay;
    const int initialOffset = offsetAt(windowStart);
    std::vector<Transition> transitions;
    if (m_timeZone.hasTransitions()) {
        qint64 cursor = windowStart;
        int previous = initialOffset;
        while (true) {
            const auto next = m_timeZone.nextTransition(QDateTime::fromSecsSinceEpoch(cursor, Qt::UTC));
            if (!next.atUtc.isValid()) {
                break;
            }
            const qint64 at = next.atUtc.toSecsSinceEpoch();
            // Requiring progress past the cursor keeps the loop from running forever on a repeated
            // answer.
            if (at > windowEnd || at <= cursor) {
                break;
            }
            transitions.push_back({at, previous, next.offsetFromUtc});
            previous = next.offsetFromUtc;
            cursor = at;
        }
    }
    if (transitions.empty()) {
        return static_cast<Instant>(local - initialOffset);
    }

    // The earliest candidate that really shows `local` wins: for a repeated
    // hour that is the first of its two instants.
    std::optional<qint64> earliest;
    // An offset counts only if it is in force at the instant it leads to. When +2 h changes to +1
    // h at 01:00 UTC, 02:30 gives 00:30 and 01:30 UTC; both hold, and 00:30 wins.
    const auto consider = [&](int offset) {
        const qint64 candidate = local - offset;
        if (offsetAt(candidate) == offset && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    };
    consider(initialOffset);
    for (const Transition& transition : transitions) {
        consider(transition.after);
    }
    if (earliest) {
        return static_cast<Instant>(*earliest);
    }

    // The clock skipped `local`: the first instant after the gap is the change itself.
    for (const Transition& transition : transitions) {
        // When +1 h changes to +2 h at 01:00 UTC, the gap runs from 02:00 to 03:00 local time;
        // 02:30 lies in it and gives 01:00 UTC.
        if (transition.at + transition.before <= local && local < transition.at + transition.after) {
            return static_cast<Instant>(transition.at);
        }
    }
    return std::nullopt;
}

std::optional<Instant> Calendar::addingDays(Instant moment, qint64 days) const
{
    // A longer step would leave the supported years from any start, so refusing it early loses no
    // result.
    if (days < -largestDayStep || days > largestDayStep) {
        return std::nullopt;
    }
    const auto parts = components(moment);
    if (!parts) {
        return std::nullopt;
    }
    const QDate target = QDate(parts->year, parts->month, parts->day).addDays(days);
    const auto start = instant(target, parts->hour, parts->minute, parts->second);
    if (!start) {
        return std::nullopt;
    }
    // components() dropped the fraction of the second, so it is added back here.
    return *start + (moment - std::floor(moment));
}

QStringList Calendar::shortWeekdaySymbols() const
{
    QStringList names;
    for (int number = 1; number <= 7; ++number) {
        const int qtDay = number == 1 ? 7 : number - 1;
        names.append(m_locale.standaloneDayName(qtDay, QLocale::ShortFormat));
    }
    return names;
}

} // namespace vorlane
