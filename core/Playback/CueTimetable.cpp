/*
 * Runs a self-renewing chain of checks that starts cues at their scheduled times. Each check fires
 * what came due since the previous one, records the moment, publishes the next start and schedules
 * its successor. The cues are read from the engine's show at every check, so a newly loaded show
 * is picked up without a restart. start() must set the last-check time before the first check, as
 * the span to search begins there.
 */
#include "Playback/CueTimetable.h"

#include "Foundation/Clamped.h"
#include "Model/CueSchedule.h"
#include "Playback/CueEngine.h"

#include <QPointer>

#include <algorithm>

namespace vorlane {

CueTimetable::CueTimetable(CueEngine& engine, StepScheduler& scheduler, const Clock& clock, Calendar calendar,
    std::function<bool()> isEnabled, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_isEnabled(std::move(isEnabled))
{
}

CueTimetable::~CueTimetable()
{
    m_handle.cancel();
}

void CueTimetable::start()
{
    // Without this a second start would leave the first loop running beside the new one.
    m_handle.cancel();
    m_lastCheck = m_clock.now();
    check();
}

void CueTimetable::stop()
{
    m_handle.cancel();
    m_handle = Cancellation();
    // With no last check, a check fires nothing until start() sets a new beginning.
    m_lastCheck.reset();
}

void CueTimetable::check()
{
    const Instant now = m_clock.now();
    if (m_lastCheck && m_isEnabled && m_isEnabled()) {
        for (const ScheduledStart& start : dueStarts(*m_lastCheck, now)) {
            fire(start);
        }
    }
    // Moves on even when firing is disabled, so the times passed meanwhile lie behind the next
    // span.
    m_lastCheck = now;
    setNextStart(upcoming(now));

    const double wait = m_nextStart ? m_nextStart->date - now : tick;
    // A start 12 seconds away is reached in waits of 5, 5 and about 2 seconds; one 0.01 seconds
    // away waits 0.05, which keeps the loop from spinning.
    const double delay = clampedTo(wait, shortestDelay, tick);
    m_handle = m_scheduler.schedule(delay, [timetable = QPointer<CueTimetable>(this)] {
        if (timetable) {
            timetable->check();
        }
    });
}

std::vector<ScheduledStart> CueTimetable::dueStarts(Instant after, Instant through) const
{
    // Only the last `tolerance` seconds can hold a start that may still fire:
    // after a long sleep or a clock jump this keeps the walk over the calendar
    // short without changing what fires.
    const Instant from = std::max(after, through - tolerance - 1.0);
    std::vector<ScheduledStart> due;
    for (const auto& [cueID, schedule] : scheduledCues()) {
        for (const Instant date : schedule.occurrences(from, through, m_calendar)) {
            // The span reaches one second further back than the tolerance, so this test decides: a
            // start 60.5 seconds old is found but not fired.
            if (through - date <= tolerance) {
                due.push_back(ScheduledStart{cueID, date});
            }
        }
    }
    // Starts are collected cue by cue, so they need sorting by time; the stable sort keeps
    // cue-list order for equal times.
    std::stable_sort(
        due.begin(), due.end(), [](const ScheduledStart& a, const ScheduledStart& b) { return a.date < b.date; });
    return due;
}

void CueTimetable::fire(const ScheduledStart& start)
{
    // The due list was built before the first start of this check fired, so the cue is looked up
    // again in the current show.
    if (!m_engine.show().index(start.cueID)) {
        return;
    }
    if (m_engine.isPaused()) {
        setSkippedCueID(start.cueID);
        return;
    }
    setSkippedCueID(std::nullopt);
    m_engine.start(start.cueID);
}

std::optional<ScheduledStart> CueTimetable::upcoming(Instant after) const
{
    std::optional<ScheduledStart> earliest;
    for (const auto& [cueID, schedule] : scheduledCues()) {
        const std::optional<Instant> next = schedule.nextOccurrence(after, m_calendar);
        // The strict comparison leaves the cue listed first in front when two share a time.
        if (next && (!earliest || *next < earliest->date)) {
            earliest = ScheduledStart{cueID, *next};
        }
    }
    return earliest;
}

std::vector<std::pair<QUuid, CueSchedule>> CueTimetable::scheduledCues() const
{
    std::vector<std::pair<QUuid, CueSchedule>> result;
    for (const ShowCue& cue : m_engine.show().cues) {
        if (cue.schedule) {
            result.emplace_back(cue.id, *cue.schedule);
        }
    }
    return result;
}

void CueTimetable::setNextStart(std::optional<ScheduledStart> start)
{
    if (start == m_nextStart) {
        return;
    }
    m_nextStart = start;
    Q_EMIT nextStartChanged(m_nextStart);
}

void CueTimetable::setSkippedCueID(std::optional<QUuid> cueID)
{
    if (cueID == m_skippedCueID) {
        return;
    }
    m_skippedCueID = cueID;
    Q_EMIT skippedCueIDChanged(m_skippedCueID);
}

} // namespace vorlane
