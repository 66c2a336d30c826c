#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QScreen;

namespace vorlane {

// What the display service needs to know of one connected screen.
struct ScreenFacts {
    quint32 number = 0; // the application's own; stays with the screen while it is connected
    QString name; // the connector ("HDMI-1") on X11
    QString manufacturer; // from the screen's EDID; empty when unknown
    QString model;
    QString serialNumber;
    QPoint position; // top left on the virtual desktop
    QSize platformSize; // in the platform's own units
    double platformPixelRatio = 1.0; // device pixels per platform unit
    bool isPrimary = false;
    double refreshRate = 0.0; // the highest frames per second; 0 when unknown
    friend bool operator==(const ScreenFacts&, const ScreenFacts&) = default;
};

// Where the display service gets its screens from: the system, or a test's own
// list. Main thread only.
class ScreenSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The connected screens in the system's order.
    virtual std::vector<ScreenFacts> screens() const = 0;
    // The live screen with that number, or none (always none in tests).
    virtual QScreen* screen(quint32 number) const = 0;

Q_SIGNALS:
    // Screens were added or removed, the primary screen moved, or a screen's
    // geometry or resolution changed. May come several times for one change.
    void changed();
};

// The screens of the application's windowing system (QGuiApplication::screens).
class SystemScreenSource final : public ScreenSource {
    Q_OBJECT
public:
    explicit SystemScreenSource(QObject* parent = nullptr);

    std::vector<ScreenFacts> screens() const override;
    QScreen* screen(quint32 number) const override;

private:
    void watch(QScreen* screen);
    void forget(QScreen* screen);

    // A screen's number lives as long as the screen; numbers are never reused.
    std::vector<std::pair<QPointer<QScreen>, quint32>> m_numbers;
    quint32 m_nextNumber = 1;
};

} // namespace vorlane
