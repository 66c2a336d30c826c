/*
 * Draws the trim bar and turns pointer movement into signals in seconds. An overlay child, the
 * surface, lies above the background and forwards presses, moves and releases to the track, which
 * asks a freshly computed TrimTrackLayout what is under the pointer. One optional drag record
 * carries a press through to its release. Dragging changes none of the stored values: they change
 * through setValues() and setHead(), which then repaint the surface.
 */
#include "Features/Trim/TrimTrack.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>
#include <utility>

namespace vorlane {

namespace {

constexpr double trackCornerRadius = 6.0;
constexpr double trackHandleRadius = 2.0;
constexpr double trackDimming = 0.55;
constexpr double trackFadeShade = 0.35;

QColor trackAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

bool isTrackHandle(TrimTrackPart part)
{
    return part == TrimTrackPart::inHandle || part == TrimTrackPart::outHandle;
}

} // namespace

// Paints over the background and takes the pointer for the whole track.
class TrimTrack::Surface final : public QWidget {
public:
    // Mouse tracking delivers moves with no button held, which hover() needs for the cursor. The
    // surface covers the whole track widget from (0, 0), so positions pass on unconverted.
    explicit Surface(TrimTrack& track) : QWidget(&track), m_track(track) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_track.paintLayers(painter);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_track.press(event->position());
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton) {
            m_track.move(event->position());
        } else {
            m_track.hover(event->position());
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_track.release();
            // While the button is held the cursor stays as it was; this sets it for what now lies
            // under the pointer.
            m_track.hover(event->position());
        }
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = m_track.helpAt(help->pos());
            if (text.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), text, this);
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    TrimTrack& m_track;
};

TrimTrack::TrimTrack(QWidget* parent) : QWidget(parent), m_surface(new Surface(*this))
{
    // Leaves the track itself at least 40 × 24 pixels: 7 + 7 + 40 = 54 wide and 7 + 24 = 31 high.
    setMinimumSize(overhang.left() + overhang.right() + 40, overhang.top() + 24);
    m_surface->setGeometry(rect());
}

void TrimTrack::setValues(const TrimTrackValues& values)
{
    if (values != m_values) {
        m_values = values;
        m_surface->update();
    }
}

void TrimTrack::setHead(double seconds)
{
    if (seconds == m_values.head) {
        return;
    }
    // Only the head moves: repainting its two places keeps a frame of the
    // preview cheap, whatever the background draws.
    const QRect before = trackLayout().playhead().toAlignedRect();
    m_values.head = seconds;
    const QRect after = trackLayout().playhead().toAlignedRect();
    const QPoint origin = trackRect().topLeft();
    // The area spans both places plus a pixel on each side, moved from track to widget
    // coordinates. A head going from x = 100 to 103 covers 99 … 104, so 98 … 105 is repainted, 7
    // further right in the widget.
    m_surface->update(before.united(after).adjusted(-1, 0, 1, 0).translated(origin));
}

void TrimTrack::setBackground(QWidget* background)
{
    if (background == m_background) {
        return;
    }
    delete m_background;
    m_background = background;
    if (m_background) {
        m_background->setParent(this);
        m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_background->setGeometry(trackRect());
        QPainterPath corners;
        corners.addRoundedRect(QRectF(QPointF(0, 0), trackRect().size()), trackCornerRadius, trackCornerRadius);
        // The mask is in the background's own coordinates, hence the rectangle from (0, 0), and
        // fits one size only; resizeEvent() therefore has it rebuilt.
        m_background->setMask(QRegion(corners.toFillPolygon().toPolygon()));
        m_background->show();
        // A widget given a new parent lands on top of its siblings; without this the background
        // would hide the handles, fades and head.
        m_surface->raise();
    }
}

QRect TrimTrack::trackRect() const
{
    return rect().marginsRemoved(overhang);
}

TrimTrackLayout TrimTrack::trackLayout() const
{
    const QRect track = trackRect();
    return TrimTrackLayout(m_values, track.width(), track.height());
}

QString TrimTrack::helpAt(const QPoint& position) const
{
    const QPointF at = toTrack(position);
    switch (trackLayout().partAt(at.x(), at.y())) {
    case TrimTrackPart::outHandle:
        return vtr("Out-Punkt ziehen");
    case TrimTrackPart::inHandle:
        return vtr("In-Punkt ziehen");
    case TrimTrackPart::fadeOutKnob:
        return vtr("Fade aus ziehen");
    case TrimTrackPart::fadeInKnob:
        return vtr("Fade ein ziehen");
    case TrimTrackPart::background:
        break;
    }
    return QString();
}

void TrimTrack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect());
    // Taking the pointer out first gets past the same-background check and keeps setBackground()
    // from deleting the very widget it is about to lay out again.
    if (QWidget* background = std::exchange(m_background, nullptr)) {
        setBackground(background);
    }
}

QPointF TrimTrack::toTrack(const QPointF& position) const
{
    return position - QPointF(trackRect().topLeft());
}

void TrimTrack::paintLayers(QPainter& painter) const
{
    const QRect track = trackRect();
    const TrimTrackLayout layout = trackLayout();
    // From here on the layout's coordinates apply, in which knobs and handles may reach negative
    // places. Later layers cover earlier ones.
    painter.translate(track.topLeft());

    const QColor shade = trackAlpha(Qt::black, trackDimming);
    painter.fillRect(layout.dimmedBefore(), shade);
    painter.fillRect(layout.dimmedAfter(), shade);

    const QColor& highlight = Theme::highlight();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath fades;
    fades.addPolygon(layout.fadeInTriangle());
    fades.closeSubpath();
    fades.addPolygon(layout.fadeOutTriangle());
    fades.closeSubpath();
    painter.fillPath(fades, trackAlpha(highlight, trackFadeShade));
    for (const double x : {layout.xFadeIn, layout.xFadeOut}) {
        // A small triangle standing on the top edge, its centre on the edge.
        const double half = TrimTrackLayout::knobSize / 2.0;
        QPainterPath knob;
        knob.moveTo(x, -half);
        knob.lineTo(x + half, half);
        knob.lineTo(x - half, half);
        knob.closeSubpath();
        painter.fillPath(knob, highlight);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The frame's line lies inside its bounds, so it never covers the dimming.
    const QRectF frame = layout.rangeFrame();
    // A range of 4 pixels or more has room for both side lines: one from 100 to 200 is stroked
    // along 101 and 199, with 1 pixel of line to either side. A narrower one is filled solid.
    if (frame.width() >= 2.0 * TrimTrackLayout::frameLine) {
        const double inset = TrimTrackLayout::frameLine / 2.0;
        painter.setPen(QPen(highlight, TrimTrackLayout::frameLine, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(inset, inset, -inset, -inset));
        painter.setPen(Qt::NoPen);
    } else {
        painter.fillRect(frame, highlight);
    }
    painter.fillRect(layout.playhead(), Theme::playhead());

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    // The out handle is drawn last and so lies on top where the two overlap, matching partAt(),
    // which tests it first.
    for (const double x : {layout.xIn, layout.xEnd}) {
        painter.drawRoundedRect(layout.handle(x), trackHandleRadius, trackHandleRadius);
    }
}

void TrimTrack::press(const QPointF& position)
{
    const QPointF at = toTrack(position);
    const TrimTrackLayout layout = trackLayout();
    const TrimTrackPart part = layout.partAt(at.x(), at.y());
    // The surface reaches into the overhang, where a handle or knob may be grabbed but a press on
    // nothing must not move the head.
    if (part == TrimTrackPart::background && !QRectF(QPointF(0, 0), trackRect().size()).contains(at)) {
        return;
    }
    m_drag = Drag{part, at, part == TrimTrackPart::background};
    if (m_drag->isMoving) {
        report(part, at.x());
    }
}

void TrimTrack::move(const QPointF& position)
{
    if (!m_drag) {
        return;
    }
    const QPointF at = toTrack(position);
    // The distance counts in any direction, and once it is reached the drag keeps reporting even
    // if the pointer returns to its start.
    if (!m_drag->isMoving && QLineF(m_drag->start, at).length() >= dragThreshold) {
        m_drag->isMoving = true;
    }
    if (m_drag->isMoving) {
        // The pointer's own place is reported, not its offset from the grab, so a handle grabbed 8
        // pixels off its centre is reported at the pointer.
        report(m_drag->part, at.x());
    }
}

void TrimTrack::release()
{
    m_drag.reset();
}

void TrimTrack::hover(const QPointF& position)
{
    const QPointF at = toTrack(position);
    if (isTrackHandle(trackLayout().partAt(at.x(), at.y()))) {
        m_surface->setCursor(Qt::SplitHCursor);
    } else {
        m_surface->unsetCursor();
    }
}

void TrimTrack::report(TrimTrackPart part, double x)
{
    const TrimTrackLayout layout = trackLayout();
    // With 60 s on 600 pixels, x = 450 is 45 s; if the range ends at 50 s, the fade-out knob there
    // reports 5 s. time() holds t to the medium, so a handle dragged past an edge reports 0 or the
    // full length.
    const double t = layout.scale.time(x);
    switch (part) {
    case TrimTrackPart::outHandle:
        Q_EMIT outDragged(t);
        break;
    case TrimTrackPart::inHandle:
        Q_EMIT inDragged(t);
        break;
    case TrimTrackPart::fadeOutKnob:
        Q_EMIT fadeOutDragged(layout.end - t);
        break;
    case TrimTrackPart::fadeInKnob:
        Q_EMIT fadeInDragged(t - m_values.trim.inPoint);
        break;
    case TrimTrackPart::background:
        Q_EMIT headDragged(t);
        break;
    }
}

} // namespace vorlane
