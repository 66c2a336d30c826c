#pragma once

#include <QListView>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;
class QMimeData;

namespace vorlane {

class ReorderableListModel;

// A selectable list of items named by their ids. The owner keeps the items:
// it hands the ids in their order to setItems, says what a row shows through
// the row data function (and, for rows of its own look, an item delegate that
// reads IdRole), and makes every change itself in its callbacks:
// - drag of rows within the list → move handler, or, without one, the list
//   reorders its ids itself and reports them with itemsReordered;
// - drop of outside data in one of the drop formats → insert handler, with the
//   row index before which it landed;
// - the delete command (Delete or Backspace, or deleteSelection) → remove
//   handler with the selection;
// - double-click or Return (while the list itself has the focus, not an
//   editor inside it) → primary action with the selection;
// - context menu → the menu function fills a menu for the clicked row, or for
//   the whole selection when the clicked row is selected.
// While the list is not editable it offers no moving, no dropping and no
// delete; it still selects, opens the menu and runs the primary action.
class ReorderableList final : public QListView {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1; // QUuid of the row's item

    using RowData = std::function<QVariant(const QUuid& id, int role)>;
    using Insert = std::function<void(const QMimeData& data, int index)>;
    using Remove = std::function<void(const QSet<QUuid>& ids)>;
    // Rows in ascending order, and the row before which they go (0 … count).
    using Move = std::function<void(const QList<int>& rows, int destination)>;
    using PrimaryAction = std::function<void(const QSet<QUuid>& ids)>;
    using Menu = std::function<void(QMenu& menu, const QSet<QUuid>& ids)>;

    explicit ReorderableList(RowData rowData, QWidget* parent = nullptr);
    ~ReorderableList() override;

    const QList<QUuid>& items() const;
    // Shows these items; the selection keeps the ids that are still there.
    void setItems(const QList<QUuid>& ids);
    // Redraws every row after the items' contents changed.
    void refreshRows();

    QSet<QUuid> selectedIds() const;
    // Selects these ids (unknown ones are ignored) without reporting it.
    void setSelectedIds(const QSet<QUuid>& ids);

    bool isEditable() const { return m_isEditable; }
    void setEditable(bool editable);
    // The MIME formats that may be dropped from outside the list.
    void setDropFormats(const QStringList& formats);

    void setInsertHandler(Insert insert) { m_insert = std::move(insert); }
    void setRemoveHandler(Remove remove) { m_remove = std::move(remove); }
    // An empty function leaves the moving to the list.
    void setMoveHandler(Move move) { m_move = std::move(move); }
    void setPrimaryAction(PrimaryAction action) { m_primaryAction = std::move(action); }
    void setMenu(Menu menu) { m_menu = std::move(menu); }

    // The row before which something dropped at this viewport position lands.
    int insertionIndex(const QPoint& position) const;
    // The data a drag of these rows carries; only this list takes it.
    QMimeData* rowsMimeData(const QList<int>& rows) const;

public Q_SLOTS:
    // The delete command: hands the selection to the remove handler while the
    // list is editable.
    void deleteSelection();

Q_SIGNALS:
    // The operator changed the selection.
    void selectedIdsChanged(const QSet<QUuid>& ids);
    // The list moved rows itself (there is no move handler): the new order.
    void itemsReordered(const QList<QUuid>& ids);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void moveRows(QList<int> rows, int destination);
    void runPrimaryAction();
    // True while a widget inside the list (an editor over a row) has the focus.
    bool isEditorFocused() const;
    std::optional<QList<int>> ownRows(const QMimeData& data) const;

    ReorderableListModel* m_model;
    bool m_isEditable = true;
    bool m_isSettingSelection = false;
    Insert m_insert;
    Remove m_remove;
    Move m_move;
    PrimaryAction m_primaryAction;
    Menu m_menu;
};

} // namespace vorlane
