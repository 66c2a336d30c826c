/*
 * Shows a cue's picture in a QML view inside a widget and turns mouse input on it into selections
 * and moves. The canvas owns a scene object whose properties the QML reads; its setters for
 * content, selection and animation keep their own copies and push the results into the scene,
 * which signals only when a value differs. Outlines are measured back from the laid-out QML items,
 * and the same rectangles decide which layer a press hits. Moves are only reported through a
 * callback, so a dragged layer shifts once the owner hands in new content.
 */
#include "Features/LayerEditor/LayerCanvas.h"

#include "App/QmlModule.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Rendering/FrameContent.h"
#include "Rendering/ImageCache.h"
#include "Rendering/LayerView.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "UI/Theme.h"

#include <QLineF>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace vorlane {

namespace {

constexpr double noTime = std::numeric_limits<double>::quiet_NaN();

// The frame's medium when the cue has none: a sound, which draws no picture,
// so that the layers still have a frame to live in.
PlayableMedium canvasSilence()
{
    PlayableMedium item;
    item.medium.kind = Medium::Kind::audio;
    return item;
}

} // namespace

LayerCanvasScene::LayerCanvasScene(RenderServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_startedAt(noTime), m_settlesAfter(noTime)
{
}

QColor LayerCanvasScene::highlight() const
{
    return Theme::highlight();
}

QColor LayerCanvasScene::surround() const
{
    return Theme::surfaceDark();
}

void LayerCanvasScene::setFrame(FrameContent* frame, bool hasMedium)
{
    // Both properties share one notify signal, so a change in either is enough to emit it, and
    // both are stored before it goes out.
    if (m_frame == frame && m_hasMedium == hasMedium) {
        return;
    }
    m_frame = frame;
    m_hasMedium = hasMedium;
    Q_EMIT frameChanged();
}

void LayerCanvasScene::setAnimation(double startedAt, double settlesAfter)
{
    // NaN is unequal to itself, so a plain == would report a change each time an animation at rest
    // is set to rest again.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    if (same(m_startedAt, startedAt) && same(m_settlesAfter, settlesAfter)) {
        return;
    }
    m_startedAt = startedAt;
    m_settlesAfter = settlesAfter;
    Q_EMIT animationChanged();
}

void LayerCanvasScene::setOutlines(QVariantList outlines)
{
    if (m_outlines == outlines) {
        return;
    }
    m_outlines = std::move(outlines);
    Q_EMIT outlinesChanged();
}

LayerCanvas::LayerCanvas(RenderServices* services, QWidget* parent) : QQuickWidget(parent)
{
    // The clock, images and codes must exist before the services built on them. The order of the
    // members in the class also destroys the services first.
    if (!services) {
        m_ownClock = std::make_unique<SystemClock>();
        m_ownImages = std::make_unique<ImageCache>();
        m_ownCodes = std::make_unique<QRCodeImage>();
        m_ownServices =
            std::make_unique<RenderServices>(*m_ownClock, Calendar::current(), *m_ownImages, *m_ownCodes, nullptr);
        services = m_ownServices.get();
    }
    m_services = services;
    m_scene = new LayerCanvasScene(*m_services, this);
    setMinimumSize(640, 360);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setClearColor(Theme::surfaceDark());
    setSource(qmlModuleUrl(u"Features/LayerEditor/LayerCanvas.qml"));
    // The root is null when the QML did not load. The scene arrives after loading, so the QML is
    // first evaluated without one.
    if (QQuickItem* root = rootObject()) {
        root->setProperty("scene", QVariant::fromValue(m_scene));
    }
    // Sizes of texts and codes are known only once laid out: the outlines
    // follow every frame, and change only when a layer moved or grew.
    connect(quickWindow(), &QQuickWindow::afterAnimating, this, &LayerCanvas::refreshOutlines);
}

LayerCanvas::~LayerCanvas()
{
    // The view goes before the frame and the services it reads.
    setSource(QUrl());
    // Left to its QObject parent, the frame would be deleted only after the canvas's members, its
    // own services among them, are gone.
    delete m_scene->frame();
}

void LayerCanvas::setContent(const std::optional<PlayableMedium>& item, const std::vector<RenderLayer>& layers)
{
    // The same medium keeps its FrameContent, so the steps of a drag do not each build a new one.
    // The test for a frame covers the first call, when m_item is empty and would equal an empty
    // item.
    const bool sameItem = m_item == item && m_scene->frame();
    m_item = item;
    m_layers = layers;
    CueFrame frame;
    frame.item = item.value_or(canvasSilence());
    frame.layers = layers;
    frame.playback.scaling = ContentScaling::fit;
    if (sameItem) {
        m_scene->frame()->update(frame, false);
    } else {
        FrameContent* previous = m_scene->frame();
        // No output shows the canvas: without a key a video plays (muted, in
        // a loop) on a source of the canvas's own instead of waiting for one
        // the engine plays.
        auto* content = new FrameContent(frame, false, m_services->clock().now(), SharedVideoKey{}, this);
        // The view switches to the new frame while the old one is still alive; only then is the
        // old one deleted.
        m_scene->setFrame(content, item.has_value());
        delete previous;
    }
    updateAnimation();
    refreshOutlines();
}

void LayerCanvas::setSelection(const std::optional<QUuid>& selection)
{
    // onSelect is left to the mouse handlers, so an owner can answer it with setSelection without
    // starting a loop.
    if (m_selection == selection) {
        return;
    }
    m_selection = selection;
    refreshOutlines();
}

void LayerCanvas::setAnimationStart(const std::optional<Instant>& start)
{
    m_animationStart = start;
    updateAnimation();
}

void LayerCanvas::updateAnimation()
{
    if (!m_animationStart) {
        m_scene->setAnimation(noTime, noTime);
        return;
    }
    std::vector<LayerAnimation> animations;
    animations.reserve(m_layers.size());
    for (const RenderLayer& layer : m_layers) {
        animations.push_back(layer.layer->animation);
    }
    const std::optional<double> settle = LayerAnimation::settlesAfter(animations);
    m_scene->setAnimation(*m_animationStart, settle.value_or(noTime));
}

QRectF LayerCanvas::pictureRect() const
{
    return LayerCanvasGeometry::fittedPicture(QSizeF(size()));
}

std::vector<LayerFrame> LayerCanvas::layerFrames() const
{
    std::vector<LayerFrame> frames;
    QQuickItem* root = rootObject();
    // Both items are found by their objectName in the QML. If either is missing the list stays
    // empty, and with it the outlines and the hits.
    QQuickItem* picture = root ? root->findChild<QQuickItem*>(QStringLiteral("picture")) : nullptr;
    QQuickItem* overlay = root ? root->findChild<QQuickItem*>(QStringLiteral("overlay")) : nullptr;
    if (!picture || !overlay) {
        return frames;
    }
    std::vector<LayerFrame> drawn;
    for (QQuickItem* child : overlay->childItems()) {
        auto* view = qobject_cast<LayerView*>(child);
        if (!view || !view->layer() || view->childItems().isEmpty()) {
            continue;
        }
        // The layer's content is centred on the view, which marks the centre.
        QQuickItem* content = view->childItems().constFirst();
        // Measured from the picture's top left corner, the same origin the mouse handlers get by
        // subtracting that of pictureRect().
        const QRectF rect = content->mapRectToItem(picture, QRectF(0, 0, content->width(), content->height()));
        drawn.push_back(LayerFrame{view->layer()->layer().id, rect});
    }
    // In the cue's order, which is the order of drawing.
    for (const RenderLayer& layer : m_layers) {
        for (const LayerFrame& frame : drawn) {
            if (frame.id == layer.id()) {
                frames.push_back(frame);
                break;
            }
        }
    }
    return frames;
}

void LayerCanvas::refreshOutlines()
{
    QVariantList outlines;
    // The padding layerAt uses too, so the outline shows the area that takes a press: a text of
    // 200 by 30 at (100, 50) is outlined as 208 by 38 at (96, 46).
    const double pad = LayerCanvasGeometry::hitPadding;
    for (const LayerFrame& frame : layerFrames()) {
        const QRectF padded = frame.drawn.adjusted(-pad, -pad, pad, pad);
        outlines.append(QVariantMap{
            {QStringLiteral("x"), padded.x()},
            {QStringLiteral("y"), padded.y()},
            {QStringLiteral("width"), padded.width()},
            {QStringLiteral("height"), padded.height()},
            {QStringLiteral("selected"), m_selection == frame.id},
        });
    }
    m_scene->setOutlines(std::move(outlines));
}

const RenderLayer* LayerCanvas::layer(const QUuid& id) const
{
    for (const RenderLayer& layer : m_layers) {
        if (layer.id() == id) {
            // Points into m_layers, so it holds only until the next setContent replaces them.
            return &layer;
        }
    }
    return nullptr;
}

void LayerCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position() - pictureRect().topLeft();
    // Nothing is selected yet: the release or the start of a drag decides that.
    m_press = Press{point, LayerCanvasGeometry::layerAt(layerFrames(), point)};
    event->accept();
}

void LayerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press || !m_press->layer) {
        return;
    }
    const QPointF point = event->position() - pictureRect().topLeft();
    const QPointF translation = point - m_press->point;
    if (!m_press->isDragging) {
        // 6 right and 7 down is about 9.2, still a click; 6 and 8 is exactly 10 and starts the
        // drag. From then on smaller distances count too.
        if (QLineF(QPointF(), translation).length() < LayerCanvasGeometry::dragMinimum) {
            return;
        }
        m_press->isDragging = true;
    }
    const QUuid id = *m_press->layer;
    // Taken once per drag. The translation runs from the press point, so adding it to a position
    // that onMove has already changed would count the movement twice.
    if (!m_press->dragStart) {
        const RenderLayer* dragged = layer(id);
        if (!dragged) {
            return;
        }
        m_press->dragStart = dragged->layer->position;
    }
    if (m_selection != id) {
        setSelection(id);
        if (onSelect) {
            onSelect(id);
        }
    }
    const RelativePoint position =
        LayerCanvasGeometry::draggedPosition(*m_press->dragStart, translation, pictureRect().size());
    if (onMove) {
        onMove(id, position);
    }
    event->accept();
}

void LayerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_press || event->button() != Qt::LeftButton) {
        return;
    }
    const Press press = *m_press;
    // The press is over before onSelect runs, so the handler works on the copy.
    m_press.reset();
    if (!press.isDragging) {
        setSelection(press.layer);
        if (onSelect) {
            onSelect(press.layer);
        }
    }
    event->accept();
}

void LayerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is one more click.
    mousePressEvent(event);
}

} // namespace vorlane
