/*
 * Opens, fills, places and closes the single editor that can lie over a row. A request goes
 * through open(), which notes the row and column in m_pending and then asks the list for a
 * persistent editor. The view calls back into createEditor and updateEditorGeometry, and both read
 * m_pending to learn what to build and where to put it. Edits leave through the handlers while the
 * operator works, so closing an editor has nothing left to save. m_pending, m_editor and
 * m_editorIndex belong together and are reset together in closeEditor.
 */
#include "Features/CueList/CueRowDelegate.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Features/CueList/CueRowPainter.h"
#include "Foundation/Tr.h"
#include "UI/DurationField.h"
#include "UI/ReorderableList.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

// The editors a click opens over a cell, and the real controls of a group
// header, one at a time.

namespace vorlane {

namespace {


// Whether a click in the column can open an editor for this cue.
bool isEditable(const CueRowModel& model, CueColumn column)
{
    switch (column) {
    case CueColumn::number:
    case CueColumn::name:
    case CueColumn::wait:
        return true;
    case CueColumn::output:
        return !model.isAudio();
    case CueColumn::duration:
        return durationCell(model).kind == DurationCell::Kind::editable;
    case CueColumn::followAction:
        return followCell(model).isEnabled;
    case CueColumn::postWait:
        return postWaitCell(model).isEnabled;
    case CueColumn::status:
    case CueColumn::remaining:
        return false;
    }
    // Reached only by a value outside the named columns. The switch has no default, so a compiler
    // that checks enum switches can point out a new column.
    return false;
}

// The number and name editors are line edits themselves, others may hold one inside. Null for a
// null editor or one without a line edit.
QLineEdit* textEditor(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        return line;
    }
    return editor ? editor->findChild<QLineEdit*>() : nullptr;
}

} // namespace

QWidget* CueRowDelegate::openCellEditor(const QUuid& cueID, CueColumn column)
{
    // All refusals come before open(), so a click on a cell that cannot be edited leaves an editor
    // that is already open in place.
    const CueRowModel* model = cueRowOf(entry(cueID));
    if (m_isLocked || model == nullptr || !m_columns.isVisible(column) || !isEditable(*model, column)) {
        return nullptr;
    }
    QWidget* editor = open(cueID, column);
    if (editor == nullptr) {
        return nullptr;
    }
    // With everything selected, the first key typed replaces the old value. A disabled line edit
    // is passed over and a combo box is looked for instead.
    if (QLineEdit* text = textEditor(editor); text != nullptr && text->isEnabled()) {
        text->setFocus(Qt::MouseFocusReason);
        text->selectAll();
    } else if (auto* combo = editor->findChild<QComboBox*>(); combo != nullptr) {
        combo->setFocus(Qt::MouseFocusReason);
        // The click that opened the pop-up field also opens its list.
        QTimer::singleShot(0, combo, [combo] {
            // The timer fires after control is back in the event loop; by then the editor may have
            // been closed and hidden. If the combo box is already deleted, Qt drops the call.
            if (combo->isVisible()) {
                combo->showPopup();
            }
        });
    }
    return editor;
}

CueGroupHeaderRow* CueRowDelegate::openGroupHeader(const QUuid& groupID)
{
    if (m_isLocked || groupHeaderOf(entry(groupID)) == nullptr) {
        return nullptr;
    }
    // hoverAt calls this on each pointer move over the header, so the open controls are handed
    // back instead of being rebuilt under the pointer.
    if (m_editor && m_pending && m_pending->id == groupID && !m_pending->column) {
        return static_cast<CueGroupHeaderRow*>(m_editor.data());
    }
    return static_cast<CueGroupHeaderRow*>(open(groupID, std::nullopt));
}

QWidget* CueRowDelegate::open(const QUuid& id, std::optional<CueColumn> column)
{
    // Has to come before m_pending is set, because closing resets it.
    closeEditor();
    const QModelIndex index = indexOf(id);
    if (!index.isValid()) {
        return nullptr;
    }
    // Set before the view is asked: openPersistentEditor calls createEditor while it runs, and
    // that returns null without a matching m_pending.
    m_pending = Pending{id, column};
    m_list.openPersistentEditor(index);
    m_editor = m_list.indexWidget(index);
    m_editorIndex = index;
    if (!m_editor) {
        m_pending.reset();
    }
    return m_editor;
}

void CueRowDelegate::closeEditor()
{
    // The persistent index becomes invalid when its row leaves the model. The view can then no
    // longer close the editor by index, so the widget is hidden and deleted here.
    if (m_editorIndex.isValid() && m_list.isPersistentEditorOpen(m_editorIndex)) {
        m_list.closePersistentEditor(m_editorIndex);
    } else if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_editor.clear();
    m_editorIndex = QPersistentModelIndex();
    m_pending.reset();
}

void CueRowDelegate::closeEditorLater()
{
    // Not inside the editor's own signal: the editor goes once it returned.
    QPointer<QWidget> editor = m_editor;
    QTimer::singleShot(0, this, [this, editor] {
        // Another editor may have opened in the meantime. If cell A asks to close and a click
        // opens cell B first, m_editor is B and the late call does nothing.
        if (editor && editor == m_editor) {
            closeEditor();
        }
    });
}

void CueRowDelegate::bindHeader(CueGroupHeaderRow* header, const QUuid& id)
{
    const CueGroupHeaderEntry* group = groupHeaderOf(entry(id));
    if (group == nullptr) {
        return;
    }
    // The group is looked up by id on each read, since setEntries and updateEntries replace the
    // entries while the header is open. A group that is gone reads as an empty one with the same
    // id.
    header->setGroup(Binding<CueGroup>{[this, id] {
                                           const CueGroupHeaderEntry* current = groupHeaderOf(entry(id));
                                           return current ? current->group : CueGroup::empty(id, QString());
                                       },
                         [this, id](const CueGroup& changed) {
                             // Kept at once, so that a second change before the
                             // owner hands in new entries builds on the first.
                             const auto row = m_rowOf.constFind(id);
                             if (row != m_rowOf.cend()) {
                                 std::get<CueGroupHeaderEntry>(m_entries[std::size_t(*row)]).group = changed;
                             }
                             if (m_handlers.group) {
                                 m_handlers.group(changed);
                             }
                         }},
        group->values, [this, id](const std::optional<QUuid>& output) {
            // Unlike a change of the group, a new output is not kept in m_entries; the header's
            // values change when the owner hands in new entries.
            if (m_handlers.groupOutput) {
                m_handlers.groupOutput(id, output);
            }
        });
}

void CueRowDelegate::sendEdit(const QUuid& cueID, const CueEdit& edit) const
{
    if (m_handlers.edit) {
        m_handlers.edit(cueID, edit);
    }
}

QWidget* CueRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // An id without a row gives -1, which matches no valid index, so an editor is made for the
    // pending row alone.
    if (!m_pending || index.row() != m_rowOf.value(m_pending->id, -1)) {
        return nullptr;
    }
    const QUuid id = m_pending->id;
    auto* self = const_cast<CueRowDelegate*>(this);
    if (!m_pending->column) {
        const CueGroupHeaderEntry* group = groupHeaderOf(entry(id));
        if (group == nullptr) {
            return nullptr;
        }
        auto* header = new CueGroupHeaderRow({}, {}, {}, parent);
        self->bindHeader(header, id);
        header->setAutoFillBackground(true);
        return header;
    }
    const CueRowModel* model = cueRowOf(entry(id));
    return model ? makeCellEditor(parent, *model, *m_pending->column) : nullptr;
}

QWidget* CueRowDelegate::makeCellEditor(QWidget* parent, const CueRowModel& model, CueColumn column) const
{
    const QUuid id = model.cue.id;
    auto* self = const_cast<CueRowDelegate*>(this);
    // Captures the id, not the model: the model lies in m_entries and can be replaced while the
    // editor is open.
    const CueEditHandler onEdit = [self, id](const CueEdit& edit) { self->sendEdit(id, edit); };
    QWidget* editor = nullptr;
    switch (column) {
    case CueColumn::number:
    case CueColumn::name: {
        auto* text = new QLineEdit(parent);
        const bool isNumber = column == CueColumn::number;
        text->setText(isNumber ? model.cue.number : model.cue.name);
        // The display name is shown as it is, never looked up as a text key.
        text->setPlaceholderText(isNumber ? vtr("Nr.") : model.displayName());
        text->setAccessibleName(isNumber ? vtr("Nr.") : vtr("Name"));
        if (isNumber) {
            text->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
        } else if (model.isMissing()) {
            // As the row shows it: the name of a cue that lost its medium or target.
            QPalette palette = text->palette();
            palette.setColor(QPalette::Text, Theme::critical());
            palette.setColor(QPalette::PlaceholderText, Theme::critical());
            text->setPalette(palette);
        }
        // textEdited reports typing but not setText. Each change goes out at once: typing 12 sends
        // "1", then "12".
        connect(text, &QLineEdit::textEdited, self, [onEdit, isNumber](const QString& typed) {
            onEdit(isNumber ? CueEdit{CueEdit::Number{typed}} : CueEdit{CueEdit::Name{typed}});
        });
        editor = text;
        break;
    }
    case CueColumn::wait: {
        auto* field = new DurationField(Cue::waitRange.lower, Cue::waitRange.upper, std::nullopt, cueDurationFieldWidth, parent);
        // Filled before the signal is connected, so the starting value cannot go out as an edit.
        field->setSeconds(model.cue.wait);
        connect(field, &DurationField::secondsEdited, self,
            [onEdit](double seconds) { onEdit(CueEdit{CueEdit::Wait{seconds}}); });
        editor = field;
        break;
    }
    case CueColumn::output:
        editor = new CueOutputPicker(model, onEdit, parent);
        break;
    case CueColumn::duration:
        editor = new CueDurationField(model, onEdit, std::nullopt, parent);
        break;
    case CueColumn::followAction:
        editor = new CueFollowPicker(model, onEdit, parent);
        break;
    case CueColumn::postWait:
        editor = new CuePostWaitField(model, onEdit, std::nullopt, parent);
        break;
    case CueColumn::status:
    case CueColumn::remaining:
        return nullptr;
    }
    // Covers the painted cell underneath, which would otherwise show through.
    editor->setAutoFillBackground(true);
    if (QLineEdit* text = textEditor(editor)) {
        connect(text, &QLineEdit::editingFinished, self, [self] { self->closeEditorLater(); });
    }
    // activated also comes when the operator picks the entry that was already chosen, so the
    // editor closes then too.
    if (auto* combo = editor->findChild<QComboBox*>()) {
        connect(combo, &QComboBox::activated, self, [self] { self->closeEditorLater(); });
    }
    return editor;
}

void CueRowDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // An open editor keeps what the operator is typing; the rows show the
    // project once it is closed.
}

void CueRowDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // Edits went out through the handlers as they were made.
}

void CueRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // A group header takes the whole row.
    if (!m_pending || !m_pending->column) {
        editor->setGeometry(option.rect);
        return;
    }
    const CueColumnLayout columns = layout();
    QRect cell = CueRowPainter::cellRect(columns, *m_pending->column, option.rect);
    // The name may fill just part of its column, so the editor goes where the painter puts the
    // text. Without such a part the whole cell is used.
    if (const CueRowModel* model = cueRowOf(entry(m_pending->id)); model && *m_pending->column == CueColumn::name) {
        for (const CueRowPainter::Part& part : CueRowPainter::parts(*model, columns, option.rect)) {
            if (part.kind == CueRowPainter::Part::Kind::name) {
                cell = part.rect;
            }
        }
    }
    if (*m_pending->column == CueColumn::wait) {
        // Keeps the right edge and moves the left one in. A cell from 100 to 179 with a field
        // width of 60 starts at 180 - 60 = 120; a cell narrower than the field keeps its own left
        // edge.
        cell.setLeft(std::max(cell.left(), cell.right() + 1 - cueWaitFieldWidth()));
    }
    // At least 22 high but no higher than the row. In a row from 0 with height 44, a hint of 18
    // gives 22, and the top is 21 - 11 + 1 = 11, which leaves 11 above and below.
    const int height = std::min(option.rect.height(), std::max(editor->sizeHint().height(), 22));
    editor->setGeometry(cell.left(), option.rect.center().y() - height / 2 + 1, cell.width(), height);
}

} // namespace vorlane
