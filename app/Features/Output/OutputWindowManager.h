#pragma once

#include "Foundation/NextTurn.h"
#include "Model/OutputSurface.h"
#include "System/Display.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace vorlane {
class CueEngine;
class DisplayService;
class OutputRouting;
class OutputWindowController;
class RenderServices;
class StepScheduler;

// Where an output's primary segment is shown on this machine.
struct OutputStatus {
    struct Live {
        QString displayName;
        friend bool operator==(const Live&, const Live&) = default;
    };
    // Assigned to a screen that is not connected: the output runs as preview.
    struct Disconnected {
        QString screenName;
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    // No screen assigned, or assigned to the preview.
    struct Preview {
        friend bool operator==(const Preview&, const Preview&) = default;
    };
    std::variant<Live, Disconnected, Preview> value = Preview{};
    friend bool operator==(const OutputStatus&, const OutputStatus&) = default;
};

// Keeps one window controller for every output of the show the engine plays,
// closing the controllers of outputs that leave a loaded show (an empty show,
// as before any project is loaded, keeps them all). The rest of the
// application asks it about outputs on screens: status, display, test pattern,
// refresh rates, and whether a window covers the control screen.
//
// Main thread only.
class OutputWindowManager final : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive the manager.
    OutputWindowManager(CueEngine& engine, DisplayService& displays, OutputRouting& routing,
        RenderServices& services, StepScheduler& scheduler, QObject* parent = nullptr);
    ~OutputWindowManager() override;

    CueEngine& engine() const { return m_engine; }
    DisplayService& displays() const { return m_displays; }
    OutputRouting& routing() const { return m_routing; }
    // What the output's previews draw with.
    RenderServices& renderServices() const { return m_services; }
    StepScheduler& scheduler() const { return m_scheduler; }

    const std::map<QUuid, OutputWindowController*>& controllers() const { return m_controllers; }
    OutputWindowController* controller(const QUuid& outputID) const;

    // An output window on the control screen shows content: Escape stops all.
    bool blocksControlScreen() const;
    OutputStatus status(const QUuid& outputID) const;
    std::optional<Display> display(const QUuid& outputID) const;
    void toggleTestPattern(const QUuid& outputID);
    void setShowsTestPattern(bool shows, const QUuid& outputID);
    FrameRateCheck frameRateCheck(const QUuid& outputID) const;

    // While the output setup is open, a test pattern alone brings up no window
    // on the control screen.
    bool isOutputSetupOpen() const { return m_isOutputSetupOpen; }
    void setOutputSetupOpen(bool open);
    // Switches off the test pattern of every idle output with a window on the
    // control screen; true when one was on.
    bool dismissControlScreenTestPatterns();

    // Follows the engine's outputs now instead of in the next turn.
    void sync();

Q_SIGNALS:
    void controllersChanged();

private:
    void markDirty();

    CueEngine& m_engine;
    DisplayService& m_displays;
    OutputRouting& m_routing;
    RenderServices& m_services;
    StepScheduler& m_scheduler;
    std::map<QUuid, OutputWindowController*> m_controllers;
    bool m_isOutputSetupOpen = false;
    NextTurn m_syncNextTurn{this, [this] { sync(); }};
};

} // namespace vorlane
