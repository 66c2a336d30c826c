/*
 * Shows a cue's start schedule as a switch, a time field and seven day buttons, and turns each
 * user edit into a complete new schedule. The flow is a circle: setSchedule stores the schedule,
 * calendar and handler and fills the widgets, an edit builds its result from that stored schedule,
 * and send hands it to the handler. Sending does not update the stored schedule, so the owner has
 * to answer with setSchedule before the next edit can build on the change. Minutes and clock times
 * are converted in timeOfDay for both directions.
 */
#include "Features/Inspector/ScheduleEditor.h"

#include "Features/Inspector/FormLabelColumn.h"
#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

#include <memory>

namespace vorlane {

namespace {

constexpr const char* scheduleWeekdayProperty = "weekday";
constexpr int scheduleMinuteStep = 5;

// The arrows and keys step the minutes by five; typing picks any minute.
class ScheduleTimeEdit final : public QTimeEdit {
public:
    using QTimeEdit::QTimeEdit;

    void stepBy(int steps) override
    {
        // Adds five minutes per step without rounding to a multiple: one step up from 14:03 gives
        // 14:08. The hour section keeps single steps.
        QTimeEdit::stepBy(currentSection() == MinuteSection ? steps * scheduleMinuteStep : steps);
    }
};

// Qt counts the weekdays from Monday = 1, the schedule from Sunday = 1.
int scheduleQtDay(int weekday)
{
    // Sunday (1) becomes 7, Monday (2) becomes 1 and Saturday (7) becomes 6.
    return weekday == 1 ? 7 : weekday - 1;
}

} // namespace

Binding<QTime> timeOfDay(Binding<qint64> minutes, Calendar calendar, const Clock& clock)
{
    // Copies of the binding share this one calendar instead of each holding its own.
    auto shared = std::make_shared<const Calendar>(std::move(calendar));
    return Binding<QTime>{
        [minutes, shared, &clock] {
            const qint64 minute = minutes.get();
            const Instant now = clock.now();
            std::optional<Instant> moment;
            // Minute 840 becomes today's instant at 14:00, with "today" being the calendar's date.
            // Outside 0 to 1439, or if a conversion fails, moment stays empty and the current time
            // is used below.
            if (const std::optional<QDate> today = shared->date(now); today && minute >= 0 && minute < 24 * 60) {
                moment = shared->instant(*today, int(minute / 60), int(minute % 60));
            }
            // Going to an instant and back yields a clock time that really occurs today, which
            // splitting the minute into hour and minute alone would not ensure.
            const std::optional<DateComponents> parts = shared->components(moment.value_or(now));
            return parts ? QTime(parts->hour, parts->minute) : QTime(0, 0);
        },
        [minutes](const QTime& time) { minutes.set(time.isValid() ? time.hour() * 60 + time.minute() : 0); },
    };
}

const CueSchedule& ScheduleEditor::defaultSchedule()
{
    // 840 is 14 × 60, and the empty weekday set means every day.
    static const CueSchedule schedule(840, {});
    return schedule;
}

ScheduleEditor::ScheduleEditor(const Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_form(new QFormLayout(this)),
      m_toggle(new QCheckBox(vtr("Startet um Uhrzeit"))), m_time(new ScheduleTimeEdit), m_daysRow(new QWidget),
      m_daily(new QLabel(vtr("täglich")))
{
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_toggle->setToolTip(
        vtr("Startet den Cue zur Uhrzeit wie GO – im Messe-Modus oder mit „Zeitplan aktiv“ (Menü Wiedergabe)"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(vtr("Uhrzeit"));

    // The hint stands under the day buttons: beside them it would not fit
    // the inspector's width.
    auto* daysStack = new QVBoxLayout(m_daysRow);
    daysStack->setContentsMargins(0, 0, 0, 0);
    daysStack->setSpacing(2);
    auto* days = new QHBoxLayout;
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(4);
    daysStack->addLayout(days);
    // The buttons are made once without a weekday; setSchedule assigns the days, since their order
    // depends on the calendar.
    for (int i = 0; i < 7; ++i) {
        auto* button = new QToolButton;
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFixedWidth(26);
        days->addWidget(button, 0, Qt::AlignVCenter);
        m_days.push_back(button);
        // The weekday is read at the click, not captured here, because setSchedule may give the
        // same button another day later.
        connect(button, &QToolButton::clicked, this, [this, button](bool isOn) { toggleDay(weekday(button), isOn); });
    }
    QPalette palette = m_daily->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_daily->setPalette(palette);
    days->addStretch(1);
    daysStack->addWidget(m_daily);
    m_daysRow->setToolTip(vtr("Keine Auswahl = täglich"));

    m_form->addRow(m_toggle);
    m_form->addRow(vtr("Uhrzeit"), m_time);
    m_form->addRow(vtr("Tage"), m_daysRow);

    connect(m_toggle, &QCheckBox::clicked, this, [this](bool isOn) {
        // Switching on never brings back a schedule switched off before.
        send(isOn ? std::optional<CueSchedule>(defaultSchedule()) : std::nullopt);
    });
    // Unlike clicked, timeChanged also fires when code sets the time, so setSchedule has to block
    // it.
    connect(m_time, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!m_schedule || !m_calendar) {
            return;
        }
        // Copied so that the new schedule keeps the chosen days when only the time changes.
        const std::set<qint64> weekdays = m_schedule->weekdays;
        const Binding<qint64> minutes{
            [schedule = *m_schedule] { return qint64(schedule.minuteOfDay); },
            [this, weekdays](const qint64& minute) { send(CueSchedule(minute, weekdays)); },
        };
        // Only the write half of the binding runs here: 09:30 becomes minute 570, which goes out
        // through send with the copied weekdays.
        timeOfDay(minutes, *m_calendar, m_clock).set(time);
    });
    // Starts switched off with the rows hidden; without a handler, edits go nowhere until the
    // owner calls setSchedule.
    setSchedule(std::nullopt, Calendar::current(), nullptr);
}

QStringList ScheduleEditor::rowLabels()
{
    return {vtr("Uhrzeit"), vtr("Tage")};
}

void ScheduleEditor::setLabelWidth(int width)
{
    setLabelColumn(*m_form, width, Qt::AlignRight | Qt::AlignVCenter);
}

int ScheduleEditor::weekday(const QToolButton* button)
{
    // Gives 0 for a button that has not been assigned a day yet.
    return button->property(scheduleWeekdayProperty).toInt();
}

void ScheduleEditor::setSchedule(
    const std::optional<CueSchedule>& schedule, const Calendar& calendar, ChangeHandler onChange)
{
    m_schedule = schedule;
    m_calendar = calendar;
    m_onChange = std::move(onChange);

    const QSignalBlocker blockToggle(m_toggle);
    m_toggle->setChecked(schedule.has_value());
    m_form->setRowVisible(m_time, schedule.has_value());
    m_form->setRowVisible(m_daysRow, schedule.has_value());
    // The hidden time and day widgets keep their last values, which are overwritten when a
    // schedule is shown again.
    if (!schedule) {
        return;
    }
    // A read-only binding with a fixed minute, used just to reuse the conversion for display.
    const Binding<qint64> minutes{[minute = qint64(schedule->minuteOfDay)] { return minute; }, [](const qint64&) {}};
    const QTime shown = timeOfDay(minutes, calendar, m_clock).get();
    // When an edit comes back as the time already shown, the field is not rewritten under the
    // user's cursor. Otherwise the signal is blocked, because showing must not store: a 02:30
    // displayed as 03:00 on a day that skips it would be sent back as minute 180.
    if (m_time->time() != shown) {
        const QSignalBlocker blockTime(m_time);
        m_time->setTime(shown);
    }

    const int first = calendar.firstWeekday();
    for (int i = 0; i < 7; ++i) {
        // Counts from the calendar's first weekday and wraps after 7: with Monday (2) first, the
        // buttons get 2, 3, 4, 5, 6, 7, 1.
        const int day = ((first - 1 + i) % 7) + 1;
        QToolButton* button = m_days[size_t(i)];
        button->setProperty(scheduleWeekdayProperty, day);
        button->setText(calendar.locale().standaloneDayName(scheduleQtDay(day), QLocale::NarrowFormat));
        button->setToolTip(calendar.locale().standaloneDayName(scheduleQtDay(day), QLocale::LongFormat));
        const QSignalBlocker blockDay(button);
        button->setChecked(schedule->weekdays.count(day) > 0);
    }
    // An empty set still starts every day: say so, so that clearing the last
    // day is not taken for "never".
    m_daily->setVisible(schedule->weekdays.empty());
}

void ScheduleEditor::send(const std::optional<CueSchedule>& schedule) const
{
    // A copy: the change comes back through setSchedule with a new handler
    // while this one still runs.
    const ChangeHandler handler = m_onChange;
    if (handler) {
        handler(schedule);
    }
}

void ScheduleEditor::toggleDay(int weekday, bool isOn) const
{
    if (!m_schedule) {
        return;
    }
    // Edits a copy, leaving the stored schedule as it was shown. Removing the last day leaves an
    // empty set, which means daily, not never.
    std::set<qint64> weekdays = m_schedule->weekdays;
    if (isOn) {
        weekdays.insert(weekday);
    } else {
        weekdays.erase(weekday);
    }
    send(CueSchedule(m_schedule->minuteOfDay, std::move(weekdays)));
}

} // namespace vorlane
