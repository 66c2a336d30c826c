#pragma once

#include <QWidget>

#include <vector>

class QMenu;
class QToolButton;

namespace vorlane {

// A row of tool buttons that never cuts one off: given less width than all of
// them need, it shows as many as fit from the leading end and gathers the rest
// in the menu of a trailing "Mehr" button. A button with a menu of its own
// appears there as a submenu, any other as its default action, so each entry
// keeps its enabled state and its shortcut.
class OverflowToolBar final : public QWidget {
    Q_OBJECT
public:
    explicit OverflowToolBar(QWidget* parent = nullptr);

    // Appends a button; the bar takes it over. A button without a default
    // action needs a menu.
    void addButton(QToolButton* button);

    QToolButton* moreButton() const { return m_more; }
    // The buttons that did not fit at the current width, in their order.
    std::vector<QToolButton*> overflowing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void fillMoreMenu();

    std::vector<QToolButton*> m_buttons;
    QToolButton* m_more;
    QMenu* m_moreMenu;
    int m_spacing = 2;
};

} // namespace vorlane
