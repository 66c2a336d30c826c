#pragma once

#include "Features/Inspector/InspectorContext.h"
#include "Foundation/Calendar.h"

#include <QWidget>

#include <functional>

class QFormLayout;

namespace vorlane {

class Clock;
class CueDurationField;
class CueFollowPicker;
class CuePostWaitField;
class DurationField;
class ScheduleEditor;

// The timing tab of the inspector: wait, duration, follow action, post-wait,
// the daily start time of a single cue and, for every cue but a sound, its
// blends. Every control shows the primary cue's value and sends each change as
// one edit through the context; the tab keeps no copy of the cue.
class InspectorTimingTab final : public QWidget {
    Q_OBJECT
public:
    using CalendarSource = std::function<Calendar()>;

    // The clock must outlive the tab; the calendar is asked on every update.
    InspectorTimingTab(const Clock& clock, CalendarSource calendar, QWidget* parent = nullptr);

    void setContext(const InspectorContext& context);

    DurationField* waitField() const { return m_wait; }
    CueDurationField* durationEditor() const { return m_duration; }
    CueFollowPicker* followEditor() const { return m_follow; }
    CuePostWaitField* postWaitEditor() const { return m_postWait; }
    ScheduleEditor* scheduleEditor() const { return m_schedule; }
    DurationField* blendInField() const { return m_blendIn; }
    DurationField* blendOutField() const { return m_blendOut; }
    // Whether the row of the widget is shown.
    bool isRowShown(QWidget* field) const;

private:
    void sendEdit(const CueEdit& edit) const;

    CalendarSource m_calendar;
    InspectorContext m_context;
    QFormLayout* m_form;
    DurationField* m_wait;
    CueDurationField* m_duration;
    CueFollowPicker* m_follow;
    CuePostWaitField* m_postWait;
    ScheduleEditor* m_schedule;
    DurationField* m_blendIn;
    DurationField* m_blendOut;
};

} // namespace vorlane
