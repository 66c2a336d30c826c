#include "UI/HorizontalOverflow.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace vorlane {

HorizontalOverflow::HorizontalOverflow(int minimumWidth, QWidget* content, QWidget* parent)
    : QScrollArea(parent), m_minimumWidth(minimumWidth)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is sized here, not by the scroll area's own rule, which
    // would also widen it to its layout's minimum.
    setWidgetResizable(false);
    setWidget(content);
    updateScrolling();
}

void HorizontalOverflow::setMinimumContentWidth(int width)
{
    if (width != m_minimumWidth) {
        m_minimumWidth = width;
        updateScrolling();
        layoutContent();
    }
}

void HorizontalOverflow::resizeEvent(QResizeEvent* event)
{
    updateScrolling();
    QScrollArea::resizeEvent(event);
    layoutContent();
}

bool HorizontalOverflow::viewportEvent(QEvent* event)
{
    // The viewport loses height when the scroll bar appears.
    if (event->type() == QEvent::Resize) {
        layoutContent();
    }
    return QScrollArea::viewportEvent(event);
}

void HorizontalOverflow::updateScrolling()
{
    setHorizontalScrollBarPolicy(scrolls() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void HorizontalOverflow::layoutContent()
{
    if (QWidget* content = widget()) {
        content->resize(std::max(viewport()->width(), m_minimumWidth), viewport()->height());
    }
}

} // namespace vorlane
