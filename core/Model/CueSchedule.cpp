/*
 * Works out when a cue starts from its minute of the day and its weekdays, and formats and stores
 * that schedule. nextOccurrence takes the front of the list that occurrences builds, so both
 * follow the same rules. Decoding bypasses the clamp, which is why occurrences checks the minute
 * again.
 */
#include "Model/CueSchedule.h"

#include "Foundation/Calendar.h"
#include "Foundation/Json.h"

#include <QStringList>


namespace vorlane {

CueSchedule::CueSchedule(qint64 minuteOfDay, std::set<qint64> weekdays)
    : minuteOfDay(clampedTo(minuteOfDay, minuteRange))
    , weekdays(std::move(weekdays))
{
}

std::vector<Instant> CueSchedule::occurrences(Instant after, Instant through, const Calendar& calendar) const
{
    std::vector<Instant> starts;
    if (!(through > after)) {
        return starts;
    }
    // A minute read from a file may lie outside the day; it never starts.
    const bool hasClockTime = minuteOfDay >= minuteRange.lower && minuteOfDay <= minuteRange.upper;
    const int hourOfStart = hasClockTime ? static_cast<int>(hour()) : -1;
    const int minuteOfStart = hasClockTime ? static_cast<int>(minute()) : -1;

    // Begins with the day that contains after, since its start may still lie ahead.
    auto day = calendar.date(after);
    while (day && day->isValid()) {
        const auto dayStart = calendar.startOfDay(*day);
        if (!dayStart || *dayStart > through) {
            break;
        }
        if (weekdays.empty() || weekdays.contains(Calendar::weekday(*day))) {
            const auto start = calendar.instant(*day, hourOfStart, minuteOfStart);
            // The first and last day may lie only partly in the window: with after at 10:00, that
            // day's 08:30 start is dropped here.
            if (start && *start > after && *start <= through) {
                starts.push_back(*start);
            }
        }
        day = day->addDays(1);
    }
    return starts;
}

std::optional<Instant> CueSchedule::nextOccurrence(Instant after, const Calendar& calendar) const
{
    // Seen from exactly Monday 08:30, a Monday 08:30 schedule next starts seven days later,
    // because after itself is excluded; eight days cover that with one to spare.
    const auto horizon = calendar.addingDays(after, 8);
    if (!horizon) {
        return std::nullopt;
    }
    const auto starts = occurrences(after, *horizon, calendar);
    if (starts.empty()) {
        return std::nullopt;
    }
    return starts.front();
}

QString CueSchedule::summary(const Calendar& calendar) const
{
    // A plain qint64 is needed here, as asprintf takes variadic arguments that must match %lld.
    const qint64 minutes = minuteOfDay;
    QString text = QString::asprintf("%02lld:%02lld", minutes / 60, minutes % 60);
    if (weekdays.empty()) {
        return text;
    }
    const QStringList names = calendar.shortWeekdaySymbols();
    QStringList chosen;
    for (int k = 0; k < 7; ++k) {
        // Rotates the week to the calendar's first day: with firstWeekday 2, k = 0 gives 2
        // (Monday) and k = 6 gives 1 (Sunday).
        const int number = (calendar.firstWeekday() - 1 + k) % 7 + 1;
        if (weekdays.contains(number)) {
            chosen.append(names.at(number - 1));
        }
    }
    return text + QLatin1Char(' ') + chosen.join(QStringLiteral(", "));
}

void encode(JsonWriter& out, const CueSchedule& schedule)
{
    out.set("minuteOfDay", schedule.minuteOfDay);
    out.set("weekdays", std::vector<qint64>(schedule.weekdays.begin(), schedule.weekdays.end()));
}

CueSchedule decodeCueSchedule(const JsonReader& in)
{
    CueSchedule schedule(0);
    // Plain assignment would clamp 2000 to 1439; setRaw keeps what was read.
    schedule.minuteOfDay.setRaw(in.integer("minuteOfDay"));
    const auto weekdays = in.array("weekdays", [](const JsonReader& element) { return element.toInt(); });
    schedule.weekdays = std::set<qint64>(weekdays.begin(), weekdays.end());
    return schedule;
}

} // namespace vorlane
