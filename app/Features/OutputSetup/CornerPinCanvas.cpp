/*
 * Shows the quad of a corner pin on a scaled picture of the device and lets mouse and keyboard
 * move its corners. The editor holds the pin and the selection; this widget keeps only its picture
 * size and the corner being dragged, and the editor must outlive it. Input changes the editor
 * first, then emits edited() and asks for a repaint, which reads the new positions back through
 * cornerPosition().
 */
#include "Features/OutputSetup/CornerPinCanvas.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Keys with these belong to menus and shortcuts, never to the canvas. Shift
// and the keypad flag do not count.
constexpr Qt::KeyboardModifiers canvasForeignModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

bool isCanvasTab(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && !(key.modifiers() & canvasForeignModifiers);
}

} // namespace

QSize CornerPinCanvas::fittedPictureSize(PixelSize device, int availableWidth)
{
    // A device side of zero or less counts as 1, so neither the aspect nor the division by it can
    // fail.
    const double aspect = static_cast<double>(std::max<qint64>(device.width, 1))
        / static_cast<double>(std::max<qint64>(device.height, 1));
    double width = std::max(availableWidth, 1);
    double height = width / aspect;
    // The width is tried first: 1920 × 1080 in 800 gives 800 × 450. If that is too high, the
    // height takes the maximum and the width follows from it, so the aspect holds either way.
    if (height > maximumPictureHeight) {
        height = maximumPictureHeight;
        width = height * aspect;
    }
    return QSize(std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height))));
}

CornerPinCanvas::CornerPinCanvas(CornerPinEditor& editor, int availableWidth, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_pictureSize(fittedPictureSize(editor.deviceSize(), availableWidth))
{
    // A handle centred on the picture's edge reaches beyond it; the margin on each side leaves
    // room for that. The size is fixed because the picture size is worked out only once.
    setFixedSize(m_pictureSize + QSize(2 * handleMargin, 2 * handleMargin));
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(vtr("Ecke ziehen oder mit 1–4/Tab wählen und mit den Pfeiltasten schieben"));
}

// Maps the pin's unit coordinates to the widget: x 0.25 on a picture 800 wide lies 200 right of
// the margin. dragTo() does the reverse, so the two must change together.
QPointF CornerPinCanvas::cornerPosition(int corner) const
{
    const RelativePoint point = m_editor.pin().corner(corner);
    return QPointF(handleMargin + point.x * m_pictureSize.width(), handleMargin + point.y * m_pictureSize.height());
}

bool CornerPinCanvas::event(QEvent* event)
{
    // Tab must be taken before the widget moves the focus on; a shortcut of
    // the same keys would take them from the canvas as well.
    if (event->type() == QEvent::KeyPress && isCanvasTab(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isArrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
            || key->key() == Qt::Key_Down;
        if ((isArrow || isCanvasTab(*key)) && !(key->modifiers() & canvasForeignModifiers)) {
            // An accepted override makes Qt deliver the key as a normal KeyPress instead of
            // running a shortcut. The digits are not claimed here, so a shortcut on 1 to 4 comes
            // before the canvas.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CornerPinCanvas::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(*event)) {
        event->accept();
        // Also sent when a key only selected another corner and the pin stayed as it was.
        Q_EMIT edited();
        update();
    } else {
        // An ignored key travels on to the parent widget, so keys such as Escape still work in a
        // surrounding dialog.
        event->ignore();
    }
}

bool CornerPinCanvas::handleKey(const QKeyEvent& key)
{
    if (key.modifiers() & canvasForeignModifiers) {
        return false;
    }
    const int step = key.modifiers().testFlag(Qt::ShiftModifier) ? CornerPinEditor::largeStep : 1;
    switch (key.key()) {
    case Qt::Key_Left:
        m_editor.nudge(-step, 0);
        return true;
    case Qt::Key_Right:
        m_editor.nudge(step, 0);
        return true;
    case Qt::Key_Up:
        m_editor.nudge(0, -step);
        return true;
    case Qt::Key_Down:
        m_editor.nudge(0, step);
        return true;
    case Qt::Key_Tab:
        m_editor.selectNext(key.modifiers().testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Backtab:
        m_editor.selectNext(true);
        return true;
    default:
        break;
    }
    const QString text = key.text();
    // Goes by the typed text, not the key code, so digits also work on layouts that need Shift for
    // them. '3' gives index 2.
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'4') {
        m_editor.select(text[0].unicode() - u'1');
        return true;
    }
    return false;
}

std::optional<int> CornerPinCanvas::handleAt(QPointF position) const
{
    // The last drawn handle lies on top.
    for (int corner = CornerPinEditor::cornerCount - 1; corner >= 0; --corner) {
        const QPointF offset = position - cornerPosition(corner);
        if (std::hypot(offset.x(), offset.y()) <= handleSize / 2.0) {
            return corner;
        }
    }
    return std::nullopt;
}

void CornerPinCanvas::dragTo(int corner, QPointF position)
{
    // With a margin of 20 and a picture 800 wide, x 420 becomes 0.5. A pointer outside the picture
    // gives values below 0 or above 1, which are passed to the editor as they are.
    m_editor.move(corner,
        RelativePoint{(position.x() - handleMargin) / m_pictureSize.width(),
            (position.y() - handleMargin) / m_pictureSize.height()});
    Q_EMIT edited();
    update();
}

void CornerPinCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press beside the handles leaves this empty, so the moves that follow drag nothing.
    m_dragged = handleAt(event->position());
    if (m_dragged) {
        // The corner moves to the pointer at once, so even a click off a handle's centre shifts it
        // and counts as an edit.
        dragTo(*m_dragged, event->position());
    }
    event->accept();
}

void CornerPinCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // The button is checked as well, so a drag whose release never arrived here does not go on
    // with the button up.
    if (m_dragged && event->buttons().testFlag(Qt::LeftButton)) {
        dragTo(*m_dragged, event->position());
    }
    event->accept();
}

void CornerPinCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragged.reset();
    }
    event->accept();
}

void CornerPinCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture(handleMargin, handleMargin, m_pictureSize.width(), m_pictureSize.height());
    painter.fillRect(picture, Qt::black);

    QPainterPath quad;
    // The corners are joined in index order, so their numbering must run around the quad;
    // otherwise its sides would cross.
    quad.moveTo(cornerPosition(0));
    for (int corner = 1; corner < CornerPinEditor::cornerCount; ++corner) {
        quad.lineTo(cornerPosition(corner));
    }
    quad.closeSubpath();
    QColor fill = Theme::highlight();
    fill.setAlphaF(0.15f);
    painter.fillPath(quad, fill);
    painter.strokePath(quad, QPen(Theme::highlight(), 2.0));

    painter.setPen(QPen(Theme::subtle(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(picture.adjusted(0.5, 0.5, -0.5, -0.5));

    QFont number = Theme::font(Theme::TextStyle::Caption);
    number.setBold(true);
    painter.setFont(number);
    // Handles come last, above the quad and frame. Their order must match handleAt(), which
    // searches from the highest index down.
    for (int corner = 0; corner < CornerPinEditor::cornerCount; ++corner) {
        const bool isSelected = corner == m_editor.selectedCorner();
        const QPointF centre = cornerPosition(corner);
        // The 2-point outline lies inside the 26-point frame.
        const QRectF circle(centre.x() - handleSize / 2.0 + 1.0, centre.y() - handleSize / 2.0 + 1.0,
            handleSize - 2.0, handleSize - 2.0);
        painter.setPen(QPen(Theme::highlight(), 2.0));
        painter.setBrush(isSelected ? Theme::highlight() : Theme::surfaceDark());
        painter.drawEllipse(circle);
        // The first pen drew the outline; this one colours the number, in contrast to the fill.
        painter.setPen(isSelected ? Theme::surfaceDark() : Theme::highlight());
        painter.drawText(circle, Qt::AlignCenter, QString::number(corner + 1));
    }
}

} // namespace vorlane
