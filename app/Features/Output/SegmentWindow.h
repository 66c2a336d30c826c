#pragma once

#include "Features/Output/OutputPresentation.h"

#include <QQuickView>
#include <QUuid>

namespace vorlane {
class CornerPinView;
class CueEngine;
class OutputStage;
class RenderServices;
class StepScheduler;

// The borderless window of one output segment: above every other window, on
// no taskbar, never taking the focus, with the pointer hidden over it. Its
// content is the output view of its output with the window's own
// presentation, warped by a corner-pin view; until the controller places it,
// it draws black and stays hidden.
//
// Main thread only.
class SegmentWindow final {
public:
    SegmentWindow(CueEngine& engine, const QUuid& outputID, RenderServices& services, StepScheduler& scheduler);
    ~SegmentWindow();
    SegmentWindow(const SegmentWindow&) = delete;
    SegmentWindow& operator=(const SegmentWindow&) = delete;

    OutputPresentation& presentation() { return m_presentation; }
    const OutputPresentation& presentation() const { return m_presentation; }
    OutputStage& stage() { return *m_stage; }
    QQuickView& window() { return m_window; }
    const QQuickView& window() const { return m_window; }
    CornerPinView* cornerPinView() const { return m_cornerPinView; }

    // Shows the window with that frame (global, y down) and brings it to the front.
    void place(const QRect& frame);
    void hide();
    bool isShown() const { return m_window.isVisible(); }

    static constexpr Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;

private:
    OutputPresentation m_presentation{nullptr};
    QQuickView m_window;
    OutputStage* m_stage = nullptr;
    CornerPinView* m_cornerPinView = nullptr;
};

} // namespace vorlane
