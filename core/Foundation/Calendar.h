#pragma once

#include "Foundation/Clock.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace vorlane {

// A moment broken into the fields of the civil calendar of one time zone.
struct DateComponents {
    int year = 0;
    int month = 0; // 1…12
    int day = 0; // 1…31
    int hour = 0; // 0…23
    int minute = 0;
    int second = 0; // whole seconds, rounded down
    int weekday = 0; // 1 = Sunday … 7 = Saturday

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// Calendar arithmetic in one time zone: what a moment is on the wall clock, and
// which moment a wall-clock time on a date is.
//
// Clock changes are resolved explicitly (QDateTime alone makes a time inside a
// skipped hour invalid and picks the later of two repeated instants):
// - a clock time that a change skips gives the first instant after the gap (a
//   02:30 on the day the clock jumps from 02:00 to 03:00 gives 03:00);
// - a clock time that occurs twice gives the first of its two instants.
//
// Weekday numbers count from Sunday = 1 to Saturday = 7 (QDate counts from
// Monday = 1). Everything supports the years 1…9999; outside them, and for
// moments that are not finite, the answer is none.
class Calendar {
public:
    // The week starts on the locale's first day of the week. An invalid zone
    // counts as UTC.
    Calendar(QTimeZone timeZone, QLocale locale);
    // firstWeekday 1 = Sunday … 7 = Saturday; other numbers wrap around the week.
    Calendar(QTimeZone timeZone, QLocale locale, int firstWeekday);

    // The user's calendar: the system time zone and the default locale.
    static Calendar current();

    const QTimeZone& timeZone() const { return m_timeZone; }
    const QLocale& locale() const { return m_locale; }
    int firstWeekday() const { return m_firstWeekday; }

    // Sunday = 1 … Saturday = 7.
    static int weekday(QDate date);

    // The calendar date on which the moment falls.
    std::optional<QDate> date(Instant moment) const;
    std::optional<DateComponents> components(Instant moment) const;

    // The first moment of the date: midnight, or the end of a gap that skips it.
    std::optional<Instant> startOfDay(QDate date) const;
    std::optional<Instant> startOfDay(Instant moment) const;

    // The moment of a wall-clock time on a date, with the rules for clock changes
    // above. Hours outside 0…23, minutes or seconds outside 0…59 give none.
    std::optional<Instant> instant(QDate date, int hour, int minute, int second = 0) const;

    // The same wall-clock time a number of calendar days later (or earlier): over
    // a clock change that is not a multiple of 24 hours.
    std::optional<Instant> addingDays(Instant moment, qint64 days) const;

    // Short stand-alone weekday names in the calendar's locale, Sunday first.
    QStringList shortWeekdaySymbols() const;

private:
    int offsetAt(qint64 utcSeconds) const;

    QTimeZone m_timeZone;
    QLocale m_locale;
    int m_firstWeekday;
};

} // namespace vorlane
