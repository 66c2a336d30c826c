#include "Rendering/TimedFade.h"

#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vorlane {

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Slow at both ends, as Qt's Easing.InOutQuad.
double easedInOut(double p)
{
    return p < 0.5 ? 2.0 * p * p : 1.0 - 2.0 * (1.0 - p) * (1.0 - p);
}

} // namespace

TimedFade::TimedFade(QQuickItem* parent) : QQuickItem(parent), m_now(steadySeconds) {}

void TimedFade::setTimeSource(std::function<double()> now)
{
    m_now = now ? std::move(now) : std::function<double()>(steadySeconds);
}

void TimedFade::setTarget(double target)
{
    if (m_hasTarget && target == m_target) {
        return;
    }
    const bool isFirst = !m_hasTarget;
    m_hasTarget = true;
    m_target = target;
    Q_EMIT targetChanged();
    if (isFirst || !(m_seconds > 0.0) || !std::isfinite(m_seconds) || m_headStart >= m_seconds) {
        m_isFading = false;
        setValue(target);
        return;
    }
    m_from = m_value;
    m_startedAt = m_now() - std::max(0.0, m_headStart);
    m_length = m_seconds;
    m_isFading = true;
    // Not yet in a window (a view being made): the fade has begun all the
    // same, and its first frame shows it as far as it has come.
    if (window()) {
        window()->update();
    }
}

void TimedFade::setSeconds(double seconds)
{
    if (seconds != m_seconds) {
        m_seconds = seconds;
        Q_EMIT secondsChanged();
    }
}

void TimedFade::setHeadStart(double seconds)
{
    if (seconds != m_headStart) {
        m_headStart = seconds;
        Q_EMIT headStartChanged();
    }
}

void TimedFade::setLinear(bool isLinear)
{
    if (isLinear != m_isLinear) {
        m_isLinear = isLinear;
        Q_EMIT isLinearChanged();
    }
}

void TimedFade::advance()
{
    if (!m_isFading) {
        return;
    }
    const double p = std::clamp((m_now() - m_startedAt) / m_length, 0.0, 1.0);
    if (p >= 1.0) {
        m_isFading = false;
        setValue(m_target);
        return;
    }
    setValue(m_from + (m_target - m_from) * (m_isLinear ? p : easedInOut(p)));
    if (window()) {
        window()->update();
    }
}

void TimedFade::setValue(double value)
{
    if (value != m_value) {
        m_value = value;
        Q_EMIT valueChanged();
    }
}

void TimedFade::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) {
        return;
    }
    disconnect(m_frames);
    if (!value.window) {
        // Out of its window nothing draws it, and nothing may change while
        // the window takes its items down; back in one, it goes on by the
        // clock.
        return;
    }
    // The value is taken once per frame, before the scene is synchronised,
    // as the layers' animation time is.
    m_frames = connect(value.window, &QQuickWindow::afterAnimating, this, &TimedFade::advance);
    if (m_isFading) {
        value.window->update();
    }
}

} // namespace vorlane
