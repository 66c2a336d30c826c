#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Model/CueSchedule.h"

#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;
class QTimeEdit;
class QToolButton;

namespace vorlane {

// A time picker's view of a whole number of minutes after midnight. The time
// shown is the wall-clock time that minute has today in the calendar: on a day
// whose clock change skips it, the first time after the gap. Minutes outside
// the day show the time it is now. Writing a time writes hour × 60 + minute;
// an invalid time counts as midnight. The calendar is taken once, for both
// directions; the clock must outlive the binding.
Binding<QTime> timeOfDay(Binding<qint64> minutes, Calendar calendar, const Clock& clock);

// Switches a cue's daily start time on and off and edits its time and
// weekdays. It keeps no copy of the schedule: setSchedule shows it, and every
// change goes out at once as the complete new schedule, or none when it is
// switched off. Switching on always starts from the default schedule.
class ScheduleEditor final : public QWidget {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const std::optional<CueSchedule>& schedule)>;

    // 14:00, every day.
    static const CueSchedule& defaultSchedule();

    // The clock must outlive the editor.
    explicit ScheduleEditor(const Clock& clock, QWidget* parent = nullptr);

    // Shows the schedule with the day buttons in the calendar's week order.
    void setSchedule(const std::optional<CueSchedule>& schedule, const Calendar& calendar, ChangeHandler onChange);

    QCheckBox* toggle() const { return m_toggle; }
    QTimeEdit* timeEdit() const { return m_time; }
    // In the order shown.
    const std::vector<QToolButton*>& dayButtons() const { return m_days; }
    // The weekday (1 = Sunday … 7 = Saturday) a day button stands for.
    static int weekday(const QToolButton* button);
    // "täglich" beside the day buttons while no day is chosen.
    QLabel* dailyNote() const { return m_daily; }
    QWidget* daysRow() const { return m_daysRow; }

    // The labels "Uhrzeit" and "Tage", to line them up with a form around.
    static QStringList rowLabels();
    void setLabelWidth(int width);

private:
    void send(const std::optional<CueSchedule>& schedule) const;
    void toggleDay(int weekday, bool isOn) const;

    const Clock& m_clock;
    std::optional<CueSchedule> m_schedule;
    std::optional<Calendar> m_calendar;
    ChangeHandler m_onChange;
    QFormLayout* m_form;
    QCheckBox* m_toggle;
    QTimeEdit* m_time;
    QWidget* m_daysRow;
    std::vector<QToolButton*> m_days;
    QLabel* m_daily;
};

} // namespace vorlane
