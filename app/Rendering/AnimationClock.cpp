/*
 * Turns the services' clock into an animation time counted from m_startedAt. A changed input goes
 * through restart(), which either rests the clock or takes a first time at once. From then on each
 * advance() requests another frame, and that frame's afterAnimating signal calls advance() again,
 * until m_settlesAfter is reached.
 */
#include "Rendering/AnimationClock.h"

#include "Rendering/RenderServices.h"

#include <QQuickWindow>

#include <cmath>

namespace vorlane {

namespace {

// NaN never equals itself, so a plain comparison would signal a change each time NaN is set again.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

AnimationClock::AnimationClock(QQuickItem* parent) : QQuickItem(parent) {}

void AnimationClock::setServices(RenderServices* services)
{
    if (services != m_services) {
        m_services = services;
        Q_EMIT servicesChanged();
        restart();
    }
}

void AnimationClock::setStartedAt(double startedAt)
{
    if (!same(startedAt, m_startedAt)) {
        m_startedAt = startedAt;
        Q_EMIT startedAtChanged();
        restart();
    }
}

void AnimationClock::setSettlesAfter(double settlesAfter)
{
    if (!same(settlesAfter, m_settlesAfter)) {
        m_settlesAfter = settlesAfter;
        Q_EMIT settlesAfterChanged();
        restart();
    }
}

void AnimationClock::restart()
{
    if (std::isnan(m_startedAt) || !m_services) {
        setTicking(false);
        setTime(none);
        return;
    }
    // Must come before advance(), which returns at once while not ticking.
    setTicking(true);
    advance();
}

void AnimationClock::advance()
{
    if (!m_isTicking || !m_services) {
        return;
    }
    const double t = m_services->clock().now() - m_startedAt;
    ++m_tickCount;
    // Started at 10 and settling after 0.3, a frame at 10.4 gives t = 0.4 and reports 0.3, so the
    // resting value doesn't depend on frame timing. A NaN limit keeps the clock running.
    if (!std::isnan(m_settlesAfter) && t >= m_settlesAfter) {
        // One last picture with everything at rest, then no more frames.
        setTicking(false);
        setTime(m_settlesAfter);
        return;
    }
    setTime(t);
    // Without this request an otherwise idle window would draw no further frame and the time would
    // stand still.
    if (window()) {
        window()->update();
    }
}

void AnimationClock::setTime(double time)
{
    if (!same(time, m_time)) {
        m_time = time;
        Q_EMIT timeChanged();
    }
}

void AnimationClock::setTicking(bool ticking)
{
    if (ticking != m_isTicking) {
        m_isTicking = ticking;
        Q_EMIT isTickingChanged();
    }
}

void AnimationClock::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) {
        return;
    }
    // Otherwise the window just left would keep advancing the clock.
    disconnect(m_frames);
    if (value.window) {
        // Animation time is taken once per frame, before the scene is synchronised.
        m_frames = connect(value.window, &QQuickWindow::afterAnimating, this, &AnimationClock::advance);
        // Ticking outlasts a change of window, but the new window needs one request to get the
        // frames going.
        if (m_isTicking) {
            value.window->update();
        }
    }
}

} // namespace vorlane
