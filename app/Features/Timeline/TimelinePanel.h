#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Features/Timeline/TimelineDragContext.h"
#include "Playback/CueShow.h"
#include "Playback/ShowTimeline.h"
#include "Playback/TimelineLayout.h"
#include "Storage/CueListDrop.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace vorlane {

class CueEngine;
class ImportErrorAlert;
class MediaLengths;
class TimelineChart;
class WebArchiveUnpacker;

// The pane "Zeitstrahl" of a control window: the compiled show played as a
// dry run and drawn as one lane of bars per output and one for sound, under a
// header with a hint and a legend.
//
// The dry run and its layout are made when the pane is first shown and again
// only when a show arrives that differs from the last one (while hidden: when
// it is shown again); painting never runs them. The engine is only read: its
// running cues are locked against dragging, checked afresh for every frame.
//
// A dragged bar and media dropped on a lane change the project through the
// document binding, one write each, so each is one undo step; the new show
// that follows brings the next dry run.
class TimelinePanel final : public QWidget {
    Q_OBJECT
public:
    struct Context {
        DocumentBinding document;
        std::function<std::optional<QString>()> packagePath; // for the media of drops
        CueEngine& engine;
        MediaLengths* lengths; // may be null: no lengths known
        const WebArchiveUnpacker& unpacker; // for web pages dropped as ZIP files
    };

    // Everything in the context must outlive the panel.
    TimelinePanel(Context context, CueShowPtr show, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    // The window's compiled show; an equal show changes nothing.
    void setShow(CueShowPtr show);
    const CueShowPtr& cueShow() const { return m_show; }
    // Reads the cue labels again after the project changed.
    void refresh();

    const QSet<QUuid>& selection() const { return m_selection; }
    // Sets the selection as the cue list or the inspector chose it; nothing is
    // reported back.
    void setSelection(const QSet<QUuid>& ids);

    const ShowTimeline& timeline() const { return *m_timeline; }
    const std::optional<TimelineLayout>& timelineLayout() const { return m_layout; }
    // How many dry runs the pane has made.
    int dryRunCount() const { return m_dryRuns; }
    // The context the bars are drawn and dragged with, as of now.
    TimelineDragContext dragContext() const;

    // A drop on the lane at the time (seconds, already snapped): files are
    // taken into the package first (those that fail go to the import alert,
    // one line each, and stay out), then one cue per fitting medium is
    // inserted and exactly the new cues are selected. True when a cue was
    // inserted; imported media stay in the project even when none was.
    bool insert(const std::vector<CueListDrop>& items, const TimelineLane& lane, double time);

    TimelineChart* chart() const { return m_chart; }
    ImportErrorAlert* importAlert() const { return m_importAlert; }
    std::optional<QUuid> highlightedCueID() const { return m_highlightedCueID; }
    QLabel* hint() const { return m_hint; }

Q_SIGNALS:
    // The operator clicked a bar or a loop band.
    void selectionChanged(const QSet<QUuid>& ids);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runDryRun();
    void select(const QUuid& id);

    Context m_context;
    CueShowPtr m_show;
    std::shared_ptr<const ShowTimeline> m_timeline;
    std::optional<TimelineLayout> m_layout;
    std::optional<QUuid> m_highlightedCueID;
    QSet<QUuid> m_selection;
    int m_dryRuns = 0;
    bool m_isStale = false; // the show changed while the pane was hidden
    QLabel* m_hint;
    TimelineChart* m_chart;
    ImportErrorAlert* m_importAlert;
};

} // namespace vorlane
