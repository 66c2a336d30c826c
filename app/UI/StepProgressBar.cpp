/*
 * Turns a step's start, duration and pause into two time labels around a thin bar. A static
 * calculation makes a snapshot of the texts and the filled fraction; the refresh compares it with
 * the snapshot shown last and touches the child widgets only when the two differ. A timer drives
 * the refresh while the bar is visible and the step is not paused, so showing, hiding and a
 * changed progress each decide anew whether it runs. Each tick computes from the clock instead of
 * adding up intervals, so late or missed ticks cause no drift.
 */
#include "UI/StepProgressBar.h"

#include "Foundation/Clock.h"
#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace vorlane {

namespace {

// Both labels keep this width in pixels whatever their text, so the ends of the track do not move
// while the times change.
constexpr int timeWidth = 40;

// The track with the filled part on top, both as capsules.
class ProgressTrack final : public QWidget {
public:
    explicit ProgressTrack(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(StepProgressBar::trackHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(8);
    }

    // The fraction is painted as given, without a clamp, so it must lie in 0 … 1.
    void setFraction(double fraction)
    {
        if (fraction != m_fraction) {
            m_fraction = fraction;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF whole(0, 0, width(), height());
        const double radius = whole.height() / 2;
        QColor track = Theme::subtle();
        track.setAlphaF(0.5);
        painter.setBrush(track);
        painter.drawRoundedRect(whole, radius, radius);
        // A track 200 pixels wide at a fraction of 0.25 is filled for 50 pixels from the left.
        const QRectF filled(0, 0, whole.width() * m_fraction, whole.height());
        if (filled.width() > 0) {
            painter.setBrush(Theme::live());
            // The horizontal radius never exceeds half the filled width: at a height of 4 the
            // radius is 2, but a fill 3 pixels wide takes 1.5.
            painter.drawRoundedRect(filled, std::min(radius, filled.width() / 2), radius);
        }
    }

private:
    double m_fraction = 0.0;
};

QLabel* timeLabel(Qt::Alignment alignment, const QColor& color, const QString& help, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Digits of equal width: the counters do not jump sideways as they run.
    label->setFont(Theme::monospacedFont(Theme::TextStyle::Caption));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFixedWidth(timeWidth);
    label->setToolTip(help);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

StepProgressBar::Reading StepProgressBar::reading(const StepProgress& progress, Instant now)
{
    const Instant at = progress.pausedAt.value_or(now);
    const bool hasDuration = progress.duration > 0;
    // With a duration of 90 and a start 30 ago this gives 30 elapsed, a third of the bar and 60
    // remaining.
    double elapsed = at - progress.startedAt;
    // NaN and a start in the future give no elapsed time.
    if (!(elapsed > 0) || !hasDuration) {
        elapsed = 0;
    }
    // A step that overruns stops at its end: 12 after the start of a step lasting 10, elapsed is
    // 10, the fraction 1 and the remaining time 0.
    elapsed = hasDuration ? std::min(elapsed, progress.duration) : 0.0;
    const double remaining = hasDuration ? std::max(progress.duration - elapsed, 0.0) : 0.0;
    return Reading{
        TimeFormat::elapsed(elapsed),
        hasDuration ? elapsed / progress.duration : 1.0,
        progress.pausedAt ? vtr("Pause") : TimeFormat::countdown(remaining),
    };
}

StepProgressBar::StepProgressBar(const Clock& clock, const StepProgress& progress, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_progress(progress),
      m_elapsed(timeLabel(Qt::AlignLeft, Theme::textSecondary(), vtr("Verstrichene Zeit"), this)),
      m_track(new ProgressTrack(this)),
      m_remaining(timeLabel(Qt::AlignRight, Theme::live(), vtr("Restzeit bis zum nächsten Eintrag"), this)),
      m_timer(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_elapsed);
    row->addWidget(m_track, 1, Qt::AlignVCenter);
    row->addWidget(m_remaining);
    // Only the interval is set here; the timer first starts when the bar is shown.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &StepProgressBar::refresh);
    refresh();
}

void StepProgressBar::setProgress(const StepProgress& progress)
{
    // An equal progress must not reach updateTimer(), since starting a running timer begins its
    // interval again and delays the next tick.
    if (progress == m_progress) {
        return;
    }
    m_progress = progress;
    // A paused or hidden bar gets no ticks, so the new progress has to be read here.
    refresh();
    updateTimer();
}

void StepProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The labels may be stale from the time the bar was hidden; this brings them up to date
    // without waiting for the first tick.
    refresh();
    updateTimer();
}

void StepProgressBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void StepProgressBar::refresh()
{
    const Reading now = reading(m_progress, m_clock.now());
    // The fraction is not rounded, so it usually differs on each tick of a running step; the
    // readings are equal mostly once the step is paused or over.
    if (now == m_reading) {
        return;
    }
    m_reading = now;
    m_elapsed->setText(now.elapsed);
    // The member is a plain QWidget because the track's class is local to this file; the cast
    // holds as long as the constructor creates a ProgressTrack.
    static_cast<ProgressTrack*>(m_track)->setFraction(now.fraction);
    m_remaining->setText(now.remaining);
}

void StepProgressBar::updateTimer()
{
    // A paused step cannot move, so nothing needs to be read.
    if (isVisible() && !m_progress.pausedAt) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

} // namespace vorlane
