#pragma once

#include "Model/SoftEdge.h"

#include <QUuid>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QSlider;

namespace vorlane {
class SurfaceEditorView;
class SurfaceNumberField;

// The last block of the surface editor: the bezel compensation of a video wall
// in millimetres, or the blending of projectors (the overlap of every seam,
// curve and gamma, and the overlaps of the selected segment edge by edge, in
// percent). It reads and writes through the editor, so every change is one
// write of the project.
//
// Main thread only.
class SurfaceEditorSettings final : public QWidget {
    Q_OBJECT
public:
    // The slider works in hundredths of the curve.
    static constexpr int curveSteps = 100;

    explicit SurfaceEditorSettings(SurfaceEditorView& editor, QWidget* parent = nullptr);

    QWidget* bezelFields() const { return m_bezel; }
    QWidget* blendFields() const { return m_blend; }
    SurfaceNumberField* gapField() const { return m_gap; }
    SurfaceNumberField* panelWidthField() const { return m_panelWidth; }
    SurfaceNumberField* allSeamsField() const { return m_allSeams; }
    QSlider* curveSlider() const { return m_curve; }
    QLabel* curveText() const { return m_curveText; }
    SurfaceNumberField* gammaField() const { return m_gamma; }
    // The row of the selected segment's edges; none without a selected segment.
    QWidget* segmentRow() const { return m_segmentRow; }
    QLabel* segmentTitle() const { return m_segmentTitle; }
    SurfaceNumberField* edgeField(SegmentEdge edge) const { return m_edges.at(size_t(edge)); }

    // Shows the surface as it is now.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildSegmentRow(const std::optional<QUuid>& segmentID);

    SurfaceEditorView& m_editor;
    QWidget* m_bezel;
    QWidget* m_blend;
    SurfaceNumberField* m_gap;
    SurfaceNumberField* m_panelWidth;
    SurfaceNumberField* m_allSeams;
    QSlider* m_curve;
    QLabel* m_curveText;
    SurfaceNumberField* m_gamma;
    QWidget* m_segmentRow = nullptr;
    QLabel* m_segmentTitle = nullptr;
    std::array<SurfaceNumberField*, 4> m_edges{};
    std::optional<QUuid> m_segmentRowID;
    bool m_isShowing = false;
};

} // namespace vorlane
