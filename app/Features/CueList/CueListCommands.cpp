// The editing and playing commands of the cue list panel, and its drops.

#include "Features/CueList/CueListPanel.h"

#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "UI/ImportErrorAlert.h"
#include "UI/SystemSymbol.h"

#include <QMenu>

namespace vorlane {

// Walks the project's cues in list order, since the selected set has no order of its own: the
// result is the topmost selected cue, not the one clicked first. Cues that carry an action are
// passed over, so a new fade or stop cue does not take another control cue as its target.
std::optional<QUuid> CueListPanel::firstSelectedCueID() const
{
    const QSet<QUuid> selected = selectedCueIDs();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    for (const Cue& cue : project().cues) {
        if (selected.contains(cue.id) && !cue.action) {
            return cue.id;
        }
    }
    return std::nullopt;
}

// Gives the place just behind the lowest selected row. The scan runs from the bottom, so with rows
// A, B, C, D and both B and C selected, index 2 matches first and the position becomes 3, between
// C and D. When no selected id has a row, the position stays at the row count, the end of the
// list.
CueDropTarget CueListPanel::targetBehindSelection() const
{
    std::ptrdiff_t position = std::ptrdiff_t(m_rows.size());
    for (std::ptrdiff_t index = std::ptrdiff_t(m_rows.size()) - 1; index >= 0; --index) {
        if (m_selection.contains(m_rows[std::size_t(index)].id())) {
            position = index + 1;
            break;
        }
    }
    return project().dropTarget(m_rows, position, {});
}

void CueListPanel::addCues(const std::vector<QUuid>& mediumIDs)
{
    std::vector<CueListDrop> items;
    items.reserve(mediumIDs.size());
    for (const QUuid& id : mediumIDs) {
        items.push_back(CueListDrop{CueListDrop::Medium{id}});
    }
    insert(items, targetBehindSelection());
}

void CueListPanel::addActionCue(const CueAction& action)
{
    // The target is worked out from the rows as they stand before the change, since its offset
    // counts in the project that the new cue is then put into.
    const CueDropTarget target = targetBehindSelection();
    Project changed = project();
    const QUuid id = changed.insertActionCue(action, target.offset, target.groupID);
    writeProject(std::move(changed));
    setSelection({id});
}

// Without ids it takes the selection; the context menu passes the cues it was opened for. When the
// project forms no group, it returns before the write, so no empty undo step comes about and the
// selection stays.
void CueListPanel::formGroup(const std::optional<QSet<QUuid>>& cueIDs)
{
    Project changed = project();
    const std::optional<QUuid> group = changed.formGroup(cueIDs ? *cueIDs : selectedCueIDs());
    if (!group) {
        return;
    }
    writeProject(std::move(changed));
    setSelection({*group});
}

void CueListPanel::dissolveGroups()
{
    Project changed = project();
    changed.dissolveGroups(m_selection);
    writeProject(std::move(changed));
}

// Looks for a header among the ids first, then for a cue that is a member of some group. One hit
// is enough, also when other ids belong to no group.
bool CueListPanel::canDissolve(const QSet<QUuid>& ids) const
{
    const Project& shown = project();
    for (const CueGroup& group : shown.groups) {
        if (ids.contains(group.id)) {
            return true;
        }
    }
    for (const QUuid& id : shown.cueIDs(ids)) {
        if (shown.groupContaining(id) != nullptr) {
            return true;
        }
    }
    return false;
}

void CueListPanel::remove(const QSet<QUuid>& ids)
{
    if (m_isLocked || ids.isEmpty()) {
        return;
    }
    // A header row dissolves its group and keeps its cues; cues go only when
    // they are selected themselves. One write, so that it is one undo step.
    Project changed = project();
    // Only ids of headers go into this set. canDissolve lets a member cue stand for its group too,
    // so passing on every id could dissolve a group that is merely losing one cue.
    QSet<QUuid> groups;
    for (const CueGroup& group : changed.groups) {
        if (ids.contains(group.id)) {
            groups.insert(group.id);
        }
    }
    if (!groups.isEmpty()) {
        changed.dissolveGroups(groups);
    }
    changed.removeCues(ids);
    writeProject(std::move(changed));
    // The ids need not be the whole selection, so only they are taken out of it and other selected
    // rows stay selected.
    setSelection(m_selection - ids);
}

void CueListPanel::move(const QList<int>& rows, int destination)
{
    if (m_isLocked) {
        return;
    }
    QSet<QUuid> moved;
    for (const int row : rows) {
        if (row < 0 || std::size_t(row) >= m_rows.size()) {
            continue;
        }
        // A header drags its group only while the group is collapsed.
        if (const auto* header = std::get_if<CueListRow::Group>(&m_rows[std::size_t(row)].row);
            header && !header->group.isCollapsed) {
            continue;
        }
        moved.insert(m_rows[std::size_t(row)].id());
    }
    // Turns the ids of the dragged rows into cues. If just open headers or invalid rows were
    // dragged, the set is empty and nothing is written.
    const QSet<QUuid> cues = project().cueIDs(moved);
    if (cues.isEmpty()) {
        return;
    }
    const CueDropTarget target = project().dropTarget(m_rows, destination, cues);
    Project changed = project();
    changed.moveCues(cues, target.offset, target.groupID);
    writeProject(std::move(changed));
}

// Acts on exactly one row. A cue is started itself, a group through its first member, and a group
// without members starts nothing. The claim comes before the engine is asked to start.
void CueListPanel::start(const QSet<QUuid>& ids)
{
    if (ids.size() != 1) {
        return;
    }
    if (m_context.claim) {
        m_context.claim();
    }
    const QUuid id = *ids.cbegin();
    const Project& shown = project();
    for (const CueGroup& group : shown.groups) {
        if (group.id == id) {
            const std::vector<Cue> members = shown.members(group);
            if (!members.empty()) {
                m_context.engine.start(members.front().id);
            }
            return;
        }
    }
    m_context.engine.start(id);
}

// For a header the playhead goes to the first cue of the group, or to the group's own id when its
// range cannot be found. A QSet has no order, so the id taken is only well defined for a single
// one, which is what the menu entry and followSelectionWithPlayhead pass.
void CueListPanel::setPlayhead(const QSet<QUuid>& ids)
{
    if (ids.isEmpty()) {
        return;
    }
    // The claim is no reload for the window that owns the engine already.
    if (m_context.claim) {
        m_context.claim();
    }
    const QUuid id = *ids.cbegin();
    QUuid target = id;
    const Project& shown = project();
    for (const CueGroup& group : shown.groups) {
        if (group.id == id) {
            const std::optional<CueRange> range = shown.cueRange(group);
            target = range ? shown.cues[range->first].id : group.id;
            break;
        }
    }
    m_context.engine.setPlayhead(target);
}

void CueListPanel::apply(const CueEdit& edit, const QUuid& cueID)
{
    const QSet<QUuid> selected = selectedCueIDs();
    // An edit spreads over the selection only if the edited row is part of it. With B and C
    // selected, such an edit on B changes both, while the same edit on D changes D alone.
    const QSet<QUuid> targets = edit.appliesToSelection() && selected.contains(cueID) ? selected : QSet<QUuid>{cueID};
    Project changed = project();
    changed.apply(edit, targets, lengthLookup());
    writeProject(std::move(changed));
}

void CueListPanel::insert(const std::vector<CueListDrop>& items, const CueDropTarget& target)
{
    if (items.empty()) {
        return;
    }
    // Imported media stay in the document even when no cue is made of them;
    // the import and the new cues are one write, so one undo step.
    ProjectDocument document = m_context.document.get();
    const ProjectDocument::DroppedMedia media = document.mediaFor(items, m_context.unpacker);
    const std::vector<QUuid> created = document.project.insertCues(media.ids, target.offset, target.groupID);
    // The copy now holds the imported media while project() still shows the old list, so a
    // differing count, say 5 against 4, means that files came in. Then the whole document has to
    // be written, not just its project.
    const bool importedFiles = document.project.media.size() != project().media.size();
    if (importedFiles) {
        m_context.document.set(std::move(document));
    } else {
        writeProject(std::move(document.project));
    }
    if (!media.errors.isEmpty()) {
        m_importAlert->setMessages(media.errors);
    }
    // Without new cues the set is empty, which clears the selection.
    setSelection(QSet<QUuid>(created.begin(), created.end()));
}

void CueListPanel::insert(const std::vector<CueListDrop>& items, int beforeRow)
{
    if (m_isLocked) {
        return;
    }
    insert(items, project().dropTarget(m_rows, beforeRow, {}));
}

// While locked the menu ends after the two playing entries. The handlers capture the ids by value,
// so they act on the rows the menu was opened for, even if the selection has changed since.
void CueListPanel::fillMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    const bool single = ids.size() == 1;
    QAction* startAction = menu.addAction(systemSymbol(u"play.fill"), vtr("Starten"));
    startAction->setEnabled(single);
    connect(startAction, &QAction::triggered, this, [this, ids] { start(ids); });
    QAction* playhead = menu.addAction(systemSymbol(u"play"), vtr("Abspielkopf hierher"));
    playhead->setEnabled(single);
    connect(playhead, &QAction::triggered, this, [this, ids] { setPlayhead(ids); });
    if (m_isLocked) {
        return;
    }
    const Project& shown = project();
    const QSet<QUuid> cues = shown.cueIDs(ids);
    // A single "&" would mark the next letter as the entry's key and vanish.
    QAction* layers = menu.addAction(systemSymbol(u"textformat"),
        vtr("Texte & Ebenen bearbeiten …").replace(QLatin1Char('&'), QStringLiteral("&&")));
    layers->setEnabled(cues.size() == 1);
    connect(layers, &QAction::triggered, this, [this, cues] {
        if (cues.size() == 1) {
            m_editingLayers = *cues.cbegin();
            Q_EMIT layerEditorRequested(*m_editingLayers);
        }
    });
    menu.addSeparator();
    QAction* group = menu.addAction(systemSymbol(u"square.stack.3d.down.right"), vtr("Gruppe bilden"));
    group->setEnabled(shown.canFormGroup(cues));
    connect(group, &QAction::triggered, this, [this, cues] { formGroup(cues); });
    QAction* dissolve = menu.addAction(systemSymbol(u"square.stack.3d.down.right.fill"), vtr("Gruppe auflösen"));
    dissolve->setEnabled(canDissolve(ids));
    connect(dissolve, &QAction::triggered, this, [this, ids] {
        Project changed = project();
        changed.dissolveGroups(ids);
        writeProject(std::move(changed));
    });
    menu.addSeparator();
    QAction* removal = menu.addAction(systemSymbol(u"trash"), vtr("Entfernen"));
    connect(removal, &QAction::triggered, this, [this, ids] { remove(ids); });
}

} // namespace vorlane
