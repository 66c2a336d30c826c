#pragma once

#include "Features/LayerEditor/LayerCanvasGeometry.h"
#include "Model/PlayableMedium.h"
#include "Rendering/FrameContent.h"
#include "Rendering/RenderServices.h"

#include <QObject>
#include <QPointer>
#include <QQuickWidget>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
class ImageCache;
class QRCodeImage;
class SystemClock;

// What the canvas's view reads: the picture, the animation clock's start and
// settle time and the outlines of the layers. Made by the canvas.
//
// Main thread only.
class LayerCanvasScene : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The layer canvas makes its scene.")
    Q_PROPERTY(vorlane::RenderServices* services READ services CONSTANT)
    Q_PROPERTY(vorlane::FrameContent* frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(bool hasMedium READ hasMedium NOTIFY frameChanged)
    Q_PROPERTY(double startedAt READ startedAt NOTIFY animationChanged)
    Q_PROPERTY(double settlesAfter READ settlesAfter NOTIFY animationChanged)
    // One map a layer: x, y, width, height (canvas points, padded) and selected.
    Q_PROPERTY(QVariantList outlines READ outlines NOTIFY outlinesChanged)
    Q_PROPERTY(QColor highlight READ highlight CONSTANT)
    Q_PROPERTY(QColor surround READ surround CONSTANT)
public:
    LayerCanvasScene(RenderServices& services, QObject* parent);

    RenderServices* services() const { return &m_services; }
    FrameContent* frame() const { return m_frame; }
    bool hasMedium() const { return m_hasMedium; }
    double startedAt() const { return m_startedAt; }
    double settlesAfter() const { return m_settlesAfter; }
    const QVariantList& outlines() const { return m_outlines; }
    QColor highlight() const;
    // The colour around the picture, which rounds its corners off.
    QColor surround() const;

    void setFrame(FrameContent* frame, bool hasMedium);
    void setAnimation(double startedAt, double settlesAfter);
    void setOutlines(QVariantList outlines);

Q_SIGNALS:
    void frameChanged();
    void animationChanged();
    void outlinesChanged();

private:
    RenderServices& m_services;
    QPointer<FrameContent> m_frame;
    bool m_hasMedium = false;
    double m_startedAt;
    double m_settlesAfter;
    QVariantList m_outlines;
};

// The live picture of the layer editor: the cue's medium (muted, fitted, black
// without one) with its layers drawn as the output draws them, each outlined.
// A click selects the layer on top under the pointer, or nothing on empty
// picture; a drag of at least 10 points moves the layer it began on, from where
// the layer stood when the drag began. It keeps no layer data of its own: the
// editor hands in what to draw and stores every move.
//
// Main thread only.
class LayerCanvas final : public QQuickWidget {
    Q_OBJECT
public:
    // services: the render services of the output windows; none: the canvas
    // makes its own (stills, QR codes and clocks draw, videos stay black).
    // Must outlive the canvas.
    explicit LayerCanvas(RenderServices* services = nullptr, QWidget* parent = nullptr);
    ~LayerCanvas() override;

    // What to draw: the medium (none: black) and the layers, bottom first.
    void setContent(const std::optional<PlayableMedium>& item, const std::vector<RenderLayer>& layers);
    void setSelection(const std::optional<QUuid>& selection);
    const std::optional<QUuid>& selection() const { return m_selection; }
    // The moment the animations play from; none: every layer at rest.
    void setAnimationStart(const std::optional<Instant>& start);

    // Called with the picked layer, or none for a click on empty picture.
    std::function<void(const std::optional<QUuid>&)> onSelect;
    // Called with every new centre of a dragged layer.
    std::function<void(const QUuid&, RelativePoint)> onMove;

    // The picture within the widget, and each layer's drawn rectangle in
    // picture points (bottom first), as laid out now.
    QRectF pictureRect() const;
    std::vector<LayerFrame> layerFrames() const;
    LayerCanvasScene& scene() { return *m_scene; }
    RenderServices& services() { return *m_services; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refreshOutlines();
    void updateAnimation();
    const RenderLayer* layer(const QUuid& id) const;

    std::unique_ptr<SystemClock> m_ownClock;
    std::unique_ptr<ImageCache> m_ownImages;
    std::unique_ptr<QRCodeImage> m_ownCodes;
    std::unique_ptr<RenderServices> m_ownServices;
    RenderServices* m_services;
    LayerCanvasScene* m_scene;
    std::optional<PlayableMedium> m_item;
    std::vector<RenderLayer> m_layers;
    std::optional<QUuid> m_selection;
    std::optional<Instant> m_animationStart;

    struct Press {
        QPointF point; // in picture points
        std::optional<QUuid> layer;
        bool isDragging = false;
        std::optional<RelativePoint> dragStart;
    };
    std::optional<Press> m_press;
};

} // namespace vorlane
