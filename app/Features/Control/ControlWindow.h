#pragma once

#include "Core/Storage/ZipWebArchiveUnpacker.h"
#include "Features/Control/ControlSettings.h"
#include "Playback/CueShow.h"
#include "Playback/SessionSnapshot.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QHBoxLayout;
class QMessageBox;
class QPushButton;

namespace vorlane {
class BottomDockSplit;
class ControlHeaderView;
class CueEngine;
class CueListPanel;
class CueTimetable;
class DisplayService;
class InspectorPanel;
class MediaLengths;
class MediaLibraryView;
class OpenProject;
class OutputRouting;
class OutputsColumn;
class OutputWindowManager;
class PendingPanel;
class RemoteServer;
class SettingsHub;
class ThumbnailService;
class TimelinePanel;
class TransportBar;
struct ControlWindowRun;
struct Project;

// The window of one open project: the header, the media library, the cue list
// and the timeline, the inspector at the right or docked below everything, the
// transport bar and the outputs column. Which panels show follows the shared
// settings, so every window changes at once; trade-fair mode hides the
// editing panels and locks the list without touching those settings.
//
// The engine plays one window's show at a time. A window claims it when it
// opens while no window owns it, when it restores the saved session, when GO
// is pressed and when its cue list starts a cue, moves the playhead or plays
// the list; the playback menu and the single keys never claim. Nothing gives
// ownership back: the show of a window that closes plays on, and a window that
// later opens the same package takes it over without reloading it. Only the
// owner hands its rebuilt shows to the engine, and, while its project is
// saved, keeps the playback session in the settings so that the project
// reopens after a crash.
class ControlWindow final : public QMainWindow {
    Q_OBJECT
public:
    // What the window uses besides the project, the engine and the settings;
    // any of them may be missing in tests. Everything given must outlive the
    // window.
    struct Services {
        // Durations of videos and sounds; the show is compiled again whenever
        // one arrives. Without, media play to their end.
        MediaLengths* lengths = nullptr;
        OutputRouting* routing = nullptr;           // proposes screens at opening
        const DisplayService* displays = nullptr;   // the screens for those proposals
        CueTimetable* timetable = nullptr;          // the next start by the clock
        ControlWindowRun* run = nullptr;            // none: no restore, no take-over
        QAction* tradeShowAction = nullptr;         // the menu's; none: the window's own
        OutputWindowManager* outputWindows = nullptr; // none: the outputs column stays empty
        ThumbnailService* thumbnails = nullptr;     // none: the media library makes its own
        RemoteServer* remoteServer = nullptr;       // none: no remote badge
        std::function<void(const QString& id)> openWindow; // opens an auxiliary window by its id
    };

    // The settings key of the last closed window's size and position, which
    // the next window takes.
    static inline const QString geometryKey = QStringLiteral("controlWindowGeometry");

    ControlWindow(OpenProject& project, CueEngine& engine, SettingsHub& settings, MediaLengths* lengths = nullptr,
        QWidget* parent = nullptr);
    ControlWindow(OpenProject& project, CueEngine& engine, SettingsHub& settings, Services services,
        QWidget* parent = nullptr);
    ~ControlWindow() override;

    // The owner id the window loads its show with.
    const QUuid& id() const { return m_id; }
    bool ownsEngine() const;
    // The show of the project as the window last compiled it.
    const CueShow& show() const { return *m_show; }
    // How often the show was compiled: only a change of the project or of a
    // media length compiles it.
    int compileCount() const { return m_compileCount; }

    // Makes the window the engine's owner, loading its show (which stops what
    // plays); nothing when it owns the engine already. The engine shares the
    // compiled show, it does not copy it.
    void claimEngine();

    // Number, space and „title“, with the title the cue list shows; the empty
    // text for an id the project lacks.
    static QString cueName(const Project& project, const QUuid& cueID);
    // Appends one cue per medium at the end of the list, in library order.
    void addCuesFromLibrary(const QSet<QUuid>& mediumIDs);

    const ControlPanels& panels() const { return m_panels; }
    ControlHeaderView* header() const { return m_header; }
    CueListPanel* cueList() const { return m_cueList; }
    InspectorPanel* inspector() const { return m_inspector; }
    TransportBar* transportBar() const { return m_transport; }
    BottomDockSplit* workspace() const { return m_workspace; }
    MediaLibraryView* mediaPanel() const { return m_media; }
    TimelinePanel* timelinePanel() const { return m_timeline; }
    // Null without output window manager; the slot holds the column or its stand-in.
    OutputsColumn* outputsColumn() const { return m_outputs; }
    QWidget* outputsSlot() const { return m_outputsSlot; }
    QPushButton* goButton() const;
    QAction* tradeShowAction() const { return m_tradeShowAction; }

    // The sheet and the notice, while they are shown.
    bool showsOutputSetup() const;
    QDialog* outputSetup() const;
    void openOutputSetup();
    bool showsFormatNotice() const;
    QMessageBox* formatNotice() const;
    static QString formatNoticeText();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void applyPanels();
    void open();
    void openNotices();
    void restoreSessionOnce();
    void compile();
    void rebuild();
    void noteShownLengths();
    void updateTitle();
    void saveSession();
    std::optional<QString> canonicalPackagePath() const;

    OpenProject& m_project;
    CueEngine& m_engine;
    SettingsHub& m_settings;
    Services m_services;
    ControlPanels m_panels;
    std::optional<SessionSnapshot> m_savedSession;
    QUuid m_id = QUuid::createUuid();
    CueShowPtr m_show; // never null
    quint64 m_shownLengths = 0; // the lengths' revision the panels last showed
    int m_compileCount = 0;
    bool m_didShowNotices = false;
    ZipWebArchiveUnpacker m_unpacker;
    QAction* m_tradeShowAction;
    ControlHeaderView* m_header = nullptr;
    CueListPanel* m_cueList = nullptr; // goes with its window, or before it: then null
    InspectorPanel* m_inspector = nullptr;
    TransportBar* m_transport = nullptr;
    BottomDockSplit* m_workspace = nullptr;
    MediaLibraryView* m_media = nullptr;
    QWidget* m_mediaDivider = nullptr;
    TimelinePanel* m_timeline = nullptr;
    QWidget* m_timelineDivider = nullptr;
    QWidget* m_inspectorDivider = nullptr;
    QHBoxLayout* m_editingRow = nullptr;
    OutputsColumn* m_outputs = nullptr;
    QWidget* m_outputsSlot = nullptr; // the column, or an empty stand-in
    QPointer<QDialog> m_outputSetup;
    QPointer<QMessageBox> m_formatNotice;
};

} // namespace vorlane
