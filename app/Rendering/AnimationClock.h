#pragma once

#include "Rendering/RenderServices.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

#include <limits>

namespace vorlane {

// The time of a frame's layer animations, for the layers placed inside it.
// While there is a start and the animations have not settled, it advances on
// every frame of its window (asking for the next one) with the seconds since
// the start. Without a start it gives no time (every layer at rest) and asks
// for no frame; once the settle time has passed it gives the settle time one
// last time and stops. Without a settle time (a blinking or pulsing layer) it
// never stops. Times are NaN for "none".
//
// Main thread only.
class AnimationClock : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::RenderServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(double startedAt READ startedAt WRITE setStartedAt NOTIFY startedAtChanged)
    Q_PROPERTY(double settlesAfter READ settlesAfter WRITE setSettlesAfter NOTIFY settlesAfterChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(bool isTicking READ isTicking NOTIFY isTickingChanged)
public:
    static constexpr double none = std::numeric_limits<double>::quiet_NaN();

    explicit AnimationClock(QQuickItem* parent = nullptr);

    RenderServices* services() const { return m_services; }
    void setServices(RenderServices* services);
    double startedAt() const { return m_startedAt; }
    void setStartedAt(double startedAt);
    double settlesAfter() const { return m_settlesAfter; }
    void setSettlesAfter(double settlesAfter);
    double time() const { return m_time; }
    bool isTicking() const { return m_isTicking; }
    // Frames drawn with a new time since the clock was made.
    int tickCount() const { return m_tickCount; }

    // One frame: takes the time from the services' clock.
    void advance();

Q_SIGNALS:
    void servicesChanged();
    void startedAtChanged();
    void settlesAfterChanged();
    void timeChanged();
    void isTickingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void restart();
    void setTime(double time);
    void setTicking(bool ticking);

    QPointer<RenderServices> m_services;
    double m_startedAt = none;
    double m_settlesAfter = none;
    double m_time = none;
    bool m_isTicking = false;
    int m_tickCount = 0;
    QMetaObject::Connection m_frames;
};

} // namespace vorlane
