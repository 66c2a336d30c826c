/*
 * Lays out one checkable button for each tab and keeps their marks, enabled states and widths in
 * step with the last setState call. A click does not switch the tab: it puts the check mark back
 * and emits tabChosen, and the mark moves only when setState names another tab. The constructor
 * calls setState with no kinds, so every button starts disabled.
 */
#include "Features/Inspector/InspectorTabBar.h"

#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vorlane {

namespace {

constexpr int tabButtonWideWidth = 56;
constexpr int tabButtonMinimumHeight = 28;

QString tabButtonStyle(bool isShown)
{
    if (!isShown) {
        return QStringLiteral("QToolButton { border: none; border-radius: 6px; background: transparent; }");
    }
    const QColor& color = Theme::highlight();
    return QStringLiteral("QToolButton { border: none; border-radius: 6px; color: %1;"
                          " background: rgba(%2, %3, %4, 38); }")
        .arg(color.name())
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

} // namespace

InspectorTabBar::InspectorTabBar(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(8, 4, 8, 4);
    m_row->setSpacing(4);
    for (InspectorTab tab : allInspectorTabs) {
        auto* button = new QToolButton;
        button->setIcon(systemSymbol(symbolName(tab)));
        button->setText(title(tab));
        button->setToolTip(title(tab));
        button->setAccessibleName(title(tab));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setMinimumHeight(tabButtonMinimumHeight);
        // Stored under the enum value, which is how button() finds it again.
        m_buttons[std::size_t(tab)] = button;
        m_row->addWidget(button, 1, Qt::AlignVCenter);
        // The shown tab stays checked: a press asks the owner, who answers
        // with setState.
        connect(button, &QToolButton::clicked, this, [this, tab, button] {
            // Qt has toggled the button before clicked arrives, so a press on the shown tab would
            // otherwise leave it unchecked. This runs before the signal so that a setState made by
            // a receiver has the last word.
            button->setChecked(tab == m_shown);
            Q_EMIT tabChosen(tab);
        });
    }
    m_row->addStretch(0);
    setState(InspectorTab::general, {}, false);
}

void InspectorTabBar::setState(InspectorTab shown, const SelectedKinds& kinds, bool isWide)
{
    // Style sheets and size limits are renewed only when the look changes. The first call passes
    // the same tab and width the members start with; there the missing check mark is what gets the
    // buttons styled.
    const bool styleChanges = shown != m_shown || isWide != m_isWide || !button(shown)->isChecked();
    m_shown = shown;
    m_isWide = isWide;
    for (InspectorTab tab : allInspectorTabs) {
        QToolButton* tabButton = button(tab);
        tabButton->setEnabled(isApplicable(tab, kinds));
        tabButton->setChecked(tab == shown);
        if (styleChanges) {
            tabButton->setStyleSheet(tabButtonStyle(tab == shown));
            // Equal maximum and minimum fix the width at 56 when wide; otherwise both limits are
            // lifted and the stretch factor shares out the row.
            tabButton->setMaximumWidth(isWide ? tabButtonWideWidth : QWIDGETSIZE_MAX);
            tabButton->setMinimumWidth(isWide ? tabButtonWideWidth : 0);
            tabButton->setSizePolicy(
                isWide ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_row->setStretchFactor(tabButton, isWide ? 0 : 1);
        }
    }
    // Wide, a spacer keeps the buttons at the leading edge.
    m_row->setStretch(m_row->count() - 1, isWide ? 1 : 0);
}

} // namespace vorlane
