/*
 * Builds the cue list panel and keeps its rows in step with the project, the engine and the column
 * setting. Edits work on a copy of the project and leave through writeProject. For display there
 * are two paths: refresh rebuilds the rows and the tables beside them, while refreshPlayback
 * compares just the cues that playing can have touched and updates the rows that differ. The
 * second path relies on what the last full build left in m_playingCues, m_groupOf and
 * m_showsThisList, and falls back to refresh when the engine turns to or from this list.
 */
#include "Features/CueList/CueListPanel.h"

#include "Features/CueList/CueColumnHeader.h"
#include "Features/CueList/CueListDropData.h"
#include "Features/CueList/CueListPlayback.h"
#include "Features/CueList/CueListTransport.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/MediaLengths.h"
#include "System/SettingsHub.h"
#include "UI/HorizontalOverflow.h"
#include "UI/ImportErrorAlert.h"
#include "UI/OverflowToolBar.h"
#include "UI/PanelHeader.h"
#include "UI/ReorderableList.h"
#include "UI/SystemSymbol.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>

namespace vorlane {

namespace {

// Text, icon, tooltip and enabled state come from the action, so updateActions need only switch
// the action. Without a focus policy a click leaves the keyboard focus where it was.
QToolButton* cueListActionButton(QWidget* parent, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QAction* cueListAction(QObject* parent, const char* label, const char* symbol, const char* help)
{
    auto* action = new QAction(systemSymbol(QString::fromLatin1(symbol)), vtr(label), parent);
    action->setToolTip(vtr(help));
    return action;
}

} // namespace

// The transport is made from m_context, so m_context has to be declared before it in the class:
// members are initialised in the order of declaration. The lambdas below may name widgets that are
// created further down, because they run only after they have been made.
CueListPanel::CueListPanel(Context context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_header(new PanelHeader(vtr("Cue-Liste"), this)),
      m_transport(new CueListTransport(m_context.engine, m_context.claim, this)), m_actionsSeparator(new QFrame(this)),
      m_actionsBar(new OverflowToolBar(this)), m_stack(new QStackedWidget(this)),
      m_list(new ReorderableList({}, this)), m_importAlert(new ImportErrorAlert(this))
{
    // The header: transport, divider, actions.
    auto* separator = static_cast<QFrame*>(m_actionsSeparator);
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedHeight(16);
    m_header->addTrailingWidget(m_transport);
    m_header->addTrailingWidget(m_actionsSeparator);
    m_header->addTrailingWidget(m_actionsBar);

    // Too narrow for every button, the bar gathers the last ones in a menu.
    OverflowToolBar* bar = m_actionsBar;
    auto* columnsButton = new QToolButton(m_actionsBar);
    columnsButton->setIcon(systemSymbol(u"tablecells"));
    columnsButton->setText(vtr("Spalten"));
    columnsButton->setToolTip(vtr("Spalten ein- und ausblenden"));
    columnsButton->setAutoRaise(true);
    columnsButton->setFocusPolicy(Qt::NoFocus);
    columnsButton->setPopupMode(QToolButton::InstantPopup);
    auto* columnsMenu = new QMenu(vtr("Spalten"), columnsButton);
    columnsMenu->setIcon(columnsButton->icon());
    columnsButton->setMenu(columnsMenu);
    // The menu is filled anew each time it opens, so that its entries show the columns the
    // delegate uses at that moment.
    connect(columnsMenu, &QMenu::aboutToShow, this, [this, columnsMenu] {
        columnsMenu->clear();
        fillCueColumnMenu(*columnsMenu,
            Binding<CueColumnVisibility>{[this] { return m_delegate->columns(); },
                [this](const CueColumnVisibility& columns) {
                    m_context.settings.setValue(QString::fromLatin1(CueColumnVisibility::settingsKey), columns.rawValue());
                    // Also when the hub announces nothing (the same text).
                    readColumns();
                }});
    });
    bar->addButton(columnsButton);

    m_addCues = cueListAction(this, "Cue aus Medien", "plus", "Für die im Medienbereich ausgewählten Medien Cues anlegen");
    connect(m_addCues, &QAction::triggered, this,
        [this] { addCues(project().orderedMediumIDs(m_librarySelection)); });
    bar->addButton(cueListActionButton(m_actionsBar, m_addCues));

    auto* controlButton = new QToolButton(m_actionsBar);
    controlButton->setIcon(systemSymbol(u"slider.horizontal.below.square.filled.and.square"));
    controlButton->setText(vtr("Steuer-Cue"));
    controlButton->setToolTip(
        vtr("Cue anlegen, der einen laufenden Cue ausblendet, leiser macht oder stoppt; Ziel ist der markierte Cue"));
    controlButton->setAutoRaise(true);
    controlButton->setFocusPolicy(Qt::NoFocus);
    controlButton->setPopupMode(QToolButton::InstantPopup);
    auto* controlMenu = new QMenu(vtr("Steuer-Cue"), controlButton);
    controlMenu->setIcon(controlButton->icon());
    m_fadeCue = controlMenu->addAction(systemSymbol(u"speaker.wave.2.bubble"), vtr("Fade-Cue"));
    m_stopCue = controlMenu->addAction(systemSymbol(u"stop.circle"), vtr("Stopp-Cue"));
    controlButton->setMenu(controlMenu);
    connect(m_fadeCue, &QAction::triggered, this, [this] {
        // Starts out as a fade to volume 0.3 over 3 seconds that leaves its target running. With
        // no suitable cue selected the target stays empty.
        FadeAction fade;
        fade.targetCueID = firstSelectedCueID();
        fade.volume = 0.3;
        fade.duration = 3.0;
        fade.stopsTarget = false;
        addActionCue(CueAction{fade});
    });
    connect(m_stopCue, &QAction::triggered, this, [this] {
        StopAction stop;
        // Without a selected cue the target keeps the default of StopAction.
        if (const std::optional<QUuid> target = firstSelectedCueID()) {
            stop.target = StopAction::Cue{*target};
        }
        stop.fadeOut = 1.0;
        addActionCue(CueAction{stop});
    });
    bar->addButton(controlButton);

    m_formGroup = cueListAction(this, "Gruppe bilden", "square.stack.3d.down.right",
        "Ausgewählte, zusammenhängende Cues zu einer Loop-Gruppe zusammenfassen (Strg+G)");
    m_formGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(m_formGroup, &QAction::triggered, this, [this] { formGroup(); });
    m_dissolveGroup = cueListAction(this, "Gruppe auflösen", "square.stack.3d.down.right.fill",
        "Gruppe der Auswahl auflösen, die Cues bleiben (Strg+Umschalt+G)");
    m_dissolveGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    connect(m_dissolveGroup, &QAction::triggered, this, [this] { dissolveGroups(); });
    for (QAction* action : {m_formGroup, m_dissolveGroup}) {
        // The shortcuts belong to the buttons: they act only while the bar is
        // shown (a hidden widget's actions take no keys) and the button is
        // enabled.
        action->setShortcutContext(Qt::WindowShortcut);
        m_actionsBar->addAction(action);
        bar->addButton(cueListActionButton(m_actionsBar, action));
    }

    // The rows.
    m_delegate = new CueRowDelegate(*m_list, m_context.clock,
        CueRowDelegate::Handlers{
            [this](const QUuid& cueID, const CueEdit& edit) { apply(edit, cueID); },
            [this](const QUuid& cueID, CuePlayerCommand command) {
                // The engine may be holding another list; a player button here must not reach into
                // that one.
                if (!m_showsThisList) {
                    return;
                }
                if (command == CuePlayerCommand::togglePause) {
                    m_context.engine.togglePause(cueID);
                } else {
                    m_context.engine.stop(cueID);
                }
            },
            [this](const CueGroup& group) { groupBinding(m_context.document, group.id).set(group); },
            [this](const QUuid& groupID, const std::optional<QUuid>& outputID) {
                // The output is set for the whole group in one copy of the project and written
                // once, not cue by cue.
                Project changed = project();
                changed.setOutput(outputID, groupID);
                writeProject(std::move(changed));
            },
        });
    // These are the two kinds of data that cueListDrops can read; a format added there has to be
    // named here too.
    m_list->setDropFormats({mediumReferenceFormat, QStringLiteral("text/uri-list")});
    m_list->setInsertHandler([this](const QMimeData& data, int index) { insert(cueListDrops(data), index); });
    m_list->setRemoveHandler([this](const QSet<QUuid>& ids) { remove(ids); });
    m_list->setMoveHandler([this](const QList<int>& rows, int destination) { move(rows, destination); });
    m_list->setPrimaryAction([this](const QSet<QUuid>& ids) { start(ids); });
    m_list->setMenu([this](QMenu& menu, const QSet<QUuid>& ids) { fillMenu(menu, ids); });
    m_list->setFrameShape(QFrame::NoFrame);
    // The rows area scrolls sideways as a whole, with the column titles; the
    // rows fit the list's width, which leaves room for its scroll bar.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, &ReorderableList::selectedIdsChanged, this, [this](const QSet<QUuid>& ids) {
        // A signal that only repeats the known selection is dropped, so the actions, the signal
        // and the playhead are not set off a second time.
        if (ids != m_selection) {
            changeSelection(ids);
        }
    });

    // The empty state is shown when there are no cues, so no row position has to be worked out and
    // the default target will do.
    m_empty = new CueListEmptyState([this](const std::vector<CueListDrop>& items) { insert(items, CueDropTarget{}); },
        this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);

    m_columnHeader = new CueColumnHeader(
        Binding<CueColumnVisibility>{[this] { return m_delegate->columns(); },
            [this](const CueColumnVisibility& columns) {
                m_context.settings.setValue(QString::fromLatin1(CueColumnVisibility::settingsKey), columns.rawValue());
                readColumns();
            }},
        this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);

    auto* rowsArea = new QWidget;
    auto* rowsStack = new QVBoxLayout(rowsArea);
    rowsStack->setContentsMargins(0, 0, 0, 0);
    rowsStack->setSpacing(0);
    rowsStack->addWidget(m_columnHeader);
    rowsStack->addWidget(divider);
    rowsStack->addWidget(m_stack, 1);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    // Columns that do not fit scroll sideways, the header with its rows.
    m_rowsOverflow = new HorizontalOverflow(0, rowsArea, this);
    stack->addWidget(m_rowsOverflow, 1);
    // The empty state's text keeps to the part of the rows area in view, so
    // that it is never cut off at the panel's edge.
    const auto keepEmptyStateInView = [this] {
        // The margins cover the parts scrolled out of view. With content 900 wide, a view of 600
        // and a scroll position of 100, the left margin is 100 and the right one 900 - 100 - 600 =
        // 200. The lower bound of 0 keeps the right margin from going negative when the view is
        // wider than the content.
        const int left = m_rowsOverflow->horizontalScrollBar()->value();
        const int right = std::max(0, m_rowsOverflow->widget()->width() - left - m_rowsOverflow->viewport()->width());
        m_empty->setContentsMargins(left, 0, right, 0);
    };
    // Scrolling changes the value, while resizing the panel or choosing other columns changes the
    // range, so both signals are needed.
    connect(m_rowsOverflow->horizontalScrollBar(), &QScrollBar::valueChanged, this, keepEmptyStateInView);
    connect(m_rowsOverflow->horizontalScrollBar(), &QScrollBar::rangeChanged, this, keepEmptyStateInView);

    // Catches a column choice that reaches the settings from elsewhere, not only from this panel's
    // own menus.
    connect(&m_context.settings, &SettingsHub::changed, this, [this](const QString& key) {
        if (key == QLatin1String(CueColumnVisibility::settingsKey)) {
            readColumns();
        }
    });
    CueEngine& engine = m_context.engine;
    connect(&engine, &CueEngine::showChanged, this, [this] {
        // When the engine turns to this list or away from it, rows can gain or lose their playback
        // state all at once, so they are rebuilt; otherwise the cheaper update is enough.
        if (showsList(m_context.engine.show(), project()) != m_showsThisList) {
            refresh();
        } else {
            refreshPlayback();
        }
    });
    connect(&engine, &CueEngine::runningChanged, this, [this] { refreshPlayback(); });
    connect(&engine, &CueEngine::pausedChanged, this, [this] { refreshPlayback(); });
    connect(&engine, &CueEngine::playheadIDChanged, this, [this] { refreshPlayback(); });
    // Pending starts are not observed of their own; they come and go with the
    // channels and the running cues.
    connect(&engine, &CueEngine::channelsChanged, this, [this] { updateTransport(); });

    // Comes last, since both calls need the delegate, the column header and the scroll area to
    // exist. The columns are set before the first rows are built.
    readColumns();
    refresh();
}

CueListPanel::~CueListPanel()
{
    // The list's viewport goes before the list's own members but after the
    // list stopped being a list: the pointer events it then still gets must no
    // longer reach the row delegate, which would ask the half-gone list for
    // its rows.
    m_list->viewport()->removeEventFilter(m_delegate);
}

// The panel keeps no project of its own but reads through the binding. The commands therefore copy
// the project, change the copy and hand it to writeProject.
const Project& CueListPanel::project() const
{
    return m_context.document.get().project;
}

// Uses the project setter when the context has one. Otherwise the project is exchanged inside a
// copy of the document, so that the document's other parts are written back as they were.
void CueListPanel::writeProject(Project changed)
{
    if (m_context.setProject) {
        m_context.setProject(std::move(changed));
        return;
    }
    ProjectDocument document = m_context.document.get();
    document.project = std::move(changed);
    m_context.document.set(std::move(document));
}

// Gives an empty function when the context knows no lengths, so a user of the result has to test
// it before calling. The package path is read once, when the lookup is made. The function holds
// the panel's pointer and must not outlive the panel.
MediaLengthLookup CueListPanel::lengthLookup() const
{
    if (m_context.lengths == nullptr) {
        return {};
    }
    return [this, package = m_context.packagePath ? m_context.packagePath() : std::nullopt](const Cue& cue) {
        return mediaLength(cue, m_context.document.get(), package, *m_context.lengths);
    };
}

QSet<QUuid> CueListPanel::selectedCueIDs() const
{
    return project().cueIDs(m_selection);
}

// The delegate gets the columns first, because the column header's binding reads them back from
// it. Header and scroll area share one minimum width, so that titles and rows begin to scroll
// sideways at the same point.
void CueListPanel::readColumns()
{
    const CueColumnVisibility columns = CueColumnVisibility::fromRawValue(
        m_context.settings.value(QString::fromLatin1(CueColumnVisibility::settingsKey)).toString());
    m_delegate->setColumns(columns);
    m_columnHeader->refresh();
    m_columnHeader->setMinimumWidth(columns.minimumWidth());
    m_rowsOverflow->setMinimumContentWidth(columns.minimumWidth());
}

void CueListPanel::setLocked(bool locked)
{
    if (locked == m_isLocked) {
        return;
    }
    m_isLocked = locked;
    m_list->setEditable(!locked);
    m_delegate->setLocked(locked);
    m_empty->setLocked(locked);
    m_actionsBar->setVisible(!locked);
    m_actionsSeparator->setVisible(!locked);
    // The players' pause buttons hide while locked.
    refresh();
}

void CueListPanel::setLibrarySelection(const QSet<QUuid>& ids)
{
    m_librarySelection = ids;
    updateActions();
}

// The comparison at the start ends the loop that could arise when a receiver of selectionChanged
// sets the same selection again.
void CueListPanel::setSelection(const QSet<QUuid>& ids)
{
    if (ids == m_selection) {
        return;
    }
    m_list->setSelectedIds(ids);
    changeSelection(ids);
}

// The member is set before anything is told, so a receiver that asks the panel already finds the
// new selection. The playhead follows last. refresh does not come through here, so rows that
// vanish do not move the playhead.
void CueListPanel::changeSelection(const QSet<QUuid>& ids)
{
    m_selection = ids;
    updateActions();
    Q_EMIT selectionChanged(m_selection);
    followSelectionWithPlayhead();
}

void CueListPanel::followSelectionWithPlayhead()
{
    // A click in a window that does not own the engine must not take the
    // show away from the window that plays it, even when both windows show
    // the same cues.
    if (m_selection.size() != 1 || !m_showsThisList || !m_context.ownsEngine || !m_context.ownsEngine()) {
        return;
    }
    setPlayhead(m_selection);
}

// buildEntries has to run first: the steps below read the new rows from the delegate and the new
// m_groupOf. The delegate hands back the old entries, whose storage is kept for the next build.
void CueListPanel::refresh()
{
    m_spareEntries = m_delegate->setEntries(buildEntries());
    // Its memory serves the next build; the rows it held go now.
    m_spareEntries.clear();
    const bool hasCues = !project().cues.empty();
    m_stack->setCurrentWidget(hasCues ? static_cast<QWidget*>(m_list) : m_empty);
    m_header->setCount(int(project().cues.size()));
    // Rows that are gone leave the selection; cues under a collapsed header
    // stay selected (they are in the group table).
    QSet<QUuid> kept;
    for (const QUuid& id : std::as_const(m_selection)) {
        if (m_delegate->entry(id) != nullptr || m_groupOf.contains(id)) {
            kept.insert(id);
        }
    }
    // The list is told even when no id was dropped, since its rows have just been replaced.
    m_list->setSelectedIds(kept);
    if (kept != m_selection) {
        m_selection = kept;
        Q_EMIT selectionChanged(m_selection);
    }
    updateTransport();
    updateActions();
}

// Also renews m_rows, m_showsThisList, m_playingCues and m_groupOf, which the commands and
// refreshPlayback go by until the next build. It takes two passes: first a model for each visible
// cue and a placeholder for each header, then the headers, because a header sums up members that
// come after it.
std::vector<CueListEntry> CueListPanel::buildEntries()
{
    const Project& shown = project();
    m_rows = shown.listRows();
    m_showsThisList = showsList(m_context.engine.show(), shown);
    m_playingCues.clear();
    m_groupOf.clear();

    const CueRowModelBuilder builder(shown);
    const std::optional<QString> package = m_context.packagePath ? m_context.packagePath() : std::nullopt;
    MediaLengthFiles files(m_context.document.get(), package);
    const auto makeModel = [&](const Cue& cue, const std::optional<GroupBracket>& bracket) {
        std::optional<double> length;
        if (m_context.lengths) {
            length = files.length(cue, *m_context.lengths);
        }
        CueRowModel model = builder.model(cue, bracket, length);
        if (m_context.lengths) {
            model.lengthFailure = files.failure(cue, *m_context.lengths);
        }
        const CueRowPlayback playback = cueRowPlayback(model, m_context.engine, m_showsThisList, m_isLocked);
        // A cue that is merely missing its medium does not count as playing, so playback updates
        // need not look at it again for that.
        if (playback.player || (playback.status && *playback.status != CueStatus::missing)) {
            m_playingCues.insert(cue.id);
        }
        setPlayback(model, playback);
        return model;
    };

    // Maps each cue id to its position, so that a group's first and last cue can be turned into a
    // range without searching the list for each group.
    QHash<QUuid, std::size_t> indexOf;
    indexOf.reserve(qsizetype(shown.cues.size()));
    for (std::size_t i = 0; i < shown.cues.size(); ++i) {
        indexOf.insert(shown.cues[i].id, i);
    }
    // Each row's model is made in its place: the models are large, and a
    // long list spends its time moving them. Reserved in full, so that the
    // pointers to the models stay valid.
    std::vector<CueListEntry> entries = std::move(m_spareEntries);
    entries.clear();
    entries.reserve(m_rows.size());
    std::vector<const CueRowModel*> modelOf(shown.cues.size(), nullptr);
    std::vector<std::size_t> headerRows;
    for (const CueListRow& row : m_rows) {
        if (const auto* header = std::get_if<CueListRow::Group>(&row.row)) {
            headerRows.push_back(entries.size());
            // The values stay empty for now; the position kept in headerRows is where the second
            // pass puts them.
            entries.emplace_back(CueGroupHeaderEntry{header->group, {}});
            continue;
        }
        const auto& cueRow = std::get<CueListRow::Cue>(row.row);
        CueListEntry& entry = entries.emplace_back(std::in_place_type<CueRowModel>, makeModel(cueRow.cue, cueRow.bracket));
        // Filed under the cue's position in the project, not its row, since header rows shift the
        // two against each other. An entry that stays null marks a cue without a row.
        modelOf[indexOf.value(cueRow.cue.id)] = &std::get<CueRowModel>(entry);
    }

    // Members under a collapsed header have no row but count for its status.
    std::deque<CueRowModel> hidden;
    // New models go to the end of a deque, which leaves the existing ones where they are, so the
    // pointers in modelOf stay valid while it grows.
    for (const std::size_t headerRow : headerRows) {
        const CueGroup group = std::get<CueGroupHeaderEntry>(entries[headerRow]).group;
        std::vector<const CueRowModel*> members;
        const auto first = indexOf.constFind(group.firstCueID);
        const auto last = indexOf.constFind(group.lastCueID);
        // If an end of the group is not among the cues, or the ends are in the wrong order, the
        // group is treated as having no members. With the ends at 2 and 4, the loop takes the cues
        // 2, 3 and 4.
        if (first != indexOf.cend() && last != indexOf.cend() && *first <= *last) {
            for (std::size_t i = *first; i <= *last; ++i) {
                if (modelOf[i] == nullptr) {
                    modelOf[i] = &hidden.emplace_back(makeModel(shown.cues[i], std::nullopt));
                }
                members.push_back(modelOf[i]);
                // Visible members are entered as well as hidden ones: refreshPlayback uses the
                // table to find the header to update, and refresh to keep hidden cues selected.
                m_groupOf.insert(shown.cues[i].id, group.id);
            }
        }
        entries[headerRow] = groupEntry(group, members);
    }
    return entries;
}

// Used by the full build and by refreshPlayback. The members have to be given in list order with
// their playback already set, since the group's status is made from theirs.
CueGroupHeaderEntry CueListPanel::groupEntry(const CueGroup& group, const std::vector<const CueRowModel*>& members) const
{
    CueGroupHeaderValues values;
    std::vector<std::optional<CueStatus>> statuses;
    statuses.reserve(members.size());
    std::optional<double> total = 0.0;
    for (const CueRowModel* member : members) {
        statuses.push_back(member->status);
        // One member without a duration makes the total unknown for good: once reset, it fails
        // this test for all later members. Waits of 1 and 0 with durations of 5 and 10 give 16,
        // while a group without members gives 0.
        if (total && member->duration) {
            *total += member->cue.wait + *member->duration;
        } else {
            total.reset();
        }
    }
    values.status = groupStatus(statuses);
    values.outputID = commonOutput(members);
    values.outputs = project().outputs;
    values.totalDuration = total;
    // The engine is asked for an ending only while it plays this list; otherwise the value stays
    // empty.
    if (m_showsThisList) {
        values.ending = m_context.engine.loopEnding(group.id);
    }
    return CueGroupHeaderEntry{group, values};
}

// Updates the rows in three steps: collect the cues that may have changed, compare each with what
// its row shows, then work out the headers of the groups concerned. Project changes are not picked
// up here; they need refresh.
void CueListPanel::refreshPlayback()
{
    const Project& shown = project();
    if (showsList(m_context.engine.show(), shown) != m_showsThisList) {
        refresh();
        return;
    }
    // Only cues that showed a playback state, run now or hold the playhead can
    // have changed; everything else keeps its row.
    QSet<QUuid> touched = m_playingCues;
    // Cues from m_playingCues are looked at even if they no longer run, since a row that showed a
    // state must be able to lose it.
    if (m_showsThisList) {
        for (const auto& [id, running] : m_context.engine.running()) {
            touched.insert(id);
        }
        if (const std::optional<QUuid> playhead = m_context.engine.playheadID()) {
            touched.insert(*playhead);
        }
    }
    std::vector<CueListEntry> changed;
    QSet<QUuid> groups;
    for (const QUuid& id : std::as_const(touched)) {
        const CueRowModel* shownModel = cueRowOf(m_delegate->entry(id));
        if (shownModel == nullptr) {
            // A member under a collapsed header: its header may still change.
            if (const auto group = m_groupOf.constFind(id); group != m_groupOf.cend()) {
                groups.insert(*group);
            }
            continue;
        }
        const CueRowPlayback playback = cueRowPlayback(*shownModel, m_context.engine, m_showsThisList, m_isLocked);
        // Changing m_playingCues here is harmless to the loop, which runs over the copy in
        // touched. A visible cue that has stopped is thus looked at once more, loses its state and
        // leaves the set.
        if (playback.player || (playback.status && *playback.status != CueStatus::missing)) {
            m_playingCues.insert(id);
        } else {
            m_playingCues.remove(id);
        }
        // The row's present state is put together in the same form, so one comparison tells
        // whether anything visible differs. An unchanged row is not sent to the delegate.
        if (playback == CueRowPlayback{shownModel->status, shownModel->progress, shownModel->player}) {
            continue;
        }
        // Works on a copy, because shownModel points to the entry the delegate is showing; that
        // entry is exchanged only by updateEntries after the loop.
        CueRowModel model = *shownModel;
        setPlayback(model, playback);
        changed.emplace_back(std::move(model));
        if (const auto group = m_groupOf.constFind(id); group != m_groupOf.cend()) {
            groups.insert(*group);
        }
    }
    // Running loops may change their ending without a member changing.
    if (m_showsThisList) {
        for (const auto& [id, running] : m_context.engine.running()) {
            if (const auto group = m_groupOf.constFind(id); group != m_groupOf.cend()) {
                groups.insert(*group);
            }
        }
    }
    // The rows have to go in before the headers are worked out, since the members' models are read
    // back from the delegate below. In the other order a header would sum up the old states.
    m_delegate->updateEntries(changed);
    if (!groups.isEmpty()) {
        std::vector<CueListEntry> headers;
        for (const QUuid& groupID : std::as_const(groups)) {
            const CueGroupHeaderEntry* header = groupHeaderOf(m_delegate->entry(groupID));
            if (header == nullptr) {
                continue;
            }
            // Members under a collapsed header have no row to read from.
            std::vector<CueRowModel> hidden;
            std::vector<const CueRowModel*> members;
            if (const std::optional<CueRange> range = shown.cueRange(header->group)) {
                // Reserved in full, so that the pointers into it stay valid.
                hidden.reserve(range->last - range->first + 1);
                // Made only when the first member without a row turns up, so that open groups do
                // not pay for it.
                std::optional<CueRowModelBuilder> builder;
                for (std::size_t i = range->first; i <= range->last; ++i) {
                    const Cue& cue = shown.cues[i];
                    if (const CueRowModel* row = cueRowOf(m_delegate->entry(cue.id))) {
                        members.push_back(row);
                        continue;
                    }
                    if (!builder) {
                        builder.emplace(shown);
                    }
                    // Built without a length, which is enough for the status but not for a total;
                    // the total worked out from such models is therefore not used below.
                    CueRowModel& model = hidden.emplace_back(builder->model(cue, std::nullopt, std::nullopt));
                    setPlayback(model, cueRowPlayback(model, m_context.engine, m_showsThisList, m_isLocked));
                    members.push_back(&model);
                }
            }
            const CueGroupHeaderEntry fresh = groupEntry(header->group, members);
            // The total keeps what the full build found (it may know lengths).
            CueGroupHeaderEntry updated{header->group, header->values};
            // Status and ending are the only values taken over from the fresh entry; output and
            // total do not depend on playback and stay as they are.
            updated.values.status = fresh.values.status;
            updated.values.ending = fresh.values.ending;
            // Many playback signals leave a header as it was, and then it is not sent to the
            // delegate.
            if (updated.values != header->values) {
                headers.emplace_back(std::move(updated));
            }
        }
        m_delegate->updateEntries(headers);
    }
    updateTransport();
}

// Cues that wait for their start count as running here, but only if the engine plays this list:
// another list's cues must not make this transport look active.
void CueListPanel::updateTransport()
{
    const CueEngine& engine = m_context.engine;
    m_transport->setState(CueListTransport::State{
        m_showsThisList && (!engine.running().empty() || engine.hasPendingStarts()),
        m_isLocked,
        !project().cues.empty(),
    });
}

// Has to run after each change of the project, the lock or either selection, as the three enabled
// states are worked out only here. Grouping is judged by the cues in the selection, dissolving by
// the raw selection, so that a selected header counts by its own id.
void CueListPanel::updateActions()
{
    const Project& shown = project();
    m_addCues->setEnabled(!m_librarySelection.isEmpty());
    m_formGroup->setEnabled(!m_isLocked && shown.canFormGroup(shown.cueIDs(m_selection)));
    m_dissolveGroup->setEnabled(!m_isLocked && canDissolve(m_selection));
}

// Forgets the cue that the context menu noted before it sent layerEditorRequested; nothing is
// written to the project.
void CueListPanel::closeLayerEditor()
{
    m_editingLayers.reset();
}

} // namespace vorlane
