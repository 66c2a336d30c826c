#pragma once

#include "Features/CueList/CueRowDelegate.h"
#include "Features/CueList/DocumentBindings.h"
#include "Model/CueAction.h"
#include "Model/CueEdit.h"
#include "Model/CueListRow.h"
#include "Storage/CueListDrop.h"
#include "UI/OverflowToolBar.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QStackedWidget;

namespace vorlane {

class Clock;
class CueColumnHeader;
class CueEngine;
class CueListEmptyState;
class CueListTransport;
class ImportErrorAlert;
class HorizontalOverflow;
class MediaLengths;
class PanelHeader;
class ReorderableList;
class SettingsHub;
class WebArchiveUnpacker;

// The cue list of a control window: the "Cue-Liste" header with the count, the
// list's own transport and the editing actions, the column titles and the rows
// of the project's cues and loop groups with their live status. It keeps no
// copy of the project: rows are derived from the document on every refresh,
// and every command writes the whole project back through the document, so
// that the window records it for undo and compiles the show again.
//
// Playback status shows only while the engine's show holds exactly this
// project's cue ids in order. Only explicit commands (start, the playhead
// entry, the list's play button) claim the engine; selecting a single row
// moves the playhead only while this window already owns it.
class CueListPanel final : public QWidget {
    Q_OBJECT
public:
    struct Context {
        DocumentBinding document;
        // Writes a project that only changed in its project value; empty:
        // through the document binding.
        std::function<void(Project)> setProject;
        std::function<std::optional<QString>()> packagePath;
        std::function<void()> claim;       // makes this window the engine's owner
        std::function<bool()> ownsEngine;  // this window owns the engine now
        CueEngine& engine;
        MediaLengths* lengths;             // may be null: no lengths known
        SettingsHub& settings;             // "cueListColumns", shared by all windows
        const Clock& clock;                // for the players' remaining time
        const WebArchiveUnpacker& unpacker;
    };

    // Everything in the context must outlive the panel.
    explicit CueListPanel(Context context, QWidget* parent = nullptr);
    ~CueListPanel() override;

    // Builds every row again from the document (after a change of the project
    // or of media lengths).
    void refresh();

    // The selected rows: cue ids and group ids.
    const QSet<QUuid>& selection() const { return m_selection; }
    // Sets the selection as the inspector or timeline chose it (reported
    // through selectionChanged only when it differs).
    void setSelection(const QSet<QUuid>& ids);
    // The media selected in the media library ("Cue aus Medien").
    void setLibrarySelection(const QSet<QUuid>& ids);
    bool isLocked() const { return m_isLocked; }
    // Trade-fair mode: no editing, no moving, no dropping, no actions bar.
    void setLocked(bool locked);

    // Commands, as the header, the menu and the list call them.
    void addCues(const std::vector<QUuid>& mediumIDs);
    void addActionCue(const CueAction& action);
    std::optional<QUuid> firstSelectedCueID() const;
    void formGroup(const std::optional<QSet<QUuid>>& cueIDs = std::nullopt);
    void dissolveGroups();
    bool canDissolve(const QSet<QUuid>& ids) const;
    void remove(const QSet<QUuid>& ids);
    void move(const QList<int>& rows, int destination);
    void start(const QSet<QUuid>& ids);
    void setPlayhead(const QSet<QUuid>& ids);
    void apply(const CueEdit& edit, const QUuid& cueID);
    // A drop: resolves the items (importing files), reports the files that
    // failed, inserts one cue per medium at the target and selects them.
    void insert(const std::vector<CueListDrop>& items, const CueDropTarget& target);
    void insert(const std::vector<CueListDrop>& items, int beforeRow);
    // Fills a context menu for the rows.
    void fillMenu(QMenu& menu, const QSet<QUuid>& ids);

    // The cue whose layer editor was asked for, until it is closed.
    const std::optional<QUuid>& editingLayers() const { return m_editingLayers; }
    void closeLayerEditor();

    PanelHeader* header() const { return m_header; }
    CueListTransport* transport() const { return m_transport; }
    OverflowToolBar* actionsBar() const { return m_actionsBar; }
    QAction* addCuesAction() const { return m_addCues; }
    QAction* fadeCueAction() const { return m_fadeCue; }
    QAction* stopCueAction() const { return m_stopCue; }
    QAction* formGroupAction() const { return m_formGroup; }
    QAction* dissolveGroupAction() const { return m_dissolveGroup; }
    ReorderableList* list() const { return m_list; }
    // The column titles and rows, scrolling sideways when they do not fit.
    HorizontalOverflow* rowsArea() const { return m_rowsOverflow; }
    CueRowDelegate* rows() const { return m_delegate; }
    CueListEmptyState* emptyState() const { return m_empty; }
    ImportErrorAlert* importAlert() const { return m_importAlert; }
    bool showsThisList() const { return m_showsThisList; }

Q_SIGNALS:
    // The operator (or a command) changed the selection.
    void selectionChanged(const QSet<QUuid>& ids);
    // "Texte & Ebenen bearbeiten …" for this cue.
    void layerEditorRequested(const QUuid& cueID);

private:
    const Project& project() const;
    void writeProject(Project project);
    MediaLengthLookup lengthLookup() const;
    QSet<QUuid> selectedCueIDs() const;
    CueDropTarget targetBehindSelection() const;
    void changeSelection(const QSet<QUuid>& ids);
    void followSelectionWithPlayhead();
    void refreshPlayback();
    void updateTransport();
    void updateActions();
    void readColumns();
    std::vector<CueListEntry> buildEntries();
    CueGroupHeaderEntry groupEntry(const CueGroup& group, const std::vector<const CueRowModel*>& members) const;

    Context m_context;
    std::vector<CueListRow> m_rows; // as shown
    // The rows shown before the last build, emptied: a list of thousands of
    // large rows is built again on every edit, and fresh memory for it costs
    // more than the build.
    std::vector<CueListEntry> m_spareEntries;
    QSet<QUuid> m_selection;
    QSet<QUuid> m_librarySelection;
    bool m_isLocked = false;
    bool m_showsThisList = false;
    std::optional<QUuid> m_editingLayers;
    // Cues whose rows show a playback state, and the group of every grouped
    // cue: an engine change redraws only what it touches.
    QSet<QUuid> m_playingCues;
    QHash<QUuid, QUuid> m_groupOf;
    PanelHeader* m_header;
    CueListTransport* m_transport;
    QWidget* m_actionsSeparator;
    OverflowToolBar* m_actionsBar;
    QAction* m_addCues;
    QAction* m_fadeCue;
    QAction* m_stopCue;
    QAction* m_formGroup;
    QAction* m_dissolveGroup;
    CueColumnHeader* m_columnHeader;
    HorizontalOverflow* m_rowsOverflow;
    QStackedWidget* m_stack;
    ReorderableList* m_list;
    CueRowDelegate* m_delegate;
    CueListEmptyState* m_empty;
    ImportErrorAlert* m_importAlert;
};

} // namespace vorlane
