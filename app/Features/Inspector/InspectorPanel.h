#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Features/Inspector/InspectorContext.h"
#include "Features/Inspector/InspectorTab.h"
#include "Features/Trim/InspectorTrimTab.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vorlane {

class InspectorAudioTab;
class InspectorGeneralTab;
class InspectorLayersTab;
class InspectorPictureTab;
class InspectorTimingTab;
class InspectorWebSection;
class WebPageFileList;
class InspectorTabBar;
class MediaLengths;
class OpenProject;
class PanelHeader;
class SettingsStore;

// The inspector of one control window: a header counting the selected cues,
// the tab bar and the shown tab, which edits the cues of the selection. Edits
// reach the primary cue (the first selected cue in list order) or every
// selected cue, by the edit; each is applied to the project and written back
// as one change of the document, which records it for undo.
//
// Everything shown is derived again from the document, the selection, the
// media lengths and the tab setting whenever one of them changes. The tab the
// operator chose last is the setting "inspectorTab", shared by every window;
// a store that announces its changes (the settings hub) keeps every window on
// it. When the chosen tab cannot edit the selection, the general tab is shown
// and the choice is kept.
class InspectorPanel final : public QWidget {
    Q_OBJECT
public:
    // project, settings and lengths (may be null) must outlive the panel.
    InspectorPanel(OpenProject& project, SettingsStore& settings, MediaLengths* lengths, bool isWide,
        QWidget* parent = nullptr);
    ~InspectorPanel() override;

    // Docked below the cue list (true) or beside it.
    void setWide(bool isWide);
    bool isWide() const { return m_isWide; }

    const QSet<QUuid>& selection() const { return m_selection; }
    // The cues the selection stands for, as last derived.
    const InspectorSelection& selectedCues() const { return *m_selected; }
    InspectorTab chosenTab() const;
    // The tab shown; meaningless while nothing is selected.
    InspectorTab shownTab() const { return m_shownTab; }
    bool showsEmptyState() const;

    PanelHeader* header() const { return m_header; }
    InspectorTabBar* tabBar() const { return m_tabBar; }
    QToolButton* tabButton(InspectorTab tab) const;
    QLabel* sectionTitle() const { return m_sectionTitle; }
    QScrollArea* scrollArea() const { return m_scroll; }
    InspectorGeneralTab* generalTab() const { return m_general; }
    InspectorTimingTab* timingTab() const { return m_timing; }
    InspectorPictureTab* pictureTab() const { return m_picture; }
    InspectorAudioTab* audioTab() const { return m_audio; }
    InspectorLayersTab* layersTab() const { return m_layers; }
    // The settings of the one selected web cue's medium, below the picture
    // tab, under its own title.
    InspectorWebSection* webSection() const { return m_web; }
    QLabel* webSectionTitle() const { return m_webTitle; }
    // Made anew for each primary cue while the trim tab is shown; null otherwise.
    InspectorTrimTab* trimTab() const { return m_trim; }
    QWidget* emptyState() const { return m_empty; }

public Q_SLOTS:
    // The selected rows of the cue list: cue ids and group ids.
    void setSelection(const QSet<QUuid>& selection);
    // Shows the document, the lengths and the setting as they are now.
    void refresh();
    // What the trim tab plays and draws with; until set it has no preview,
    // waveform or filmstrip.
    void setTrimServices(const TrimServices& services);

private:
    void apply(const CueEdit& edit, const InspectorSelection& selection);
    void choose(InspectorTab tab);
    DocumentBinding documentBinding() const;
    void showWebSection(const InspectorSelection& selection);
    void dropTrimTab();

    OpenProject& m_project;
    SettingsStore& m_settings;
    MediaLengths* m_lengths;
    bool m_isWide;
    QSet<QUuid> m_selection;
    std::shared_ptr<const InspectorSelection> m_selected;
    InspectorTab m_shownTab = InspectorTab::general;
    PanelHeader* m_header;
    QStackedWidget* m_pages;
    QWidget* m_empty;
    QWidget* m_content;
    InspectorTabBar* m_tabBar;
    QScrollArea* m_scroll;
    QLabel* m_sectionTitle;
    InspectorGeneralTab* m_general;
    InspectorTimingTab* m_timing;
    InspectorPictureTab* m_picture;
    InspectorAudioTab* m_audio;
    InspectorLayersTab* m_layers;
    QLabel* m_webTitle;
    InspectorWebSection* m_web;
    std::unique_ptr<WebPageFileList> m_webFiles;
    QVBoxLayout* m_tabStack = nullptr;
    TrimServices m_trimServices;
    InspectorTrimTab* m_trim = nullptr;
    QUuid m_trimCue;
};

} // namespace vorlane
