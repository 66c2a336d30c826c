#pragma once

#include "Foundation/Clock.h"
#include "Foundation/RawEnum.h"
#include "Model/CueSchedule.h"
#include "Model/TextStyle.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
class Calendar;
class JsonReader;
class JsonWriter;

// A scheduled cue as a clock layer sees it: its name (the cue's, else its
// medium's, else empty) and its daily start.
struct ScheduledEntry {
    QString name;
    CueSchedule schedule;

    friend bool operator==(const ScheduledEntry&, const ScheduledEntry&) = default;
};

// The scheduled cues a clock layer counts down to, immutable and shared: every
// clock layer of a compiled show refers to the one list, so that a show with a
// clock on every cue stays linear in size. Compares by content.
class SharedSchedule {
public:
    SharedSchedule() = default;
    SharedSchedule(std::vector<ScheduledEntry> entries); // NOLINT(google-explicit-constructor): a list is a schedule

    const std::vector<ScheduledEntry>& entries() const;

    friend bool operator==(const SharedSchedule& a, const SharedSchedule& b)
    {
        return a.m_entries == b.m_entries || a.entries() == b.entries();
    }

private:
    std::shared_ptr<const std::vector<ScheduledEntry>> m_entries; // null: none
};

// What a clock layer shows and how. The text is computed afresh for every moment.
struct ClockStyle {
    enum class Mode { time, countdownToTime, countdownToNextCue, nextCue };
    enum class Finish { hold, hide, text };

    // A scheduled cue that started less than this many seconds ago is still the
    // target of countdownToNextCue (which then shows its finished state).
    static constexpr double finishedHold = 60.0;
    // countdownToTime keeps a target time of day this long after it has come.
    static constexpr double finishedWindow = 43'200.0;

    // targetMinute is held to 0…1439 here and when read from a file only; a
    // later assignment stores any value, and text() holds it to the day again.
    ClockStyle(Mode mode = Mode::countdownToNextCue, qint64 targetMinute = 540, bool showsSeconds = true,
        Finish finish = Finish::hold, QString finishedText = QStringLiteral("Jetzt"),
        QString fallbackText = QStringLiteral("Kein weiterer Programmpunkt"), TextStyle appearance = TextStyle{});

    Mode mode;
    qint64 targetMinute; // minutes after local midnight, for countdownToTime
    bool showsSeconds;
    Finish finish; // what a countdown shows once its target has come
    QString finishedText; // shown by Finish::text
    QString fallbackText; // shown when no scheduled cue lies ahead
    TextStyle appearance; // its text is put in front of every computed time

    // The text at a moment, the wall clock taken from the calendar; none when the
    // layer shows nothing (a finished countdown that hides).
    std::optional<QString> text(
        Instant now, const std::vector<ScheduledEntry>& entries, const Calendar& calendar) const;

    friend bool operator==(const ClockStyle&, const ClockStyle&) = default;
};

// The localized name of a mode, also the title of a clock layer.
QString title(ClockStyle::Mode mode);

inline constexpr RawName<ClockStyle::Mode> clockModeNames[] = {
    {ClockStyle::Mode::time, "time"},
    {ClockStyle::Mode::countdownToTime, "countdownToTime"},
    {ClockStyle::Mode::countdownToNextCue, "countdownToNextCue"},
    {ClockStyle::Mode::nextCue, "nextCue"},
};
constexpr std::span<const RawName<ClockStyle::Mode>> rawNames(ClockStyle::Mode)
{
    return clockModeNames;
}

inline constexpr RawName<ClockStyle::Finish> clockFinishNames[] = {
    {ClockStyle::Finish::hold, "hold"},
    {ClockStyle::Finish::hide, "hide"},
    {ClockStyle::Finish::text, "text"},
};
constexpr std::span<const RawName<ClockStyle::Finish>> rawNames(ClockStyle::Finish)
{
    return clockFinishNames;
}

void encode(JsonWriter& out, const ClockStyle& style);
// Every key may be absent; a target minute that is present is held to the day.
ClockStyle decodeClockStyle(const JsonReader& in); // throws DecodingError

} // namespace vorlane
