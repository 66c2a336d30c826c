#pragma once

#include "Core/Storage/ZipWebArchiveUnpacker.h"
#include "Playback/CueShow.h"
#include "Playback/SessionSnapshot.h"

#include <QMainWindow>
#include <QSet>
#include <QUuid>

class QPushButton;

namespace vorlane {
class CueEngine;
class CueListPanel;
class InspectorPanel;
class MediaLengths;
class OpenProject;
class SettingsHub;

// The window of one open project: the project's name as title, GO and Stop,
// the cue list and, at its right, the inspector of the cues selected in it.
// The engine plays one window's show at a time: the window claims it when it
// opens while no window owns it, when GO is pressed and when the cue list
// starts a cue, moves the playhead or plays the list; a window that goes while
// it owns the engine takes its show along.
// While it owns the engine and its project is saved, it keeps the playback
// session in the settings, so that the project reopens after a crash.
class ControlWindow final : public QMainWindow {
    Q_OBJECT
public:
    // project, engine, settings and lengths must outlive the window. The show
    // takes the durations of videos and sounds from lengths and is compiled
    // again whenever one arrives; without lengths they play to their end.
    ControlWindow(OpenProject& project, CueEngine& engine, SettingsHub& settings, MediaLengths* lengths = nullptr,
        QWidget* parent = nullptr);
    ~ControlWindow() override;

    // The owner id the window loads its show with.
    const QUuid& id() const { return m_id; }
    bool ownsEngine() const;
    // The show of the project as the window last compiled it.
    const CueShow& show() const { return *m_show; }

    CueListPanel* cueList() const { return m_cueList; }
    InspectorPanel* inspector() const { return m_inspector; }
    QPushButton* goButton() const { return m_goButton; }
    QPushButton* stopButton() const { return m_stopButton; }

    // Loads the window's show into the engine with the window as owner; the
    // engine shares the compiled show, it does not copy it.
    void claimEngine();

private:
    void compile();
    void updateTitle();
    void saveSession();

    OpenProject& m_project;
    CueEngine& m_engine;
    SettingsHub& m_settings;
    MediaLengths* m_lengths;
    std::optional<SessionSnapshot> m_savedSession;
    QUuid m_id = QUuid::createUuid();
    CueShowPtr m_show; // never null
    ZipWebArchiveUnpacker m_unpacker;
    CueListPanel* m_cueList; // goes with its window, or before it: then null
    InspectorPanel* m_inspector;
    QPushButton* m_goButton;
    QPushButton* m_stopButton;
};

} // namespace vorlane
