#pragma once

#include "Features/CueList/CueColumn.h"
#include "Features/CueList/DocumentBindings.h"

#include <QWidget>

class QMenu;

namespace vorlane {

// Fills the menu with one switch per column, in column order, on while the
// column is shown; flipping one writes the whole new choice through the
// binding at once. Any column may be hidden, all of them too.
void fillCueColumnMenu(QMenu& menu, const Binding<CueColumnVisibility>& visibility);

// The title line above the rows: each visible column's title at the frame its
// cells have in the rows (with the bracket's place after "St"), in the caption
// font. Its context menu is the column menu.
class CueColumnHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int verticalPadding = 4;

    explicit CueColumnHeader(Binding<CueColumnVisibility> visibility, QWidget* parent = nullptr);

    // Draws the current choice again (after it changed elsewhere).
    void refresh();
    // The layout of the titles at the header's width.
    CueColumnLayout layout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Binding<CueColumnVisibility> m_visibility;
};

} // namespace vorlane
