#include "Features/CueList/CueRowDelegate.h"

#include "Features/CueList/CueMiniPlayer.h"
#include "Features/CueList/CueRowPainter.h"
#include "Foundation/Clock.h"
#include "UI/ReorderableList.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace vorlane {

namespace {

constexpr int tickMs = 100;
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

QUuid idOf(const CueListEntry& entry)
{
    if (const auto* cue = std::get_if<CueRowModel>(&entry)) {
        return cue->cue.id;
    }
    return std::get<CueGroupHeaderEntry>(entry).group.id;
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
    m_viewport = m_list.viewport();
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

std::vector<CueListEntry> CueRowDelegate::setEntries(std::vector<CueListEntry> entries)
{
    std::swap(m_entries, entries);
    m_rowOf.clear();
    QList<QUuid> ids;
    ids.reserve(qsizetype(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const QUuid id = idOf(m_entries[std::size_t(row)]);
        ids.append(id);
        m_rowOf.insert(id, row);
    }
    collectTicking();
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
    return entries;
}

void CueRowDelegate::collectTicking()
{
    m_ticking.clear();
    for (const CueListEntry& entry : m_entries) {
        if (const CueRowModel* cue = cueRowOf(&entry)) {
            if (cue->player && cue->progress && !cue->progress->pausedAt) {
                m_ticking.push_back(cue->cue.id);
            }
        }
    }
}

void CueRowDelegate::updateEntries(std::vector<CueListEntry> changed)
{
    bool touchesPlayers = false;
    for (CueListEntry& entry : changed) {
        const QUuid id = idOf(entry);
        const auto found = m_rowOf.constFind(id);
        if (found == m_rowOf.cend()) {
            continue;
        }
        CueListEntry& shown = m_entries[std::size_t(*found)];
        const CueRowModel* before = cueRowOf(&shown);
        const CueRowModel* after = cueRowOf(&entry);
        touchesPlayers = touchesPlayers || (before && before->player) || (after && after->player);
        shown = std::move(entry);
        m_list.update(indexOf(id));
        if (m_editor && m_pending && !m_pending->column && m_pending->id == id) {
            bindHeader(static_cast<CueGroupHeaderRow*>(m_editor.data()), id);
        }
    }
    if (touchesPlayers) {
        collectTicking();
        updateTimer();
    }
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
    if (const CueRowModel* cue = cueRowOf(found)) {
        CueRowPainter::paint(*painter, *cue, layout(), option.rect, m_clock.now(), m_symbols);
        return;
    }
    const CueGroupHeaderEntry* group = groupHeaderOf(found);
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
    const CueRowModel* cue = cueRowOf(entry(id));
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
        m_pressed.reset();
        m_toOpen.reset();
        m_openTimer->stop();
        // On a field the operator means to edit it: its editor opens at once
        // and nothing starts. Elsewhere on the row the double click starts
        // the cue.
        if (cue && column && openCellEditor(id, *column) != nullptr) {
            return true;
        }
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
    if (const CueRowModel* cue = cueRowOf(found)) {
        text = CueRowPainter::helpAt(*cue, layout(), option.rect, event->pos());
    } else if (const CueGroupHeaderEntry* group = groupHeaderOf(found)) {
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
    if (watched == m_viewport) {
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
    if (index.isValid() && groupHeaderOf(entry(id)) != nullptr) {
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
