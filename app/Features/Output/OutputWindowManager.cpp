/*
 * Reconciles a map of window controllers, keyed by output id, with the outputs of the engine's
 * show, and answers questions about those outputs. A show change only requests a pass, which runs
 * sync() in a later turn; calling sync() directly does the same work at once. Status, display and
 * frame rates are worked out from the show, the routing and the displays on each call and need no
 * controller, while the test pattern calls and the control screen checks go through the
 * controllers.
 */
#include "Features/Output/OutputWindowManager.h"

#include "Features/Output/OutputWindowController.h"
#include "Playback/CueEngine.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

OutputWindowManager::OutputWindowManager(CueEngine& engine, DisplayService& displays, OutputRouting& routing,
    RenderServices& services, StepScheduler& scheduler, QObject* parent)
    : QObject(parent), m_engine(engine), m_displays(displays), m_routing(routing), m_services(services),
      m_scheduler(scheduler)
{
    connect(&engine, &CueEngine::showChanged, this, &OutputWindowManager::markDirty);
    // Later changes wait for the next turn, but the controllers of outputs already in the show
    // have to exist when the constructor returns.
    sync();
}

OutputWindowManager::~OutputWindowManager()
{
    // The controllers are children of this object, so they are deleted by the QObject destructor,
    // after the manager's own members are gone. Closing them here takes the windows down while the
    // manager is still whole.
    for (auto& [id, controller] : m_controllers) {
        controller->close();
    }
}

OutputWindowController* OutputWindowManager::controller(const QUuid& outputID) const
{
    const auto found = m_controllers.find(outputID);
    return found == m_controllers.end() ? nullptr : found->second;
}

void OutputWindowManager::markDirty()
{
    m_syncNextTurn.request();
}

void OutputWindowManager::sync()
{
    m_syncNextTurn.done();
    std::vector<QUuid> ids;
    for (const OutputDefinition& output : m_engine.show().outputs) {
        ids.push_back(output.id);
    }
    // No show loaded: the windows stay as they are.
    if (ids.empty()) {
        return;
    }
    bool changed = false;
    // With controllers for A and B and a show holding B and C, this loop drops A, the next one
    // creates C, and B keeps its windows untouched. erase() already returns the following entry,
    // so only the other branch advances.
    for (auto entry = m_controllers.begin(); entry != m_controllers.end();) {
        if (std::find(ids.begin(), ids.end(), entry->first) == ids.end()) {
            entry->second->close();
            // The windows go at once, but the object lives until control returns to the event
            // loop, so code further up the call stack may still be running in it.
            entry->second->deleteLater();
            entry = m_controllers.erase(entry);
            changed = true;
        } else {
            ++entry;
        }
    }
    for (const QUuid& id : ids) {
        if (!m_controllers.contains(id)) {
            auto* controller = new OutputWindowController(id, m_engine, m_displays, m_routing, m_services,
                m_scheduler, this);
            // setOutputSetupOpen() reaches only the controllers that exist when it is called, so
            // one created while the setup is open takes the switch over here.
            controller->setHoldsBackTestPatterns(m_isOutputSetupOpen);
            m_controllers.emplace(id, controller);
            changed = true;
        }
    }
    // Emitted once, after both loops, so that listeners find the map complete and without the
    // outputs that left.
    if (changed) {
        Q_EMIT controllersChanged();
    }
}

bool OutputWindowManager::blocksControlScreen() const
{
    return std::any_of(m_controllers.begin(), m_controllers.end(), [this](const auto& entry) {
        // Idle is about what the engine shows, so a window that is up only for a badge or a test
        // pattern does not count.
        return entry.second->sharesControlScreen() && !entry.second->isIdle();
    });
}

std::optional<Display> OutputWindowManager::display(const QUuid& outputID) const
{
    const OutputSegment segment = m_engine.show().primarySegment(outputID);
    return m_routing.display(segment.id, m_displays.displays());
}

OutputStatus OutputWindowManager::status(const QUuid& outputID) const
{
    // A display found by the routing decides first. Only without one does the stored assignment
    // matter: if it names a screen, that screen is reported as disconnected under its stored name,
    // otherwise the output is a preview.
    if (const std::optional<Display> shown = display(outputID)) {
        return OutputStatus{OutputStatus::Live{shown->name}};
    }
    const OutputSegment segment = m_engine.show().primarySegment(outputID);
    const std::optional<OutputAssignment> assignment = m_routing.assignment(segment.id);
    if (assignment && assignment->screen) {
        return OutputStatus{OutputStatus::Disconnected{assignment->screen->name}};
    }
    return OutputStatus{OutputStatus::Preview{}};
}

void OutputWindowManager::toggleTestPattern(const QUuid& outputID)
{
    if (OutputWindowController* found = controller(outputID)) {
        found->setShowsTestPattern(!found->showsTestPattern());
    }
}

void OutputWindowManager::setShowsTestPattern(bool shows, const QUuid& outputID)
{
    if (OutputWindowController* found = controller(outputID)) {
        found->setShowsTestPattern(shows);
    }
}

FrameRateCheck OutputWindowManager::frameRateCheck(const QUuid& outputID) const
{
    FrameRateCheck check;
    for (const OutputSegment& segment : m_engine.show().segments(outputID)) {
        const std::optional<Display> shown = m_routing.display(segment.id, m_displays.displays());
        if (!shown) {
            continue;
        }
        const std::optional<ScreenFacts> screen = m_displays.screenFacts(shown->id);
        if (!screen) {
            continue;
        }
        const double rate = screen->refreshRate;
        // 59.94 is entered as 60. A rate that is zero, negative or not finite is entered as 0,
        // because rounding a NaN or an infinity to an integer has no defined result. Segments
        // without a display or without screen facts add no entry, so the list can be shorter than
        // the segment list.
        check.rates.push_back(std::isfinite(rate) && rate > 0 ? int(std::lround(rate)) : 0);
    }
    return check;
}

void OutputWindowManager::setOutputSetupOpen(bool open)
{
    if (open == m_isOutputSetupOpen) {
        return;
    }
    m_isOutputSetupOpen = open;
    for (auto& [id, controller] : m_controllers) {
        controller->setHoldsBackTestPatterns(open);
    }
}

bool OutputWindowManager::dismissControlScreenTestPatterns()
{
    bool dismissed = false;
    for (auto& [id, controller] : m_controllers) {
        // The pattern belongs to the whole output, so this also removes it from the output's
        // windows on other screens. An output that is playing something keeps its pattern.
        if (controller->showsTestPattern() && controller->sharesControlScreen() && controller->isIdle()) {
            controller->setShowsTestPattern(false);
            dismissed = true;
        }
    }
    return dismissed;
}

} // namespace vorlane
