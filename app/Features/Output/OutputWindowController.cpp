/*
 * Keeps one window per segment of an output and decides what each shows, where it lies and whether
 * it is visible. Changes of the show, the routing, the displays or the controller's own settings
 * only request an apply. That pass matches the windows to the segments, pairs every segment with a
 * display, and then lets applySegment fill the presentation, the corner pin and the placement.
 * After close, requests are ignored and a remaining pass can only hide windows.
 */
#include "Features/Output/OutputWindowController.h"

#include "App/AppInfo.h"
#include "Features/Output/CornerPinView.h"
#include "Features/Output/SegmentWindow.h"
#include "Playback/CueEngine.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"

#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// The segment's part of a screen that all segments of the output share, in
// the platform's global coordinates (y down).
QRect sharedFrame(const QRect& screen, const Rect& region)
{
    const double x = screen.x() + screen.width() * region.minX();
    const double y = screen.y() + screen.height() * region.minY();
    const double right = screen.x() + screen.width() * region.maxX();
    const double bottom = screen.y() + screen.height() * region.maxY();
    // Both edges are rounded, not the width, so that neighbours meet without gap or overlap. Two
    // halves of a screen 1365 wide split at 682.5: the left one covers 0 to 683, the right one
    // starts at 683 and is 682 wide. A very thin region still gets one pixel.
    const int left = int(std::lround(x));
    const int top = int(std::lround(y));
    return QRect(left, top, std::max(int(std::lround(right)) - left, 1), std::max(int(std::lround(bottom)) - top, 1));
}

} // namespace

OutputWindowController::OutputWindowController(const QUuid& outputID, CueEngine& engine, DisplayService& displays,
    OutputRouting& routing, RenderServices& services, StepScheduler& scheduler, QObject* parent)
    : QObject(parent), m_outputID(outputID), m_engine(engine), m_displays(displays), m_routing(routing),
      m_services(services), m_scheduler(scheduler)
{
    connect(&engine, &CueEngine::showChanged, this, &OutputWindowController::markDirty);
    connect(&engine, &CueEngine::channelsChanged, this, &OutputWindowController::markDirty);
    connect(&routing, &OutputRouting::assignmentsChanged, this, &OutputWindowController::markDirty);
    connect(&displays, &DisplayService::displaysChanged, this, &OutputWindowController::markDirty);
    connect(&displays, &DisplayService::screensChanged, this, &OutputWindowController::markDirty);
    // Makes and places the windows during construction, without waiting for a first change.
    apply();
}

OutputWindowController::~OutputWindowController()
{
    m_identificationTask.cancel();
}

void OutputWindowController::markDirty()
{
    if (!m_isClosed) {
        m_applyNextTurn.request();
    }
}

void OutputWindowController::setShowsTestPattern(bool shows)
{
    // Listeners hear of the new value at once, while the windows follow in the requested pass.
    if (shows != m_showsTestPattern) {
        m_showsTestPattern = shows;
        Q_EMIT showsTestPatternChanged(shows);
        markDirty();
    }
}

void OutputWindowController::setCornerPinPreview(const std::optional<CornerPinPreview>& preview)
{
    if (preview != m_cornerPinPreview) {
        m_cornerPinPreview = preview;
        Q_EMIT cornerPinPreviewChanged();
        markDirty();
    }
}

void OutputWindowController::setHoldsBackTestPatterns(bool holds)
{
    if (holds != m_holdsBackTestPatterns) {
        m_holdsBackTestPatterns = holds;
        markDirty();
    }
}

void OutputWindowController::setIdentification(const std::optional<OutputIdentification>& identification)
{
    if (identification != m_identification) {
        m_identification = identification;
        Q_EMIT identificationChanged();
        markDirty();
    }
}

bool OutputWindowController::isIdle() const
{
    return std::holds_alternative<OutputContent::Idle>(m_engine.state(m_outputID).content.value);
}

// Shows the badge for identificationSeconds. A repeated call cancels the earlier timer first;
// otherwise that timer would clear the renewed badge too early.
void OutputWindowController::identify(const OutputIdentification& identification)
{
    m_identificationTask.cancel();
    setIdentification(identification);
    QPointer<OutputWindowController> self(this);
    m_identificationTask = m_scheduler.schedule(identificationSeconds, [self] {
        if (self) {
            self->setIdentification(std::nullopt);
        }
    });
}

// Hides the windows but keeps them until the controller is destroyed. The flag is permanent:
// nothing here resets it.
void OutputWindowController::close()
{
    m_isClosed = true;
    m_identificationTask.cancel();
    for (auto& [id, window] : m_windows) {
        window->hide();
    }
}

SegmentWindow* OutputWindowController::window(const QUuid& segmentID) const
{
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto& entry) {
        return entry.first == segmentID;
    });
    return found == m_windows.end() ? nullptr : found->second.get();
}

// Reuses windows by segment id and puts them in the order of the segments. With windows A, B, C
// and segments C, A, D, B is destroyed, C and A move over with their contents intact, and D gets a
// new window.
void OutputWindowController::syncWindows(const std::vector<OutputSegment>& segments)
{
    std::erase_if(m_windows, [&](const auto& entry) {
        return std::none_of(segments.begin(), segments.end(), [&](const OutputSegment& segment) {
            return segment.id == entry.first;
        });
    });
    std::vector<std::pair<QUuid, std::unique_ptr<SegmentWindow>>> ordered;
    for (const OutputSegment& segment : segments) {
        const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto& entry) {
            return entry.first == segment.id;
        });
        if (found != m_windows.end()) {
            ordered.push_back(std::move(*found));
            // The moved entry holds a null pointer now and must not be found again.
            m_windows.erase(found);
        } else if (std::none_of(ordered.begin(), ordered.end(), [&](const auto& entry) {
                       // An id that occurs twice still gets a single window.
                       return entry.first == segment.id;
                   })) {
            ordered.emplace_back(
                segment.id, std::make_unique<SegmentWindow>(m_engine, m_outputID, m_services, m_scheduler));
        }
    }
    m_windows = std::move(ordered);
}

void OutputWindowController::apply()
{
    m_applyNextTurn.done();
    const std::vector<OutputSegment> segments = m_engine.show().segments(m_outputID);
    syncWindows(segments);
    const std::vector<Display>& displays = m_displays.displays();
    // All pairs are made before a window is touched, because the count of segments sharing a
    // display needs the complete list.
    std::vector<std::optional<Display>> paired;
    paired.reserve(segments.size());
    for (const OutputSegment& segment : segments) {
        paired.push_back(m_routing.display(segment.id, displays));
    }
    bool sharesControlScreen = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        SegmentWindow* segmentWindow = window(segments[i].id);
        if (!segmentWindow) {
            continue;
        }
        // The count includes the segment itself, so 2 or more means that the display is shared.
        const auto sharing = paired[i] ? std::count_if(paired.begin(), paired.end(), [&](const auto& other) {
            return other && other->id == paired[i]->id;
        }) : 0;
        // applySegment stands left of the || so that it runs for every segment, even once the
        // result is already true.
        sharesControlScreen
            = applySegment(segments[i], paired[i], sharing >= 2, *segmentWindow, segments) || sharesControlScreen;
    }
    if (sharesControlScreen != m_sharesControlScreen) {
        m_sharesControlScreen = sharesControlScreen;
        Q_EMIT sharesControlScreenChanged(sharesControlScreen);
    }
}

// Updates one window and returns whether its segment lies on the control screen. That is also true
// when the window hides there because the output is idle, and false without a display or after
// close.
bool OutputWindowController::applySegment(const OutputSegment& segment, const std::optional<Display>& display,
    bool sharesDevice, SegmentWindow& window, const std::vector<OutputSegment>& segments)
{
    // A preview for this segment wins over the pin stored for the display's device; with neither,
    // the picture stays unwarped.
    CornerPin pin = CornerPin::identity;
    if (m_cornerPinPreview && m_cornerPinPreview->segmentID == segment.id) {
        pin = m_cornerPinPreview->pin;
    } else if (display) {
        pin = segment.cornerPin(display->identity());
    }
    const std::optional<ScreenFacts> screen = display ? m_displays.screenFacts(display->id) : std::nullopt;
    const CueShow& show = m_engine.show();
    const auto output = std::find_if(show.outputs.begin(), show.outputs.end(), [&](const OutputDefinition& o) {
        return o.id == m_outputID;
    });
    const bool hasOutput = output != show.outputs.end();

    std::optional<TestPatternInfo> testPattern;
    if (m_showsTestPattern && display) {
        std::vector<TestPatternSegment> outlines;
        // A single segment needs no outlines. With several, each window gets the outlines of all
        // of them, numbered from 1.
        if (segments.size() >= 2) {
            for (size_t i = 0; i < segments.size(); ++i) {
                outlines.push_back(
                    TestPatternSegment{int(i + 1), segments[i].name, segments[i].effectiveRegion()});
            }
        }
        // The pattern shows whole hertz: 59.94 becomes 60, and a missing, non-finite or
        // non-positive rate becomes 0.
        const double rate = screen ? screen->refreshRate : 0.0;
        testPattern = TestPatternInfo{hasOutput ? output->name : QString(), segment.name, display->name,
            std::isfinite(rate) && rate > 0 ? int(std::lround(rate)) : 0, AppInfo::version(), std::move(outlines)};
    }
    // The presentation is brought up to date even if the window hides below, so that it does not
    // reappear with old content.
    OutputPresentation& presentation = window.presentation();
    presentation.setTestPattern(testPattern);
    presentation.setSoftEdgeMask(hasOutput ? output->surface.softEdgeMask(segment.id) : std::nullopt);
    presentation.setIdentification(m_identification);
    presentation.setRegion(segment.effectiveRegion());
    if (window.cornerPinView()) {
        window.cornerPinView()->setCornerPin(pin);
    }
    presentation.setOnScreen(display.has_value());

    const QString outputName = hasOutput ? output->name : QString();
    window.window().setTitle(segment.name.isEmpty() ? outputName : outputName + QStringLiteral(" – ") + segment.name);

    if (m_isClosed || !display || !screen) {
        window.hide();
        return false;
    }
    const bool isControlScreen = screen->isPrimary;
    // An idle output would cover the operator's own screen with black, so its window gives way
    // there. A badge keeps it visible, and so does a test pattern unless patterns are held back.
    if (isControlScreen && isIdle() && !m_identification
        && (!testPattern || m_holdsBackTestPatterns)) {
        window.hide();
        return true;
    }
    const QRect whole(screen->position, screen->platformSize);
    if (QScreen* live = m_displays.screen(display->id)) {
        window.window().setScreen(live);
    }
    // A segment alone on its display fills the screen whatever its region; only segments that
    // share one are placed side by side by region.
    window.place(sharesDevice ? sharedFrame(whole, segment.effectiveRegion()) : whole);
    return isControlScreen;
}

} // namespace vorlane
