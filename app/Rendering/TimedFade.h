#pragma once

#include <QQuickItem>
#include <QtQmlIntegration>

#include <functional>

namespace vorlane {

// A fade of an opacity by the clock, not by counting frames: each frame of
// its window shows the value for the moment that frame is prepared, so a
// fade of 0.5 s lasts 0.5 s and begins when its target changed, however
// many frames the machine manages. (Qt Quick's own animations step a fixed
// refresh interval per frame: on a machine that draws 50 frames a second
// they run a fifth slow, and they begin on the next animation tick.)
//
// The first target is the value at once; every later change fades from the
// value shown at that moment to the new target over `seconds` as they were
// then; no seconds switch at once. It moves only while a window draws it.
//
// Main thread only.
class TimedFade : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
    Q_PROPERTY(double headStart READ headStart WRITE setHeadStart NOTIFY headStartChanged)
    Q_PROPERTY(bool isLinear READ isLinear WRITE setLinear NOTIFY isLinearChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit TimedFade(QQuickItem* parent = nullptr);

    double target() const { return m_target; }
    void setTarget(double target);
    double seconds() const { return m_seconds; }
    void setSeconds(double seconds);
    // Seconds the next fade has already run when its target changes (a
    // picture that came up late); a head start of its whole length switches
    // at once.
    double headStart() const { return m_headStart; }
    void setHeadStart(double seconds);
    // Even steps instead of easing in and out.
    bool isLinear() const { return m_isLinear; }
    void setLinear(bool isLinear);
    double value() const { return m_value; }
    bool isFading() const { return m_isFading; }

    // Where the fade reads the time, in seconds; a steady clock unless a test
    // gives its own.
    void setTimeSource(std::function<double()> now);

    // One frame: the value for the time now.
    void advance();

Q_SIGNALS:
    void targetChanged();
    void secondsChanged();
    void headStartChanged();
    void isLinearChanged();
    void valueChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void setValue(double value);

    std::function<double()> m_now;
    double m_target = 0.0;
    double m_seconds = 0.0;
    double m_headStart = 0.0;
    bool m_isLinear = false;
    bool m_hasTarget = false;
    double m_value = 0.0;
    bool m_isFading = false;
    double m_from = 0.0;
    double m_startedAt = 0.0;
    double m_length = 0.0;
    QMetaObject::Connection m_frames;
};

} // namespace vorlane
