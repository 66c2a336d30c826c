/*
 * Paints the column titles above the cue list and offers the menu that shows or hides columns. The
 * header keeps no copy of the choice: size, painting and menu all read it through the binding. A
 * flipped menu switch writes the changed choice back through that binding, and the header then
 * asks for a new size and repaints.
 */
#include "Features/CueList/CueColumnHeader.h"

#include "UI/Theme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace vorlane {

namespace {

QFont headerFont()
{
    QFont font = Theme::font(Theme::TextStyle::Caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

void fillCueColumnMenu(QMenu& menu, const Binding<CueColumnVisibility>& visibility)
{
    const CueColumnVisibility current = visibility.get();
    for (CueColumn column : allCueColumns) {
        QAction* action = menu.addAction(menuLabel(column));
        action->setCheckable(true);
        action->setChecked(current.isVisible(column));
        // The choice is read again when the switch is flipped instead of reusing `current`, so a
        // change made while the menu was open is kept. Membership in `hidden` decides the
        // direction, not the action's check mark.
        QObject::connect(action, &QAction::triggered, &menu, [visibility, column] {
            CueColumnVisibility changed = visibility.get();
            if (changed.hidden.contains(column)) {
                changed.hidden.remove(column);
            } else {
                changed.hidden.insert(column);
            }
            visibility.set(changed);
        });
    }
}

CueColumnHeader::CueColumnHeader(Binding<CueColumnVisibility> visibility, QWidget* parent)
    : QWidget(parent), m_visibility(std::move(visibility))
{
    // Set on the widget itself so that fontMetrics() in sizeHint and the painter in paintEvent
    // measure and draw with the same font.
    setFont(headerFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CueColumnHeader::refresh()
{
    // Hiding a column changes the minimum width that sizeHint reports, so a repaint alone would
    // leave the parent layout with the old size.
    updateGeometry();
    update();
}

CueColumnLayout CueColumnHeader::layout() const
{
    return CueColumnLayout::of(m_visibility.get(), width());
}

QSize CueColumnHeader::sizeHint() const
{
    return QSize(m_visibility.get().minimumWidth(), fontMetrics().height() + 2 * verticalPadding);
}

QSize CueColumnHeader::minimumSizeHint() const
{
    return sizeHint();
}

void CueColumnHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Theme::textSecondary());
    const QRect line = rect().adjusted(0, verticalPadding, 0, -verticalPadding);
    for (const CueColumnFrame& frame : layout().frames) {
        const QRect cell(frame.x, line.top(), frame.width, line.height());
        painter.drawText(cell, alignment(frame.column) | Qt::AlignVCenter | Qt::TextSingleLine, title(frame.column));
    }
}

void CueColumnHeader::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself when closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<CueColumnHeader> self(this);
    fillCueColumnMenu(*menu, Binding<CueColumnVisibility>{m_visibility.get, [self](const CueColumnVisibility& changed) {
                                                              if (self) {
                                                                  self->m_visibility.set(changed);
                                                                  self->refresh();
                                                              }
                                                          }});
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace vorlane
