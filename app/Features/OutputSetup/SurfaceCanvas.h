#pragma once

#include "Features/OutputSetup/SurfaceEditorView.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace vorlane {

// The surface editor's picture of the surface: one tile per segment on black,
// each with its number, name and screen, and a handle at its bottom right.
// Dragging a tile moves its segment, dragging the handle resizes it; every
// change of the drag goes to the editor, which writes the project, and the
// tiles are drawn from what was written.
//
// Main thread only.
class SurfaceCanvas final : public QWidget {
    Q_OBJECT
public:
    static constexpr double maximumHeight = 260.0;
    static constexpr double handleSize = 14.0;
    // A press that moves less than this is no drag.
    static constexpr double minimumDragDistance = 1.0;

    struct Hit {
        QUuid segmentID;
        SurfaceEditorView::DragKind kind = SurfaceEditorView::DragKind::move;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    explicit SurfaceCanvas(SurfaceEditorView& editor, QWidget* parent = nullptr);

    // The largest rectangle with the proportions of the given size (or 1920 ×
    // 1080 without one) that fits into the space, at most maximumHeight high,
    // centred across.
    static QRectF canvasRect(const QSizeF& space, const std::optional<PixelSize>& proportions);
    QRectF canvasRect() const;
    // In widget coordinates; empty for an id that is not in the surface.
    QRectF tileRect(const QUuid& segmentID) const;
    QRectF handleRect(const QUuid& segmentID) const;
    // The tile or handle at a point; later tiles lie on top of earlier ones.
    std::optional<Hit> hit(const QPointF& point) const;

    // The height the canvas takes at that width; the editor fixes it.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SurfaceEditorView& m_editor;
    std::optional<Hit> m_pressed;
    QPointF m_pressPoint;
    bool m_isDragging = false;
};

} // namespace vorlane
