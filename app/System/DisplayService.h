#pragma once

#include "Model/OutputSurface.h"
#include "System/Display.h"
#include "System/ScreenSource.h"

#include <QObject>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class QScreen;

namespace vorlane {

// The connected screens as displays, kept current while screens are plugged,
// unplugged or rearranged. The one place that turns the system's screens into
// display values; the output windows place themselves by it, the output setup
// and the welcome window list it.
//
// Main thread only.
class DisplayService final : public QObject {
    Q_OBJECT
public:
    // Over the system's screens.
    explicit DisplayService(QObject* parent = nullptr);
    // Over a given source, which the service then owns.
    explicit DisplayService(std::unique_ptr<ScreenSource> source, QObject* parent = nullptr);

    // The connected screens in the system's order, filled from construction on.
    const std::vector<Display>& displays() const { return m_displays; }

    // The live screen with that display number; none when it is gone (and
    // always none for a test's screen list).
    QScreen* screen(quint32 displayNumber) const;
    // What the source reports now of the screen with that number; none when it
    // is gone. Windows are placed by these facts, so a test's screen list
    // places real windows.
    std::optional<ScreenFacts> screenFacts(quint32 displayNumber) const;
    // Whether the screen with that number is the control (primary) screen now.
    bool isControlScreen(quint32 displayNumber) const;
    // The screen's size in device pixels; none when it is no longer connected.
    std::optional<PixelSize> pixelSize(const Display& display) const;
    // Whether the screen is the control (primary) screen.
    bool isControlScreen(const QScreen* screen) const;

Q_SIGNALS:
    // After the list really changed; several reports of the source in one turn
    // of the event loop give one change.
    void displaysChanged(const std::vector<vorlane::Display>& displays);
    // After every report of the source has been read, also when the list stayed
    // the same (a screen changed its size, place or refresh rate).
    void screensChanged();

private:
    void scheduleRefresh();
    void refresh();

    ScreenSource* m_source;
    std::vector<Display> m_displays;
    bool m_isRefreshPending = false;
};

// The displays of the given screens. Each gets an identity text in the form of a
// UUID, the same at every start: from the screen's manufacturer, model and serial
// number when it reports all three and no other screen reports the same; else
// from its name and position; so that two screens of one machine never share one.
std::vector<Display> displaysOf(const std::vector<ScreenFacts>& screens);

// A size in platform units times the device pixels per unit, rounded to whole
// pixels, halves away from zero.
PixelSize pixelSizeOf(QSize platformSize, double platformPixelRatio);

} // namespace vorlane
