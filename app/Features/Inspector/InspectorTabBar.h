#pragma once

#include "Features/Inspector/InspectorTab.h"

#include <QWidget>

#include <array>

class QHBoxLayout;
class QToolButton;

namespace vorlane {

// The inspector's row of six tab buttons, each showing only its symbol with
// the tab's title as help. The shown tab is marked; tabs that cannot edit the
// selection are disabled. Pressing a button reports the choice; which tab is
// shown is the owner's to say.
class InspectorTabBar final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorTabBar(QWidget* parent = nullptr);

    // Docked wide, the buttons keep a narrow width at the leading edge;
    // otherwise they share the row.
    void setState(InspectorTab shown, const SelectedKinds& kinds, bool isWide);

    QToolButton* button(InspectorTab tab) const { return m_buttons[std::size_t(tab)]; }
    InspectorTab shown() const { return m_shown; }

Q_SIGNALS:
    void tabChosen(vorlane::InspectorTab tab);

private:
    QHBoxLayout* m_row;
    std::array<QToolButton*, 6> m_buttons{};
    InspectorTab m_shown = InspectorTab::general;
    bool m_isWide = false;
};

} // namespace vorlane
