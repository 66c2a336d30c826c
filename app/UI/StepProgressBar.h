#pragma once

#include "Playback/StepProgress.h"

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace vorlane {

class Clock;

// The progress of a timed step in one line: the elapsed time, a thin bar and
// the remaining time (or "Pause" while the step is paused). While shown and
// running it reads the clock every 0.1 s; a paused step stands still.
class StepProgressBar final : public QWidget {
    Q_OBJECT
public:
    // What the bar shows of a step at a moment.
    struct Reading {
        QString elapsed;   // "%d:%02d", rounded down
        double fraction = 0.0; // 0 … 1 of the bar that is filled
        QString remaining; // "%d:%02d", rounded up; "Pause" while paused
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    // The elapsed time counts from the start to `now` (to the pause when the
    // step is paused), held to 0 … duration; a step without a positive
    // duration shows a full bar and no time.
    static Reading reading(const StepProgress& progress, Instant now);

    // The height of the track; the cue list's painted mini players match it.
    static constexpr int trackHeight = 4;

    // The clock must outlive the bar.
    StepProgressBar(const Clock& clock, const StepProgress& progress, QWidget* parent = nullptr);

    const StepProgress& progress() const { return m_progress; }
    void setProgress(const StepProgress& progress);

    // What is shown now.
    const Reading& currentReading() const { return m_reading; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void updateTimer();

    const Clock& m_clock;
    StepProgress m_progress;
    Reading m_reading;
    QLabel* m_elapsed;
    QWidget* m_track;
    QLabel* m_remaining;
    QTimer* m_timer;
};

} // namespace vorlane
