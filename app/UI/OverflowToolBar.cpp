/*
 * Places buttons in a row from left to right and hides those that do not fit behind a "More"
 * button. Adding a button or resizing the bar runs the placement again. The hidden flag it sets on
 * a button is the only record of overflow, and the menu is built from it on opening.
 */
#include "UI/OverflowToolBar.h"

#include "Foundation/Tr.h"
#include "UI/SystemSymbol.h"

#include <QAction>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace vorlane {

namespace {

// The size a layout would give the button: its hint within its limits.
QSize preferredSize(const QWidget* button)
{
    return button->sizeHint().expandedTo(button->minimumSize()).boundedTo(button->maximumSize());
}

} // namespace

OverflowToolBar::OverflowToolBar(QWidget* parent)
    : QWidget(parent), m_more(new QToolButton(this)), m_moreMenu(new QMenu(m_more))
{
    m_more->setIcon(systemSymbol(u"ellipsis.circle"));
    m_more->setText(vtr("Mehr"));
    m_more->setToolTip(vtr("Weitere Befehle"));
    m_more->setAccessibleName(vtr("Mehr"));
    m_more->setAutoRaise(true);
    m_more->setFocusPolicy(Qt::NoFocus);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(m_moreMenu);
    m_more->hide();
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this] { fillMoreMenu(); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void OverflowToolBar::addButton(QToolButton* button)
{
    // Reparenting makes the bar the button's owner and hides the button; layOut() shows it again
    // if it fits.
    button->setParent(this);
    m_buttons.push_back(button);
    updateGeometry();
    layOut();
}

std::vector<QToolButton*> OverflowToolBar::overflowing() const
{
    std::vector<QToolButton*> hidden;
    for (QToolButton* button : m_buttons) {
        // Tests the button's own flag; isVisible() would also be false for a fitting button while
        // the bar itself is not shown.
        if (button->isHidden()) {
            hidden.push_back(button);
        }
    }
    return hidden;
}

QSize OverflowToolBar::sizeHint() const
{
    int width = 0;
    int height = preferredSize(m_more).height();
    for (const QToolButton* button : m_buttons) {
        // The gap is added only between buttons, so three buttons count two gaps.
        width += preferredSize(button).width() + (width > 0 ? m_spacing : 0);
        height = std::max(height, preferredSize(button).height());
    }
    return {width, height};
}

QSize OverflowToolBar::minimumSizeHint() const
{
    // The bar may shrink until only the "More" button is left.
    return {m_buttons.empty() ? 0 : preferredSize(m_more).width(), sizeHint().height()};
}

void OverflowToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void OverflowToolBar::layOut()
{
    // The buttons are placed here rather than by a layout: hiding one from a
    // layout while it lays out would ask for another round of layout.
    const bool fitsAll = sizeHint().width() <= width();
    // With a width of 100, a "More" button of 24 and a gap of 4, 72 remain: of four buttons 30
    // wide, two fit, ending at 64.
    const int available = fitsAll ? width() : width() - preferredSize(m_more).width() - m_spacing;
    int x = 0;
    bool full = false;
    for (QToolButton* button : m_buttons) {
        const QSize size = preferredSize(button);
        // Once one button does not fit, the later ones go too, even narrower ones, so the menu
        // continues the row in order.
        full = full || x + size.width() > available;
        button->setHidden(full);
        if (!full) {
            button->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width() + m_spacing;
        }
    }
    m_more->setVisible(!fitsAll && !m_buttons.empty());
    const QSize more = preferredSize(m_more);
    // Follows the last shown button, x already including the gap, but is held inside the right
    // edge and never starts below 0.
    m_more->setGeometry(std::min(x, std::max(0, width() - more.width())), (height() - more.height()) / 2, more.width(),
        more.height());
}

void OverflowToolBar::fillMoreMenu()
{
    m_moreMenu->clear();
    for (QToolButton* button : overflowing()) {
        if (QMenu* menu = button->menu()) {
            QAction* entry = m_moreMenu->addMenu(menu);
            entry->setText(button->text());
            entry->setIcon(button->icon());
        } else if (QAction* action = button->defaultAction()) {
            // The button's own action is shared, so its enabled and checked states carry over.
            m_moreMenu->addAction(action);
        }
    }
}

} // namespace vorlane
