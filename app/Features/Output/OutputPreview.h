#pragma once

#include <QQuickWidget>
#include <QUuid>

namespace vorlane {
class CueEngine;
class OutputStage;
class RenderServices;
class StepScheduler;

// The live preview of an output inside a widget window: the same view as the
// output's windows, without a presentation (no test pattern, mask or badge),
// always the whole output.
//
// Main thread only.
class OutputPreview final : public QQuickWidget {
    Q_OBJECT
public:
    // Everything given must outlive the preview.
    OutputPreview(CueEngine& engine, const QUuid& outputID, RenderServices& services, StepScheduler& scheduler,
        QWidget* parent = nullptr);

    OutputStage& stage() { return *m_stage; }

private:
    OutputStage* m_stage;
};

} // namespace vorlane
