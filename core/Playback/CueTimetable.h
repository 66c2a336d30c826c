#pragma once

#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Playback/StepScheduler.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {
class CueEngine;
struct CueSchedule;

// One timed start of a cue.
struct ScheduledStart {
    QUuid cueID;
    Instant date = 0.0;

    friend bool operator==(const ScheduledStart&, const ScheduledStart&) = default;
};

// Starts the cues of the engine's loaded show at their daily times, as a
// manual start would. Checks at least every `tick` seconds and wakes exactly at
// the next start; fires a start at most `tolerance` seconds late; while the
// engine is paused it skips a start and names its cue in skippedCueID. While
// isEnabled says no, checks go on but nothing fires, and times that passed
// meanwhile never fire later. Main thread only.
class CueTimetable final : public QObject {
    Q_OBJECT
public:
    static constexpr double tick = 5.0;
    static constexpr double tolerance = 60.0;
    static constexpr double shortestDelay = 0.05;

    // The services must outlive the timetable.
    CueTimetable(CueEngine& engine, StepScheduler& scheduler, const Clock& clock, Calendar calendar,
        std::function<bool()> isEnabled, QObject* parent = nullptr);
    ~CueTimetable() override;

    // The next timed start found by the last check.
    std::optional<ScheduledStart> nextStart() const { return m_nextStart; }
    // The cue whose latest timed start was skipped because the show was paused.
    std::optional<QUuid> skippedCueID() const { return m_skippedCueID; }

    // Checks from now on; nothing before this moment fires. Starting again
    // restarts the one loop of checks.
    void start();
    void stop();

Q_SIGNALS:
    void nextStartChanged(std::optional<vorlane::ScheduledStart> nextStart);
    void skippedCueIDChanged(std::optional<QUuid> cueID);

private:
    void check();
    std::vector<ScheduledStart> dueStarts(Instant after, Instant through) const;
    void fire(const ScheduledStart& start);
    std::optional<ScheduledStart> upcoming(Instant after) const;
    std::vector<std::pair<QUuid, CueSchedule>> scheduledCues() const;
    void setNextStart(std::optional<ScheduledStart> start);
    void setSkippedCueID(std::optional<QUuid> cueID);

    CueEngine& m_engine;
    StepScheduler& m_scheduler;
    const Clock& m_clock;
    Calendar m_calendar;
    std::function<bool()> m_isEnabled;

    std::optional<ScheduledStart> m_nextStart;
    std::optional<QUuid> m_skippedCueID;
    std::optional<Instant> m_lastCheck; // end of the span already checked
    Cancellation m_handle; // the pending next check
};

} // namespace vorlane
