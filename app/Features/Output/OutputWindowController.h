#pragma once

#include "Features/Output/OutputPresentation.h"
#include "Foundation/NextTurn.h"
#include "Model/CornerPin.h"
#include "Model/OutputSurface.h"
#include "Playback/StepScheduler.h"
#include "System/Display.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {
class CueEngine;
class DisplayService;
class OutputRouting;
class RenderServices;
class SegmentWindow;

// A corner pin being edited, shown live on one segment's window.
struct CornerPinPreview {
    QUuid segmentID;
    CornerPin pin;
    friend bool operator==(const CornerPinPreview&, const CornerPinPreview&) = default;
};

// The windows of one project output: one borderless window per segment of
// the output's surface, each on the screen the routing assigns to its segment.
// Whenever the show, the routing, the screens, the output's state or one of
// its own switches changes, it decides for every segment whether its window is
// on a screen and where, which corner pin warps it and what its view shows
// besides the picture (test pattern, badge, soft-edge mask, region). Changes
// only mark it dirty; it applies once, in a later turn of the event loop.
//
// A segment with a screen of its own fills that screen; segments sharing a
// screen each fill their region's part of it; a segment without a screen has
// no window on screen. A window on the control screen is held back while the
// output is idle and shows no badge or test pattern, so the control window
// stays visible until the output shows something; while the output setup is
// open a test pattern alone does not bring it up either.
//
// Main thread only.
class OutputWindowController final : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive the controller.
    OutputWindowController(const QUuid& outputID, CueEngine& engine, DisplayService& displays,
        OutputRouting& routing, RenderServices& services, StepScheduler& scheduler, QObject* parent = nullptr);
    ~OutputWindowController() override;

    // How long an identification badge stays.
    static constexpr double identificationSeconds = 3.0;

    const QUuid& outputID() const { return m_outputID; }
    // One of its windows is placed on the control screen (shown or held back).
    bool sharesControlScreen() const { return m_sharesControlScreen; }
    bool showsTestPattern() const { return m_showsTestPattern; }
    void setShowsTestPattern(bool shows);
    const std::optional<CornerPinPreview>& cornerPinPreview() const { return m_cornerPinPreview; }
    void setCornerPinPreview(const std::optional<CornerPinPreview>& preview);
    const std::optional<OutputIdentification>& identification() const { return m_identification; }
    // Keeps control-screen windows that would be up only for a test pattern
    // back, so that the output setup that switched the pattern on stays usable.
    bool holdsBackTestPatterns() const { return m_holdsBackTestPatterns; }
    void setHoldsBackTestPatterns(bool holds);
    bool isClosed() const { return m_isClosed; }

    // The engine shows nothing on the output.
    bool isIdle() const;
    // Shows the badge on every window of the output for identificationSeconds;
    // a later call restarts the time with its badge.
    void identify(const OutputIdentification& identification);
    // Takes every window off the screen for good.
    void close();

    // The windows by segment id, in segment order.
    const std::vector<std::pair<QUuid, std::unique_ptr<SegmentWindow>>>& windows() const { return m_windows; }
    SegmentWindow* window(const QUuid& segmentID) const;

    // Applies now instead of in the next turn.
    void apply();

Q_SIGNALS:
    void sharesControlScreenChanged(bool shares);
    void showsTestPatternChanged(bool shows);
    void identificationChanged();
    void cornerPinPreviewChanged();

private:
    void markDirty();
    void syncWindows(const std::vector<OutputSegment>& segments);
    bool applySegment(const OutputSegment& segment, const std::optional<Display>& display, bool sharesDevice,
        SegmentWindow& window, const std::vector<OutputSegment>& segments);
    void setIdentification(const std::optional<OutputIdentification>& identification);

    QUuid m_outputID;
    CueEngine& m_engine;
    DisplayService& m_displays;
    OutputRouting& m_routing;
    RenderServices& m_services;
    StepScheduler& m_scheduler;
    std::vector<std::pair<QUuid, std::unique_ptr<SegmentWindow>>> m_windows;
    bool m_sharesControlScreen = false;
    bool m_showsTestPattern = false;
    bool m_holdsBackTestPatterns = false;
    std::optional<CornerPinPreview> m_cornerPinPreview;
    std::optional<OutputIdentification> m_identification;
    Cancellation m_identificationTask;
    bool m_isClosed = false;
    NextTurn m_applyNextTurn{this, [this] {
        if (!m_isClosed) {
            apply();
        }
    }};
};

} // namespace vorlane
