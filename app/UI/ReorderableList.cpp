/*
 * Keeps a flat list of ids in a small model and turns view events into calls to the owner's
 * handlers. The selection model works in rows, but the list reports ids, which lets setItems carry
 * the selection across a model reset. A drag carries row numbers together with the model's key;
 * dropEvent compares that key to choose between moving rows and passing outside data to the insert
 * handler. Whether changes are allowed is stored in both the list and the model, and setEditable
 * keeps the two equal.
 */
#include "UI/ReorderableList.h"

#include "Foundation/MoveElements.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <vector>

namespace vorlane {

namespace {

const QString rowsFormat = QStringLiteral("application/x-de.ostravelk.vorlane.list-rows");

} // namespace

// The ids as rows; everything a row shows comes from the owner's function.
class ReorderableListModel final : public QAbstractListModel {
public:
    ReorderableListModel(ReorderableList::RowData rowData, QObject* parent)
        : QAbstractListModel(parent), rowData(std::move(rowData))
    {
    }

    // A valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(ids.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= ids.size()) {
            return {};
        }
        const QUuid& id = ids.at(index.row());
        if (role == ReorderableList::IdRole) {
            return QVariant::fromValue(id);
        }
        return rowData ? rowData(id, role) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Rows take no drops themselves: a drop lands between two rows.
        if (!index.isValid()) {
            return isEditable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
        }
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        if (isEditable) {
            flags |= Qt::ItemIsDragEnabled;
        }
        return flags;
    }

    QStringList mimeTypes() const override { return QStringList{rowsFormat} + dropFormats; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        QList<int> rows;
        for (const QModelIndex& index : indexes) {
            rows.append(index.row());
        }
        return rowsMimeData(rows);
    }

    QMimeData* rowsMimeData(QList<int> rows) const
    {
        // Duplicates go and the order becomes ascending: rows 3, 1, 3 are sent as 1, 3.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // ownRows reads the key and then the rows, so both places must keep this order.
        out << key << rows;
        auto* data = new QMimeData;
        data->setData(rowsFormat, bytes);
        return data;
    }

    // Yields no value for data of another format, damaged data or a drag from another list. The
    // row numbers are not checked against the current ids here; moveRows discards those out of
    // range.
    std::optional<QList<int>> ownRows(const QMimeData& data) const
    {
        if (!data.hasFormat(rowsFormat)) {
            return std::nullopt;
        }
        QDataStream in(data.data(rowsFormat));
        QUuid sender;
        QList<int> rows;
        in >> sender >> rows;
        if (in.status() != QDataStream::Ok || sender != key) {
            return std::nullopt;
        }
        return rows;
    }

    bool acceptsOutside(const QMimeData& data) const
    {
        // Without drop formats this is false, so outside data is refused.
        return std::any_of(dropFormats.begin(), dropFormats.end(),
                           [&](const QString& format) { return data.hasFormat(format); });
    }

    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return isEditable && data != nullptr && (ownRows(*data) || acceptsOutside(*data));
    }

    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override
    {
        // The list handles drops itself.
        return false;
    }

    void reset(const QList<QUuid>& newIds)
    {
        // The reset makes the view drop its selection and current index, which is why setItems
        // saves both beforehand.
        beginResetModel();
        ids = newIds;
        endResetModel();
    }

    ReorderableList::RowData rowData;
    QList<QUuid> ids;
    QStringList dropFormats;
    bool isEditable = true;
    // Tells this list's own row drags from those of another list.
    const QUuid key = QUuid::createUuid();
};

ReorderableList::ReorderableList(RowData rowData, QWidget* parent)
    : QListView(parent), m_model(new ReorderableListModel(std::move(rowData), this))
{
    // The view gets a new selection model here, so the connection to selectionModel() below has to
    // come afterwards.
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    setEditable(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_isSettingSelection) {
            Q_EMIT selectedIdsChanged(selectedIds());
        }
    });
}

ReorderableList::~ReorderableList() = default;

const QList<QUuid>& ReorderableList::items() const
{
    return m_model->ids;
}

void ReorderableList::setItems(const QList<QUuid>& ids)
{
    // The same ids in the same order may still have new contents, so the rows are redrawn without
    // a reset, leaving selection and scroll position alone.
    if (ids == m_model->ids) {
        refreshRows();
        return;
    }
    // Selection and current row are saved as ids before the reset, because row numbers may mean
    // other items afterwards.
    const QSet<QUuid> selected = selectedIds();
    const QModelIndex current = currentIndex();
    const std::optional<QUuid> currentId =
        current.isValid() ? std::optional(m_model->ids.at(current.row())) : std::nullopt;
    const int scrolled = verticalScrollBar()->value();
    m_model->reset(ids);
    setSelectedIds(selected);
    if (currentId) {
        const qsizetype row = ids.indexOf(*currentId);
        if (row >= 0) {
            // NoUpdate moves only the current index; the selection just restored stays as it is.
            selectionModel()->setCurrentIndex(m_model->index(int(row)), QItemSelectionModel::NoUpdate);
        }
    }
    // Comes after the current index is set, since that can scroll its row into view.
    verticalScrollBar()->setValue(scrolled);
    // setSelectedIds is silent, so a loss is reported here: with A and B selected and B gone from
    // the new ids, the signal carries A alone. If all selected ids survive, nothing is emitted.
    const QSet<QUuid> kept = selectedIds();
    if (kept != selected) {
        Q_EMIT selectedIdsChanged(kept);
    }
}

void ReorderableList::refreshRows()
{
    // An empty list has no first or last index to name in the signal.
    if (!m_model->ids.isEmpty()) {
        Q_EMIT m_model->dataChanged(m_model->index(0), m_model->index(int(m_model->ids.size()) - 1));
    }
}

QSet<QUuid> ReorderableList::selectedIds() const
{
    QSet<QUuid> ids;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        ids.insert(m_model->ids.at(index.row()));
    }
    return ids;
}

void ReorderableList::setSelectedIds(const QSet<QUuid>& ids)
{
    // The rows are gathered first and applied in one call; if no id matches, the empty selection
    // simply clears the old one.
    QItemSelection selection;
    for (int row = 0; row < m_model->ids.size(); ++row) {
        if (ids.contains(m_model->ids.at(row))) {
            selection.select(m_model->index(row), m_model->index(row));
        }
    }
    // selectionChanged arrives while select() is still running, so the flag needs to be set only
    // around that call to keep the connected lambda quiet.
    m_isSettingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_isSettingSelection = false;
}

void ReorderableList::setEditable(bool editable)
{
    // The list's flag guards its own handlers, the model's decides the item flags and whether a
    // drop is possible.
    m_isEditable = editable;
    m_model->isEditable = editable;
    setDragEnabled(editable);
    setAcceptDrops(editable);
    setDragDropMode(editable ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void ReorderableList::setDropFormats(const QStringList& formats)
{
    m_model->dropFormats = formats;
}

int ReorderableList::insertionIndex(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        // Below the last row (or in an empty list).
        return int(m_model->ids.size());
    }
    const QRect rect = visualRect(index);
    // The upper half of a row means before it, the lower half after it. For row 2 covering y 40 to
    // 59 the centre is 49, so y 48 gives 2 and y 49 gives 3.
    return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

QMimeData* ReorderableList::rowsMimeData(const QList<int>& rows) const
{
    return m_model->rowsMimeData(rows);
}

std::optional<QList<int>> ReorderableList::ownRows(const QMimeData& data) const
{
    return m_model->ownRows(data);
}

void ReorderableList::deleteSelection()
{
    const QSet<QUuid> ids = selectedIds();
    // The check sits here so that the keys and the public slot obey it alike; the handler never
    // receives an empty set.
    if (m_isEditable && m_remove && !ids.isEmpty()) {
        m_remove(ids);
    }
}

void ReorderableList::startDrag(Qt::DropActions)
{
    // The drop moves the rows; the drag must not remove anything afterwards,
    // as the standard drag of a view does after a move.
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (!m_isEditable || indexes.isEmpty()) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData(indexes));
    // exec returns only when the drag has ended. A drop on this same list may have reset the model
    // by then, so the indexes taken above must not be used after it.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void ReorderableList::dropEvent(QDropEvent* event)
{
    // The base class's dropEvent is not called, so auto-scrolling, the dragging state and the
    // painted drop indicator are cleared here, even for a drop that is then ignored.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    const QMimeData* data = event->mimeData();
    if (!m_isEditable || data == nullptr) {
        event->ignore();
        return;
    }
    const int index = insertionIndex(event->position().toPoint());
    // Own rows are tested first. Rows from another list carry a different key and count as outside
    // data, accepted only if they also offer one of the drop formats.
    if (const std::optional<QList<int>> rows = ownRows(*data)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        moveRows(*rows, index);
    } else if (m_model->acceptsOutside(*data)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (m_insert) {
            m_insert(*data, index);
        }
    } else {
        event->ignore();
    }
}

void ReorderableList::moveRows(QList<int> rows, int destination)
{
    const int count = int(m_model->ids.size());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The destination counts gaps with the dragged rows still in place: in a list of four rows, 4
    // means after the last one, even when row 0 is being moved.
    destination = std::clamp(destination, 0, count);
    if (rows.isEmpty()) {
        return;
    }
    // With a handler the list leaves its ids untouched; the new order shows once the owner passes
    // it to setItems.
    if (m_move) {
        m_move(rows, destination);
        return;
    }
    std::vector<QUuid> ids(m_model->ids.begin(), m_model->ids.end());
    const std::set<std::size_t> offsets(rows.begin(), rows.end());
    moveElements(ids, offsets, std::size_t(destination));
    const QList<QUuid> reordered(ids.begin(), ids.end());
    // Dropping rows back where they were changes nothing and is not reported.
    if (reordered == m_model->ids) {
        return;
    }
    // Set before the signal, so a receiver that calls items() already sees the new order.
    setItems(reordered);
    Q_EMIT itemsReordered(reordered);
}

void ReorderableList::runPrimaryAction()
{
    const QSet<QUuid> ids = selectedIds();
    if (m_primaryAction && !ids.isEmpty()) {
        m_primaryAction(ids);
    }
}

void ReorderableList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (event->modifiers() == Qt::NoModifier) {
            deleteSelection();
            event->accept();
            return;
        }
        break;
    // The keypad's Enter arrives with KeypadModifier, so that modifier is masked out; with any
    // other the press goes to the base class.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the list's own Return: an editor open over a row commits with
        // Return and passes the press on, and that must not start anything.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !isEditorFocused()) {
            runPrimaryAction();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

bool ReorderableList::isEditorFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != this && isAncestorOf(focus);
}

void ReorderableList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    // The index check keeps a double-click on empty space from running the action on whatever is
    // still selected.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        runPrimaryAction();
    }
}

void ReorderableList::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu) {
        return;
    }
    // A click on a selected row means the whole selection; on another row,
    // that row alone, leaving the selection as it is.
    const QModelIndex index = indexAt(event->pos());
    QSet<QUuid> ids;
    // A click on empty space leaves the set empty, and the menu function is still called with it.
    if (index.isValid()) {
        const QUuid& clicked = m_model->ids.at(index.row());
        ids = selectionModel()->isSelected(index) ? selectedIds() : QSet<QUuid>{clicked};
    }
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu(*menu, ids);
    // An empty menu is never shown and so never closes; it must be deleted by hand.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace vorlane
