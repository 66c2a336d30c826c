/*
 * Turns the editor's surface into a picture and mouse movements into edits. Segment regions are
 * fractions of the canvas, so painting, hit testing and dragging start from canvasRect and convert
 * to or from its pixels. A press stores what hit found, moves past the threshold go to
 * SurfaceEditorView::drag as fractions, and the release ends the drag there. The widget keeps no
 * copy of the surface between calls but asks the editor anew, so a write shows at the next paint.
 */
#include "Features/OutputSetup/SurfaceCanvas.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

double canvasAspect(const std::optional<PixelSize>& proportions)
{
    const PixelSize size = proportions.value_or(OutputSurface::defaultDeviceSize);
    // The height counts as at least 1, which rules out a division by zero: 1920 × 0 gives an
    // aspect of 1920, not infinity.
    const double aspect = double(size.width) / double(std::max<qint64>(size.height, 1));
    // A hand-edited file may hold a zero or negative width.
    return std::isfinite(aspect) && aspect > 0.0 ? aspect : 16.0 / 9.0;
}

// Maps a region in fractions to pixels: x 0.5 and width 0.5 on a canvas 400 wide that starts at
// 100 give a tile from 300 to 500.
QRectF canvasTile(const QRectF& canvas, const Rect& region)
{
    return QRectF(canvas.x() + region.x * canvas.width(), canvas.y() + region.y * canvas.height(),
        region.width * canvas.width(), region.height * canvas.height());
}

} // namespace

SurfaceCanvas::SurfaceCanvas(SurfaceEditorView& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

// Tries the full width first and falls back to the height limit. For 672 across at 16:9 the height
// would be 378, above 260, so the canvas becomes 260 high and about 462 wide, with about 105 free
// on either side.
QRectF SurfaceCanvas::canvasRect(const QSizeF& space, const std::optional<PixelSize>& proportions)
{
    const double aspect = canvasAspect(proportions);
    double width = std::max(space.width(), 0.0);
    double height = width / aspect;
    const double limit = std::min(maximumHeight, std::max(space.height(), 0.0));
    if (height > limit) {
        height = limit;
        width = height * aspect;
    }
    return QRectF((space.width() - width) / 2.0, 0.0, width, height);
}

QRectF SurfaceCanvas::canvasRect() const
{
    return canvasRect(QSizeF(size()), m_editor.surface().size);
}

QRectF SurfaceCanvas::tileRect(const QUuid& segmentID) const
{
    // surface() returns a copy; binding the loop to its member keeps that copy alive until the
    // loop ends.
    for (const OutputSegment& segment : m_editor.surface().segments) {
        if (segment.id == segmentID) {
            return canvasTile(canvasRect(), segment.effectiveRegion());
        }
    }
    return {};
}

QRectF SurfaceCanvas::handleRect(const QUuid& segmentID) const
{
    const QRectF tile = tileRect(segmentID);
    if (tile.isEmpty()) {
        return {};
    }
    return QRectF(tile.right() - handleSize, tile.bottom() - handleSize, handleSize, handleSize);
}

// Walks the segments from last to first, the reverse of the paint order, so the tile seen on top
// wins and also covers handles beneath it. The handle lies in its tile's corner and must be tested
// first, or the tile would claim the point and resizing could not start.
std::optional<SurfaceCanvas::Hit> SurfaceCanvas::hit(const QPointF& point) const
{
    const QRectF canvas = canvasRect();
    // Held in one local vector, because rbegin and rend must come from the same copy.
    const std::vector<OutputSegment> segments = m_editor.surface().segments;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const QRectF tile = canvasTile(canvas, it->effectiveRegion());
        const QRectF handle(tile.right() - handleSize, tile.bottom() - handleSize, handleSize, handleSize);
        if (handle.contains(point)) {
            return Hit{it->id, SurfaceEditorView::DragKind::resize};
        }
        if (tile.contains(point)) {
            return Hit{it->id, SurfaceEditorView::DragKind::move};
        }
    }
    return std::nullopt;
}

int SurfaceCanvas::heightForWidth(int width) const
{
    const double aspect = canvasAspect(m_editor.surface().size);
    // Rounded up so that a fraction of a pixel is not cut off: 100 across at 16:9 is 56.25 and
    // gives 57.
    return static_cast<int>(std::ceil(std::min(maximumHeight, width / aspect)));
}

QSize SurfaceCanvas::sizeHint() const
{
    return QSize(672, heightForWidth(672));
}

QSize SurfaceCanvas::minimumSizeHint() const
{
    return QSize(120, 40);
}

bool SurfaceCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<Hit> found = hit(help->pos());
        if (found && found->kind == SurfaceEditorView::DragKind::resize) {
            QToolTip::showText(help->globalPos(), vtr("Größe ändern"), this);
        } else {
            QToolTip::hideText();
        }
        // Reported as handled over tiles and empty space too, so QWidget's own tooltip handling
        // does not run.
        return true;
    }
    return QWidget::event(event);
}

// Paints the tiles in segment order, which hit relies on, and the canvas border last so that no
// tile covers it.
void SurfaceCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF canvas = canvasRect();
    painter.fillRect(canvas, Qt::black);

    const OutputSurface surface = m_editor.surface();
    const std::optional<QUuid>& selected = m_editor.selectedSegment();
    const QFont numberFont = [] {
        QFont font = Theme::font(Theme::TextStyle::Title3);
        font.setBold(true);
        return font;
    }();
    const QFont nameFont = Theme::font(Theme::TextStyle::Caption);
    const QFontMetricsF numberMetrics(numberFont);
    const QFontMetricsF nameMetrics(nameFont);
    for (size_t i = 0; i < surface.segments.size(); ++i) {
        const OutputSegment& segment = surface.segments[i];
        const QRectF tile = canvasTile(canvas, segment.effectiveRegion());
        // Without a selection the optional is empty and equals no id, so no tile is highlighted.
        const bool isSelected = selected == segment.id;
        QColor fill = Theme::highlight();
        fill.setAlphaF(isSelected ? 0.3f : 0.12f);
        painter.fillRect(tile, fill);
        QPen outline(isSelected ? Theme::highlight() : Theme::textSecondary());
        outline.setWidthF(isSelected ? 2.0 : 1.0);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        // Inside the tile, so that neighbours do not paint over each other's line.
        const double inset = outline.widthF() / 2.0;
        painter.drawRect(tile.adjusted(inset, inset, -inset, -inset));

        // Number, name and screen, centred, each on one line.
        const double textWidth = std::max(tile.width() - 8.0, 0.0);
        const QString name = nameMetrics.elidedText(segment.name, Qt::ElideRight, textWidth);
        const QString screen = nameMetrics.elidedText(m_editor.screenName(segment.id), Qt::ElideRight, textWidth);
        const double lines = numberMetrics.height() + 4.0 + nameMetrics.height() + 4.0 + nameMetrics.height();
        double y = tile.center().y() - lines / 2.0;
        painter.save();
        // In a low tile the three lines are taller than the tile and y starts above it; the clip
        // keeps them off the neighbours.
        painter.setClipRect(tile);
        painter.setPen(Qt::white);
        painter.setFont(numberFont);
        painter.drawText(QRectF(tile.x() + 4.0, y, textWidth, numberMetrics.height()), Qt::AlignCenter,
            QString::number(i + 1));
        y += numberMetrics.height() + 4.0;
        painter.setFont(nameFont);
        painter.drawText(QRectF(tile.x() + 4.0, y, textWidth, nameMetrics.height()), Qt::AlignCenter, name);
        y += nameMetrics.height() + 4.0;
        painter.setPen(Theme::textSecondary());
        painter.drawText(QRectF(tile.x() + 4.0, y, textWidth, nameMetrics.height()), Qt::AlignCenter, screen);
        painter.restore();

        painter.fillRect(QRectF(tile.right() - handleSize, tile.bottom() - handleSize, handleSize, handleSize),
            Theme::highlight());
    }
    painter.setPen(QPen(Theme::subtle(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(canvas.adjusted(0.5, 0.5, -0.5, -0.5));
}

void SurfaceCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press beside the tiles stores nothing, and the moves that follow then just update the
    // cursor.
    m_pressed = hit(event->position());
    m_pressPoint = event->position();
    m_isDragging = false;
}

void SurfaceCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        const std::optional<Hit> over = hit(event->position());
        setCursor(!over                                             ? Qt::ArrowCursor
                : over->kind == SurfaceEditorView::DragKind::resize ? Qt::SizeFDiagCursor
                                                                    : Qt::OpenHandCursor);
        return;
    }
    // Measured from the press, not from the previous move, because the editor adds it to the
    // region the segment had when the drag began.
    const QPointF translation = event->position() - m_pressPoint;
    // Tested until the drag has begun and not afterwards, so a tile can be brought back to exactly
    // where it started.
    if (!m_isDragging && std::hypot(translation.x(), translation.y()) < minimumDragDistance) {
        return;
    }
    m_isDragging = true;
    const QRectF canvas = canvasRect();
    if (canvas.width() <= 0.0 || canvas.height() <= 0.0) {
        return;
    }
    // 100 pixels on a canvas 400 wide are passed on as 0.25.
    m_editor.drag(m_pressed->segmentID, m_pressed->kind,
        Size{translation.x() / canvas.width(), translation.y() / canvas.height()});
}

void SurfaceCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasDragging = m_isDragging;
    m_pressed.reset();
    m_isDragging = false;
    // A click without a drag leaves the editor untouched; after a drag, endDrag must run or the
    // next one would start from the old region.
    if (wasDragging) {
        m_editor.endDrag();
    }
}

} // namespace vorlane
