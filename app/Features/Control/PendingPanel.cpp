/*
 * Paints a flat dark surface with the title on it and gives the same title to accessibility tools.
 */
#include "Features/Control/PendingPanel.h"

#include "UI/Theme.h"

#include <QPainter>

namespace vorlane {

PendingPanel::PendingPanel(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAccessibleName(title);
}

void PendingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surfaceDark());
    painter.setPen(Theme::textSecondary());
    painter.setFont(Theme::font(Theme::TextStyle::Headline));
    // The inset leaves the wrapped text no room once the panel is 24 pixels wide or less.
    painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, m_title);
}

} // namespace vorlane
