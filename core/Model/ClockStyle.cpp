/*
 * Computes the line a clock layer shows at a given moment and moves the layer's settings to and
 * from JSON. text() picks a target by mode, from a fixed time of day or from the list of scheduled
 * cues, and the helpers format either the wall clock or the time left. Nothing is remembered
 * between calls: whether a countdown has finished follows from looking for the target slightly in
 * the past. The schedule list is kept apart from the style and handed in by the caller.
 */
#include "Model/ClockStyle.h"

#include "Foundation/Calendar.h"
#include "Foundation/Json.h"
#include "Foundation/Tr.h"

#include <cmath>

namespace vorlane {

SharedSchedule::SharedSchedule(std::vector<ScheduledEntry> entries)
{
    // An empty list leaves the pointer null, the same state as a default-constructed schedule, and
    // allocates nothing.
    if (!entries.empty()) {
        m_entries = std::make_shared<const std::vector<ScheduledEntry>>(std::move(entries));
    }
}

const std::vector<ScheduledEntry>& SharedSchedule::entries() const
{
    // One shared empty list, so that the returned reference stays valid when there is no list to
    // point to.
    static const std::vector<ScheduledEntry> none;
    return m_entries ? *m_entries : none;
}

namespace {

qint64 heldToDay(qint64 minute)
{
    return clampedTo(minute, CueSchedule::minuteRange);
}

// "14:05:09" or "14:05"; a component the calendar cannot give counts as 0.
QString clockTime(Instant moment, bool withSeconds, const Calendar& calendar)
{
    const DateComponents parts = calendar.components(moment).value_or(DateComponents{});
    if (withSeconds) {
        return QString::asprintf("%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    }
    return QString::asprintf("%02d:%02d", parts.hour, parts.minute);
}

// Time left, any started second counting as a whole one: "0:05", "59:59",
// "1:00:00"; without seconds in whole minutes rounded up: "1 min", "1:00 h".
QString durationText(double seconds, bool withSeconds)
{
    // Targets lie at most some days ahead; the cap only keeps the conversion defined.
    const double rounded = seconds > 0.0 ? std::ceil(std::min(seconds, 1e12)) : 0.0;
    const auto n = static_cast<qint64>(rounded);
    if (withSeconds) {
        if (n < 3600) {
            return QString::asprintf("%lld:%02lld", n / 60, n % 60);
        }
        return QString::asprintf("%lld:%02lld:%02lld", n / 3600, n % 3600 / 60, n % 60);
    }
    // Adding 59 makes the integer division round up: 61 s gives 120 and "2 min", 3541 s gives 3600
    // and already "1:00 h", while 0 s gives 59 and "0 min".
    const qint64 k = n + 59;
    if (k < 3600) {
        return QString::asprintf("%lld min", k / 60);
    }
    return QString::asprintf("%lld:%02lld h", k / 3600, k / 60 % 60);
}

// The entry points into the list given to nextStart(), so a result must not outlive that list.
struct NextStart {
    const ScheduledEntry* entry;
    Instant date;
};

// The entry that starts first after the moment; on a tie the earlier in the list.
std::optional<NextStart> nextStart(const std::vector<ScheduledEntry>& entries, Instant after, const Calendar& calendar)
{
    std::optional<NextStart> best;
    for (const ScheduledEntry& entry : entries) {
        const auto start = entry.schedule.nextOccurrence(after, calendar);
        if (start && (!best || *start < best->date)) {
            best = NextStart{&entry, *start};
        }
    }
    return best;
}

} // namespace

ClockStyle::ClockStyle(Mode mode, qint64 targetMinute, bool showsSeconds, Finish finish, QString finishedText,
    QString fallbackText, TextStyle appearance)
    : mode(mode)
    , targetMinute(heldToDay(targetMinute))
    , showsSeconds(showsSeconds)
    , finish(finish)
    , finishedText(std::move(finishedText))
    , fallbackText(std::move(fallbackText))
    , appearance(std::move(appearance))
{
}

std::optional<QString> ClockStyle::text(
    Instant now, const std::vector<ScheduledEntry>& entries, const Calendar& calendar) const
{
    // Shared by both countdown modes. A target at or before now is a finished one, and only then
    // does the finish setting decide; without a target the fallback text is shown.
    const auto countdown = [&](std::optional<Instant> target) -> std::optional<QString> {
        if (!target) {
            return fallbackText;
        }
        double remaining = *target - now;
        if (remaining <= 0.0) {
            switch (finish) {
            case Finish::hide:
                return std::nullopt;
            case Finish::text:
                return finishedText;
            case Finish::hold:
                // Holding goes on to the formatting below with nothing left, which shows "0:00" or
                // "0 min".
                remaining = 0.0;
                break;
            }
        }
        // Only computed times get the text in front; the finished and fallback texts are returned
        // bare.
        return appearance.text + durationText(remaining, showsSeconds);
    };

    switch (mode) {
    case Mode::time:
        return appearance.text + clockTime(now, showsSeconds, calendar);
    case Mode::countdownToTime: {
        // The target stays for twelve hours after it has come, then the next
        // day's counts.
        const CueSchedule daily(heldToDay(targetMinute));
        // With a target of 540 (9:00), at 10:00 the search begins at 22:00 the evening before and
        // finds today's 9:00, which is finished. At 22:00 it begins at 10:00 and finds tomorrow's,
        // 11 hours ahead.
        return countdown(daily.nextOccurrence(now - finishedWindow, calendar));
    }
    case Mode::countdownToNextCue: {
        // Starting the search 60 s back keeps a cue that has just begun: at 14:00:30 it begins at
        // 13:59:30 and still finds the 14:00 cue. A cue due at 14:05 becomes the target once that
        // minute is over.
        const auto next = nextStart(entries, now - finishedHold, calendar);
        if (!next) {
            return fallbackText;
        }
        return countdown(next->date);
    }
    case Mode::nextCue: {
        // No hold here, unlike the countdown: a cue that has begun gives way to the next one at
        // once.
        const auto next = nextStart(entries, now, calendar);
        if (!next) {
            return fallbackText;
        }
        QString line = clockTime(next->date, false, calendar);
        if (!next->entry->name.isEmpty()) {
            line += QLatin1Char(' ') + next->entry->name;
        }
        return appearance.text + line;
    }
    }
    // Reached only by a mode value outside the enumeration, as each case above returns.
    return fallbackText;
}

QString title(ClockStyle::Mode mode)
{
    switch (mode) {
    case ClockStyle::Mode::time:
        return vtr("Uhrzeit");
    case ClockStyle::Mode::countdownToTime:
        return vtr("Countdown bis Uhrzeit");
    case ClockStyle::Mode::countdownToNextCue:
        return vtr("Countdown bis nächster Cue");
    case ClockStyle::Mode::nextCue:
        return vtr("Nächster Programmpunkt");
    }
    return {};
}

void encode(JsonWriter& out, const ClockStyle& style)
{
    out.set("mode", style.mode);
    // Written as stored, even when a later assignment left it outside the day; decodeClockStyle()
    // holds it when it is read.
    out.set("targetMinute", style.targetMinute);
    out.set("showsSeconds", style.showsSeconds);
    out.set("finish", style.finish);
    out.set("finishedText", style.finishedText);
    out.set("fallbackText", style.fallbackText);
    out.set("appearance", style.appearance);
}

ClockStyle decodeClockStyle(const JsonReader& in)
{
    // The constructor's defaults stand in for absent keys, so changing one there also changes how
    // files without that key are read.
    ClockStyle style;
    style.mode = in.enumerationOr("mode", style.mode);
    style.targetMinute = heldToDay(in.integerOr("targetMinute", style.targetMinute));
    style.showsSeconds = in.booleanOr("showsSeconds", style.showsSeconds);
    style.finish = in.enumerationOr("finish", style.finish);
    style.finishedText = in.stringOr("finishedText", style.finishedText);
    style.fallbackText = in.stringOr("fallbackText", style.fallbackText);
    style.appearance = in.objectOr("appearance", decodeTextStyle, style.appearance);
    return style;
}

} // namespace vorlane
