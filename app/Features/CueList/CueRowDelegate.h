#pragma once

#include "Features/CueList/CueColumn.h"
#include "Features/CueList/CueGroupHeaderRow.h"
#include "Features/CueList/CueRowModel.h"
#include "Features/CueList/SymbolCache.h"
#include "Model/CueEdit.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QMouseEvent;
class QTimer;

namespace vorlane {

class Clock;
class ReorderableList;

// A group header row of the list: the group and what the panel computed for it.
struct CueGroupHeaderEntry {
    CueGroup group;
    CueGroupHeaderValues values;
    friend bool operator==(const CueGroupHeaderEntry&, const CueGroupHeaderEntry&) = default;
};

// One row of the cue list as the panel built it.
using CueListEntry = std::variant<CueRowModel, CueGroupHeaderEntry>;

// The entry's cue row or group header; null for the other kind and for none.
inline const CueRowModel* cueRowOf(const CueListEntry* entry)
{
    return entry ? std::get_if<CueRowModel>(entry) : nullptr;
}
inline const CueGroupHeaderEntry* groupHeaderOf(const CueListEntry* entry)
{
    return entry ? std::get_if<CueGroupHeaderEntry>(entry) : nullptr;
}

// The rows of the cue list on a ReorderableList. Rows are painted, not built of
// widgets, so that a list of thousands of cues scrolls smoothly; one real
// editor at a time opens over the cell that is clicked (a text field, a
// duration field or a pop-up), and the header of a group becomes its real
// controls while the pointer is over it. Every change goes out through the
// handlers as one edit; the rows change only when the owner hands in new
// entries. Only the player cells of running cues are redrawn, every 0.1 s.
//
// In a locked list no cell opens an editor and group headers take no input,
// but the player buttons of running cues still work.
class CueRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QUuid& cueID, const CueEdit& edit)> edit;
        std::function<void(const QUuid& cueID, CuePlayerCommand command)> player;
        // A group's name, mode, shuffle, crossfade or collapse, as the whole group.
        std::function<void(const CueGroup& group)> group;
        std::function<void(const QUuid& groupID, const std::optional<QUuid>& outputID)> groupOutput;
    };

    // Becomes the list's item delegate; the list and the clock (which the
    // players read) must outlive it.
    CueRowDelegate(ReorderableList& list, const Clock& clock, Handlers handlers);
    ~CueRowDelegate() override;

    // Shows these rows: the list's items become their ids, in order. Gives
    // back the rows shown before, so that a caller that builds long lists
    // again and again can reuse their memory.
    std::vector<CueListEntry> setEntries(std::vector<CueListEntry> entries);
    const CueListEntry* entry(const QUuid& id) const;
    // Replaces the shown entries with these ids (others are ignored) and
    // redraws only their rows: the list's items stay as they are.
    void updateEntries(std::vector<CueListEntry> changed);
    const std::vector<CueListEntry>& entries() const { return m_entries; }

    const CueColumnVisibility& columns() const { return m_columns; }
    void setColumns(const CueColumnVisibility& columns);
    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked);

    // The column layout at the list's current width.
    CueColumnLayout layout() const;

    // What a click in a cell does: opens the cell's editor and returns it; null
    // (and nothing opens) where nothing can be edited: a locked list, a hidden
    // column, a sound cue's output, a duration shown as text, a disabled
    // post-wait or a follow action set by the group.
    QWidget* openCellEditor(const QUuid& cueID, CueColumn column);
    // What moving the pointer over a group header does: its real controls.
    // Null in a locked list.
    CueGroupHeaderRow* openGroupHeader(const QUuid& groupID);
    QWidget* openEditor() const { return m_editor; }
    // How long a click waits for a second click before it opens an editor;
    // negative (the default) takes the platform's double-click interval.
    void setEditDelay(int milliseconds) { m_editDelayMs = milliseconds; }
    void closeEditor();

    // The cues whose players the timer redraws; the timer runs while there are
    // any.
    std::vector<QUuid> tickingRows() const;
    bool isTicking() const;
    // One beat of the timer: asks for a redraw of the player cells of the
    // running rows that are in view, and returns what it asked for.
    QRegion tick();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending {
        QUuid id;
        std::optional<CueColumn> column; // none: a group header
    };

    QModelIndex indexOf(const QUuid& id) const;
    void collectTicking();
    QWidget* open(const QUuid& id, std::optional<CueColumn> column);
    QWidget* makeCellEditor(QWidget* parent, const CueRowModel& model, CueColumn column) const;
    void closeEditorLater();
    void hoverAt(const QPoint& position);
    bool mouseEvent(QMouseEvent* event); // true when the click was used up
    bool focusIsInEditor() const;
    void updateTimer();
    void sendEdit(const QUuid& cueID, const CueEdit& edit) const;
    void bindHeader(CueGroupHeaderRow* header, const QUuid& id);
    CueGroupHeaderRow& headerPainter() const;

    ReorderableList& m_list;
    const Clock& m_clock;
    Handlers m_handlers;
    std::vector<CueListEntry> m_entries;
    QHash<QUuid, int> m_rowOf;
    std::vector<QUuid> m_ticking;
    CueColumnVisibility m_columns = CueColumnVisibility::hiddenByDefault();
    bool m_isLocked = false;
    std::optional<Pending> m_pending;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorIndex;
    std::optional<Pending> m_pressed;
    std::optional<Pending> m_toOpen;
    int m_editDelayMs = -1;
    // Compared, never followed: the list may be half destroyed when its
    // viewport's last events arrive, and asking it for the viewport then is
    // no longer a call on a list.
    const QObject* m_viewport = nullptr;
    QTimer* m_timer;
    QTimer* m_openTimer;
    mutable SymbolCache m_symbols;
    // Draws the group header rows that have no controls open.
    mutable QPointer<CueGroupHeaderRow> m_headerPainter;
    struct HeaderPicture {
        CueGroupHeaderEntry entry;
        QPixmap pixmap;
    };
    mutable QHash<QUuid, HeaderPicture> m_headerPictures;
};

} // namespace vorlane
