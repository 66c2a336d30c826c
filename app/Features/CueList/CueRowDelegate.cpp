#include "Features/CueList/CueRowDelegate.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Features/CueList/CueMiniPlayer.h"
#include "Features/CueList/CueRowPainter.h"
#include "Foundation/Clock.h"
#include "Foundation/Tr.h"
#include "UI/DurationField.h"
#include "UI/ReorderableList.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace vorlane {

namespace {

constexpr int tickMs = 100;
constexpr int fieldWidth = 64;
constexpr qsizetype maxHeaderPictures = 48;

bool isWithin(const QWidget* widget, const QWidget* ancestor)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == ancestor) {
            return true;
        }
    }
    return false;
}

const CueRowModel* cueOf(const CueListEntry* entry)
{
    return entry ? std::get_if<CueRowModel>(entry) : nullptr;
}

const CueGroupHeaderEntry* groupOf(const CueListEntry* entry)
{
    return entry ? std::get_if<CueGroupHeaderEntry>(entry) : nullptr;
}

QUuid idOf(const CueListEntry& entry)
{
    if (const auto* cue = std::get_if<CueRowModel>(&entry)) {
        return cue->cue.id;
    }
    return std::get<CueGroupHeaderEntry>(entry).group.id;
}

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
    return false;
}

QLineEdit* textEditor(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        return line;
    }
    return editor ? editor->findChild<QLineEdit*>() : nullptr;
}

} // namespace

CueRowDelegate::CueRowDelegate(ReorderableList& list, const Clock& clock, Handlers handlers)
    : QStyledItemDelegate(&list), m_list(list), m_clock(clock), m_handlers(std::move(handlers)), m_timer(new QTimer(this)),
      m_openTimer(new QTimer(this))
{
    m_list.setItemDelegate(this);
    // Every row is one height: the view then never measures rows one by one.
    m_list.setUniformItemSizes(true);
    m_list.setMouseTracking(true);
    m_list.viewport()->setMouseTracking(true);
    m_list.viewport()->installEventFilter(this);
    m_timer->setInterval(tickMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_openTimer->setSingleShot(true);
    connect(m_openTimer, &QTimer::timeout, this, [this] {
        if (const std::optional<Pending> target = std::exchange(m_toOpen, std::nullopt); target && target->column) {
            openCellEditor(target->id, *target->column);
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_editor || now == nullptr || isWithin(now, m_editor)) {
            return;
        }
        // Focus went elsewhere: a cell editor is done; a group header stays
        // while the pointer is still over it.
        if (m_pending && !m_pending->column && m_editor->underMouse()) {
            return;
        }
        closeEditorLater();
    });
}

CueRowDelegate::~CueRowDelegate() = default;

void CueRowDelegate::setEntries(std::vector<CueListEntry> entries)
{
    m_entries = std::move(entries);
    m_rowOf.clear();
    m_ticking.clear();
    QList<QUuid> ids;
    ids.reserve(qsizetype(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const QUuid id = idOf(m_entries[std::size_t(row)]);
        ids.append(id);
        m_rowOf.insert(id, row);
        if (const CueRowModel* cue = cueOf(&m_entries[std::size_t(row)])) {
            if (cue->player && cue->progress && !cue->progress->pausedAt) {
                m_ticking.push_back(id);
            }
        }
    }
    for (auto picture = m_headerPictures.begin(); picture != m_headerPictures.end();) {
        picture = m_rowOf.contains(picture.key()) ? std::next(picture) : m_headerPictures.erase(picture);
    }
    if (m_editor && m_pending && !m_rowOf.contains(m_pending->id)) {
        closeEditor();
    }
    m_list.setItems(ids);
    if (m_editor && m_pending && !m_pending->column) {
        bindHeader(static_cast<CueGroupHeaderRow*>(m_editor.data()), m_pending->id);
    }
    updateTimer();
}

const CueListEntry* CueRowDelegate::entry(const QUuid& id) const
{
    const auto found = m_rowOf.constFind(id);
    return found == m_rowOf.cend() ? nullptr : &m_entries[std::size_t(*found)];
}

void CueRowDelegate::setColumns(const CueColumnVisibility& columns)
{
    if (columns == m_columns) {
        return;
    }
    closeEditor();
    m_columns = columns;
    // The rows' minimum width changed with the columns.
    m_list.doItemsLayout();
    m_list.viewport()->update();
}

void CueRowDelegate::setLocked(bool locked)
{
    if (locked == m_isLocked) {
        return;
    }
    m_isLocked = locked;
    if (locked) {
        closeEditor();
    }
    m_list.viewport()->update();
}

CueColumnLayout CueRowDelegate::layout() const
{
    return CueColumnLayout::of(m_columns, m_list.viewport()->width());
}

QModelIndex CueRowDelegate::indexOf(const QUuid& id) const
{
    const auto found = m_rowOf.constFind(id);
    if (found == m_rowOf.cend() || m_list.model() == nullptr) {
        return {};
    }
    return m_list.model()->index(*found, 0);
}

QWidget* CueRowDelegate::openCellEditor(const QUuid& cueID, CueColumn column)
{
    const CueRowModel* model = cueOf(entry(cueID));
    if (m_isLocked || model == nullptr || !m_columns.isVisible(column) || !isEditable(*model, column)) {
        return nullptr;
    }
    QWidget* editor = open(cueID, column);
    if (editor == nullptr) {
        return nullptr;
    }
    if (QLineEdit* text = textEditor(editor); text != nullptr && text->isEnabled()) {
        text->setFocus(Qt::MouseFocusReason);
        text->selectAll();
    } else if (auto* combo = editor->findChild<QComboBox*>(); combo != nullptr) {
        combo->setFocus(Qt::MouseFocusReason);
        // The click that opened the pop-up field also opens its list.
        QTimer::singleShot(0, combo, [combo] {
            if (combo->isVisible()) {
                combo->showPopup();
            }
        });
    }
    return editor;
}

CueGroupHeaderRow* CueRowDelegate::openGroupHeader(const QUuid& groupID)
{
    if (m_isLocked || groupOf(entry(groupID)) == nullptr) {
        return nullptr;
    }
    if (m_editor && m_pending && m_pending->id == groupID && !m_pending->column) {
        return static_cast<CueGroupHeaderRow*>(m_editor.data());
    }
    return static_cast<CueGroupHeaderRow*>(open(groupID, std::nullopt));
}

QWidget* CueRowDelegate::open(const QUuid& id, std::optional<CueColumn> column)
{
    closeEditor();
    const QModelIndex index = indexOf(id);
    if (!index.isValid()) {
        return nullptr;
    }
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
        if (editor && editor == m_editor) {
            closeEditor();
        }
    });
}

void CueRowDelegate::bindHeader(CueGroupHeaderRow* header, const QUuid& id)
{
    const CueGroupHeaderEntry* group = groupOf(entry(id));
    if (group == nullptr) {
        return;
    }
    header->setGroup(Binding<CueGroup>{[this, id] {
                                           const CueGroupHeaderEntry* current = groupOf(entry(id));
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
    if (!m_pending || index.row() != m_rowOf.value(m_pending->id, -1)) {
        return nullptr;
    }
    const QUuid id = m_pending->id;
    auto* self = const_cast<CueRowDelegate*>(this);
    if (!m_pending->column) {
        const CueGroupHeaderEntry* group = groupOf(entry(id));
        if (group == nullptr) {
            return nullptr;
        }
        auto* header = new CueGroupHeaderRow({}, {}, {}, parent);
        self->bindHeader(header, id);
        header->setAutoFillBackground(true);
        return header;
    }
    const CueRowModel* model = cueOf(entry(id));
    return model ? makeCellEditor(parent, *model, *m_pending->column) : nullptr;
}

QWidget* CueRowDelegate::makeCellEditor(QWidget* parent, const CueRowModel& model, CueColumn column) const
{
    const QUuid id = model.cue.id;
    auto* self = const_cast<CueRowDelegate*>(this);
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
        connect(text, &QLineEdit::textEdited, self, [onEdit, isNumber](const QString& typed) {
            onEdit(isNumber ? CueEdit{CueEdit::Number{typed}} : CueEdit{CueEdit::Name{typed}});
        });
        editor = text;
        break;
    }
    case CueColumn::wait: {
        auto* field = new DurationField(Cue::waitRange.lower, Cue::waitRange.upper, std::nullopt, fieldWidth, parent);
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
    editor->setAutoFillBackground(true);
    if (QLineEdit* text = textEditor(editor)) {
        connect(text, &QLineEdit::editingFinished, self, [self] { self->closeEditorLater(); });
    }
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
    if (!m_pending || !m_pending->column) {
        editor->setGeometry(option.rect);
        return;
    }
    const CueColumnLayout columns = layout();
    QRect cell = CueRowPainter::cellRect(columns, *m_pending->column, option.rect);
    if (const CueRowModel* model = cueOf(entry(m_pending->id)); model && *m_pending->column == CueColumn::name) {
        for (const CueRowPainter::Part& part : CueRowPainter::parts(*model, columns, option.rect)) {
            if (part.kind == CueRowPainter::Part::Kind::name) {
                cell = part.rect;
            }
        }
    }
    if (*m_pending->column == CueColumn::wait) {
        cell.setLeft(std::max(cell.left(), cell.right() + 1 - fieldWidth));
    }
    const int height = std::min(option.rect.height(), std::max(editor->sizeHint().height(), 22));
    editor->setGeometry(cell.left(), option.rect.center().y() - height / 2 + 1, cell.width(), height);
}

void CueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const QUuid id = index.data(ReorderableList::IdRole).toUuid();
    const CueListEntry* found = entry(id);
    if (const CueRowModel* cue = cueOf(found)) {
        CueRowPainter::paint(*painter, *cue, layout(), option.rect, m_clock.now(), m_symbols);
        return;
    }
    const CueGroupHeaderEntry* group = groupOf(found);
    if (group == nullptr || (m_editor && m_editorIndex == index)) {
        return;
    }
    // Rendered once into a picture: a widget cannot draw itself straight into
    // the viewport's painter at a row's place.
    // Only the headers of about a screen are kept: a picture of a whole row
    // is large, and a long show has hundreds of groups.
    if (m_headerPictures.size() >= maxHeaderPictures && !m_headerPictures.contains(id)) {
        m_headerPictures.clear();
    }
    HeaderPicture& picture = m_headerPictures[id];
    const qreal ratio = m_list.viewport()->devicePixelRatioF();
    if (picture.pixmap.isNull() || picture.entry != *group || picture.pixmap.deviceIndependentSize() != option.rect.size()) {
        headerPainter().setGroup(Binding<CueGroup>{[shown = group->group] { return shown; }, {}}, group->values, {});
        m_headerPainter->resize(option.rect.size());
        // A widget that is never shown does not lay itself out by itself.
        m_headerPainter->layout()->activate();
        picture.entry = *group;
        picture.pixmap = QPixmap(option.rect.size() * ratio);
        picture.pixmap.setDevicePixelRatio(ratio);
        picture.pixmap.fill(Qt::transparent);
        m_headerPainter->render(&picture.pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    painter->drawPixmap(option.rect.topLeft(), picture.pixmap);
}

CueGroupHeaderRow& CueRowDelegate::headerPainter() const
{
    if (!m_headerPainter) {
        // A hidden child of the rows, so that it has their look; it is only
        // ever rendered into pictures.
        m_headerPainter = new CueGroupHeaderRow(Binding<CueGroup>{}, CueGroupHeaderValues{},
            CueGroupHeaderRow::SetOutput{}, m_list.viewport());
        m_headerPainter->hide();
    }
    return *m_headerPainter;
}

QSize CueRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(m_columns.minimumWidth(), CueRowPainter::rowHeight);
}

bool CueRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Clicks are taken from the viewport before the view sees them (see
    // mouseEvent): the view drops the release of a click that closed an
    // editor, and the next cell's editor must still open.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CueRowDelegate::mouseEvent(QMouseEvent* mouse)
{
    const auto type = mouse->type();
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint position = mouse->position().toPoint();
    const QModelIndex index = m_list.indexAt(position);
    const QUuid id = index.isValid() ? index.data(ReorderableList::IdRole).toUuid() : QUuid();
    const CueRowModel* cue = cueOf(entry(id));
    const QRect row = m_list.visualRect(index);
    const CueColumnLayout columns = layout();
    const std::optional<CueColumn> column = cue ? columns.columnAt(position.x() - row.left()) : std::nullopt;

    if (type == QEvent::MouseButtonPress) {
        m_pressed.reset();
        if (cue && column == CueColumn::remaining && cue->player) {
            const QRect cell = CueRowPainter::cellRect(columns, CueColumn::remaining, row);
            if (const auto command = CueMiniPlayer::commandAt(cell, cue->progress.has_value(), *cue->player, position)) {
                if (m_handlers.player) {
                    m_handlers.player(id, *command);
                }
                // A player button neither selects nor drags the row.
                return true;
            }
        }
        if (cue && column && !m_isLocked) {
            m_pressed = Pending{id, column};
        }
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        // A double click starts the cue; it opens no editor.
        m_pressed.reset();
        m_toOpen.reset();
        m_openTimer->stop();
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        // A click (press and release in one cell) opens the cell's editor, once
        // it is clear that no second click makes it a double click.
        if (m_pressed && cue && m_pressed->id == id && m_pressed->column == column) {
            m_toOpen = m_pressed;
            m_openTimer->start(m_editDelayMs < 0 ? QApplication::doubleClickInterval() : m_editDelayMs);
        }
        m_pressed.reset();
    }
    return false;
}

bool CueRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QUuid id = index.data(ReorderableList::IdRole).toUuid();
    const CueListEntry* found = entry(id);
    QString text;
    if (const CueRowModel* cue = cueOf(found)) {
        text = CueRowPainter::helpAt(*cue, layout(), option.rect, event->pos());
    } else if (const CueGroupHeaderEntry* group = groupOf(found)) {
        const CueGroup shown = group->group;
        headerPainter().setGroup(Binding<CueGroup>{[shown] { return shown; }, {}}, group->values, {});
        m_headerPainter->resize(option.rect.size());
        m_headerPainter->layout()->activate();
        for (QWidget* child = m_headerPainter->childAt(event->pos() - option.rect.topLeft());
             child != nullptr && child != m_headerPainter; child = child->parentWidget()) {
            if (!child->toolTip().isEmpty()) {
                text = child->toolTip();
                break;
            }
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport());
    return true;
}

bool CueRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list.viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                hoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return mouseEvent(static_cast<QMouseEvent*>(event));
        case QEvent::Leave:
            hoverAt(QPoint(-1, -1));
            break;
        case QEvent::Show:
        case QEvent::Hide:
            updateTimer();
            break;
        default:
            break;
        }
        return false;
    }
    // The editors' own keys. The standard handling is left out on purpose: its
    // Tab moves the list's current row, which would move the selection and
    // with it the playhead, and its focus rules close editors the delegate
    // closes itself.
    if (event->type() == QEvent::KeyPress && watched == m_editor) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            closeEditorLater();
            return true;
        }
    }
    return false;
}

void CueRowDelegate::hoverAt(const QPoint& position)
{
    // The pointer passing by must not take away a field being typed in.
    if (m_editor && m_pending && (m_pending->column || focusIsInEditor())) {
        return;
    }
    const QModelIndex index = m_list.indexAt(position);
    const QUuid id = index.isValid() ? index.data(ReorderableList::IdRole).toUuid() : QUuid();
    if (index.isValid() && groupOf(entry(id)) != nullptr) {
        openGroupHeader(id);
        return;
    }
    // Leaving a group header: its controls go unless one is being used.
    if (m_editor && m_pending && !m_pending->column && !focusIsInEditor()) {
        closeEditor();
    }
}

bool CueRowDelegate::focusIsInEditor() const
{
    const QWidget* focus = QApplication::focusWidget();
    return m_editor && focus != nullptr && isWithin(focus, m_editor);
}

std::vector<QUuid> CueRowDelegate::tickingRows() const
{
    return m_ticking;
}

bool CueRowDelegate::isTicking() const
{
    return m_timer->isActive();
}

void CueRowDelegate::updateTimer()
{
    if (!m_ticking.empty() && m_list.isVisible()) {
        if (!m_timer->isActive()) {
            m_timer->start();
        }
    } else {
        m_timer->stop();
    }
}

QRegion CueRowDelegate::tick()
{
    QRegion region;
    const CueColumnLayout columns = layout();
    if (!columns.frame(CueColumn::remaining)) {
        return region;
    }
    const QRect visible = m_list.viewport()->rect();
    for (const QUuid& id : m_ticking) {
        const QModelIndex index = indexOf(id);
        const QRect row = m_list.visualRect(index);
        if (!row.isValid() || !row.intersects(visible)) {
            continue;
        }
        region += CueRowPainter::cellRect(columns, CueColumn::remaining, row);
    }
    if (!region.isEmpty()) {
        m_list.viewport()->update(region);
    }
    return region;
}

} // namespace vorlane
