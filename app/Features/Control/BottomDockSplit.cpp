/*
 * Stacks an upper and a lower view with a handle between them and sets their geometry by hand,
 * without a layout. The wanted height is stored as given from outside; the bounds are applied when
 * it is shown, so a split that grows again can show the full wanted height. Mouse events of the
 * handle arrive through an event filter: a press notes the position, moves compute the new height
 * from the start of the drag, and a change is laid out at once and then reported by signal.
 */
#include "Features/Control/BottomDockSplit.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vorlane {

namespace {

// The divider line the operator drags.
class BottomDockHandle final : public QWidget {
public:
    explicit BottomDockHandle(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::SizeVerCursor);
        setToolTip(vtr("Ziehen, um die Höhe des Inspektors zu ändern"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int middle = height() / 2;
        painter.fillRect(0, middle, width(), 1, Theme::subtle());
    }
};

} // namespace

double BottomDockSplit::shownHeight(double wantedHeight, double splitHeight)
{
    // A split 600 high leaves 600 - 6 - 220 = 374 for the lower view, so a wanted 500 shows as
    // 374. At 300 high just 74 would remain; the lower minimum of 140 wins and the upper view goes
    // below its own.
    const double upper = std::max(minimumBottomHeight, splitHeight - handleHeight - minimumTopHeight);
    return std::min(std::max(minimumBottomHeight, wantedHeight), upper);
}

double BottomDockSplit::draggedHeight(double startHeight, double translation, double available)
{
    const double upper = std::max(minimumBottomHeight, available - minimumTopHeight);
    return std::min(upper, std::max(minimumBottomHeight, startHeight - translation));
}

BottomDockSplit::BottomDockSplit(QWidget* top, double bottomHeight, QWidget* parent)
    : QWidget(parent), m_top(top), m_handle(new BottomDockHandle(this)), m_bottomHeight(bottomHeight)
{
    m_top->setParent(this);
    m_handle->installEventFilter(this);
    m_handle->hide();
}

void BottomDockSplit::setBottom(QWidget* bottom)
{
    if (m_bottom == bottom) {
        return;
    }
    // A view that has since got another parent is no longer the split's to hide or release.
    if (m_bottom && m_bottom->parent() == this) {
        m_bottom->hide();
        m_bottom->setParent(nullptr);
    }
    m_bottom = bottom;
    m_dragStartHeight.reset();
    if (m_bottom) {
        m_bottom->setParent(this);
        m_bottom->show();
    }
    m_handle->setVisible(m_bottom != nullptr);
    place();
}

void BottomDockSplit::setBottomHeight(double height)
{
    // A height reported by a drag comes back through the settings; it equals the stored one and
    // lays out nothing.
    if (m_bottomHeight == height) {
        return;
    }
    m_bottomHeight = height;
    place();
}

double BottomDockSplit::currentBottomHeight() const
{
    return m_bottom ? shownHeight(m_bottomHeight, height()) : 0.0;
}

void BottomDockSplit::resizeEvent(QResizeEvent*)
{
    place();
}

void BottomDockSplit::place()
{
    // Clipped by their frames: each view gets exactly its share.
    if (!m_bottom) {
        m_top->setGeometry(rect());
        return;
    }
    const int lower = int(std::lround(currentBottomHeight()));
    const int handle = int(handleHeight);
    const int upper = std::max(0, height() - handle - lower);
    m_top->setGeometry(0, 0, width(), upper);
    m_handle->setGeometry(0, upper, width(), handle);
    m_bottom->setGeometry(0, upper + handle, width(), lower);
}

bool BottomDockSplit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        // Global coordinates, because the handle moves with the drag and its own coordinates would
        // move along.
        m_dragStartY = mouse->globalPosition().y();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            return false;
        }
        const double translation = mouse->globalPosition().y() - m_dragStartY;
        // A drag starts at 1 point of movement, from the height shown then.
        if (!m_dragStartHeight && std::abs(translation) < 1.0) {
            return true;
        }
        if (!m_dragStartHeight) {
            m_dragStartHeight = currentBottomHeight();
        }
        // The local height hides the widget's function of that name, hence this->. With a split
        // 600 high, 594 are available; a drag from 260 by -50 gives 310.
        const double height = draggedHeight(*m_dragStartHeight, translation, this->height() - handleHeight);
        if (height != m_bottomHeight) {
            m_bottomHeight = height;
            place();
            Q_EMIT bottomHeightChanged(height);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragStartHeight.reset();
        return true;
    default:
        return false;
    }
}

} // namespace vorlane
