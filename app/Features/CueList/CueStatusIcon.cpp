/*
 * Shows one cue status as a small widget: setStatus() stores the value, sets the tooltip and asks
 * for a repaint, and paintEvent() draws the symbol from the stored value.
 */
#include "Features/CueList/CueStatusIcon.h"

#include "Features/CueList/CueColumn.h"
#include "Features/CueList/CueRowPainter.h"
#include "UI/SystemSymbol.h"

#include <QPainter>

namespace vorlane {

CueStatusIcon::CueStatusIcon(std::optional<CueStatus> status, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(vorlane::minimumWidth(CueColumn::status));
    setMinimumHeight(CueRowPainter::symbolPixels);
    setStatus(status);
}

void CueStatusIcon::setStatus(std::optional<CueStatus> status)
{
    m_status = status;
    // Without a status the empty string removes the old tooltip.
    setToolTip(status ? help(*status) : QString());
    update();
}

void CueStatusIcon::paintEvent(QPaintEvent*)
{
    if (!m_status) {
        return;
    }
    const int pixels = CueRowPainter::symbolPixels;
    const QImage image = systemSymbolImage(symbolName(*m_status), pixels, color(*m_status));
    QPainter painter(this);
    // Centres the symbol; the minimum height set in the constructor keeps the vertical offset from
    // going negative.
    painter.drawImage(QPoint((width() - pixels) / 2, (height() - pixels) / 2), image);
}

} // namespace vorlane
