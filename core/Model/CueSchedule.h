#pragma once

#include "Foundation/Clamped.h"
#include "Foundation/Clock.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <set>
#include <vector>

namespace vorlane {
class Calendar;
class JsonReader;
class JsonWriter;

// The daily start time of a cue: a minute of the day, optionally limited to
// some weekdays.
struct CueSchedule {
    static constexpr ClosedRange<qint64> minuteRange{0, 1439};

    // Clamps the minute into minuteRange; the weekdays are kept as given.
    explicit CueSchedule(qint64 minuteOfDay, std::set<qint64> weekdays = {});

    // Minutes after local midnight. Assignment clamps; a file may hold any value
    // (see decodeCueSchedule), and a minute outside the day never starts.
    Clamped<minuteRange.lower, minuteRange.upper> minuteOfDay;
    // Weekday numbers 1 = Sunday … 7 = Saturday; empty means every day. Other
    // numbers are kept but never match a day.
    std::set<qint64> weekdays;

    qint64 hour() const { return minuteOfDay / 60; }
    qint64 minute() const { return minuteOfDay % 60; }

    // The start moments t with after < t ≤ through, ascending. A clock time
    // skipped by a clock change starts at the end of the gap; one that occurs
    // twice starts at its first instant.
    std::vector<Instant> occurrences(Instant after, Instant through, const Calendar& calendar) const;
    // The first start after the moment within the next eight calendar days.
    std::optional<Instant> nextOccurrence(Instant after, const Calendar& calendar) const;

    // "08:30", or "08:30 Mo, Mi" with the weekdays in the calendar's week order
    // and its locale's short names.
    QString summary(const Calendar& calendar) const;

    friend bool operator==(const CueSchedule&, const CueSchedule&) = default;
};

void encode(JsonWriter& out, const CueSchedule& schedule);
// Nothing is clamped: a minute of 2000 or a weekday 9 is read and kept.
CueSchedule decodeCueSchedule(const JsonReader& in); // throws DecodingError

} // namespace vorlane
