/*
 * Plays the compiled show through ShowSimulation, lays the resulting timeline out and hands the
 * layout to the chart. A show arrives in setShow, which either runs this at once or leaves it to
 * showEvent. Edits go the other way: the callbacks from dragContext change a copy of the project
 * document and write it back through the binding. Layout, drags and drops all work from
 * m_timeline, so times are read against the run on screen. Selections made in the chart or by a
 * drop are announced with selectionChanged, those set from outside are not.
 */
#include "Features/Timeline/TimelinePanel.h"

#include "Features/Timeline/TimelineChart.h"
#include "Foundation/Tr.h"
#include "Model/Project.h"
#include "Model/CueTitles.h"
#include "Playback/CueEngine.h"
#include "Playback/ShowSimulation.h"
#include "UI/ImportErrorAlert.h"
#include "UI/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vorlane {

namespace {

QLabel* timelineHeaderLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void setTimelineSecondaryColor(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
}

} // namespace

// The timeline starts as an empty object rather than null, so timeline() and dragContext() work
// before the first dry run. m_layout stays empty until then, which is how showEvent knows that
// none has been made.
TimelinePanel::TimelinePanel(Context context, CueShowPtr show, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_show(std::move(show)),
      m_timeline(std::make_shared<const ShowTimeline>()), m_importAlert(new ImportErrorAlert(this))
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(timelineHeaderLabel(vtr("Zeitstrahl"), Theme::font(Theme::TextStyle::Headline), header));
    m_hint = timelineHeaderLabel(vtr("Simulation ab dem ersten Cue, jedes GO sofort · Balken ziehen verschiebt den "
                                     "Cue, Medien auf eine Spur ziehen legt einen an (Alt oder Strg: ohne Einrasten)"),
        Theme::font(Theme::TextStyle::Caption), header);
    setTimelineSecondaryColor(m_hint);
    // The hint gives way on a narrow window instead of widening it.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_hint->setMinimumWidth(0);
    m_hint->setToolTip(m_hint->text());
    row->addWidget(m_hint, 1);
    auto* legend = timelineHeaderLabel(vtr("░ Warten   ━ Dauer   ⟲ Loop   → Halten / offen"),
        Theme::monospacedFont(Theme::TextStyle::Caption), header);
    setTimelineSecondaryColor(legend);
    row->addWidget(legend);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);

    m_chart = new TimelineChart(this);
    m_chart->hide(); // until the first dry run
    // The project is read at each call instead of being captured, so a label asked for after
    // clearCueLabels shows the latest edit.
    m_chart->setCueLabels([this](const QUuid& cueID) { return cueLabel(m_context.document.get().project, cueID); });
    m_chart->setDragContextSource([this] { return dragContext(); });
    connect(m_chart, &TimelineChart::itemClicked, this, &TimelinePanel::select);
    connect(m_chart, &TimelineChart::barDragBegan, this, &TimelinePanel::select);
    // Locked cues follow the engine; the dry run stays as it is.
    connect(&m_context.engine, &CueEngine::runningChanged, m_chart, [this] { m_chart->viewport()->update(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(divider);
    column->addWidget(m_chart);
    // Given more height than it needs, the pane keeps its rows together at the top.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TimelinePanel::~TimelinePanel() = default;

void TimelinePanel::setShow(CueShowPtr show)
{
    // Pointers are compared first, then contents. An equal show that was compiled anew is still
    // stored, so m_show is the window's current object, but it costs no dry run. A null show
    // equals only another null one and is otherwise drawn as an empty show.
    if (show == m_show || (show && m_show && *show == *m_show)) {
        m_show = std::move(show);
        return;
    }
    m_show = std::move(show);
    // A hidden pane waits until it is shown again: a dry run per edit would
    // cost the operator for a chart nobody sees.
    if (isVisible()) {
        runDryRun();
    } else {
        m_isStale = true;
    }
}

void TimelinePanel::refresh()
{
    m_chart->clearCueLabels();
}

void TimelinePanel::setSelection(const QSet<QUuid>& ids)
{
    m_selection = ids;
    m_chart->setSelection(ids);
}

// Timeline, locked cues and highlight are copied as they stand now, while the callbacks reach back
// into the live panel.
TimelineDragContext TimelinePanel::dragContext() const
{
    TimelineDragContext context;
    context.timeline = m_timeline;
    for (const auto& [cueID, running] : m_context.engine.running()) {
        context.lockedCueIDs.insert(cueID);
    }
    // The callbacks may be kept longer than the panel; the QPointer then turns null and they do
    // nothing. The const_cast is needed because they change the panel although this method is
    // const.
    QPointer<TimelinePanel> panel(const_cast<TimelinePanel*>(this));
    context.onMove = [panel](const QUuid& cueID, double time, const ShowTimeline& timeline) {
        if (!panel) {
            return;
        }
        ProjectDocument document = panel->m_context.document.get();
        // The move is tried on the copy, and a move that reports no change is dropped without a
        // write, so it leaves no undo step.
        if (document.project.moveInTimeline(cueID, time, timeline)) {
            panel->m_context.document.set(std::move(document));
        }
    };
    context.onDrop = [panel](const std::vector<CueListDrop>& items, const TimelineLane& lane, double time) {
        return panel && panel->insert(items, lane, time);
    };
    // The project as it is now: a drag asks this for every step, and the
    // project only changes when it ends.
    context.parallelReference = [panel, timeline = m_timeline](const QUuid& cueID, double time) {
        return panel ? panel->m_context.document.get().project.parallelReference(cueID, time, *timeline)
                     : std::nullopt;
    };
    context.highlightedCueID = m_highlightedCueID;
    context.onHighlight = [panel](std::optional<QUuid> cueID) {
        // Repaints just when the cue differs, since a drag can report the same one at many steps.
        if (panel && panel->m_highlightedCueID != cueID) {
            panel->m_highlightedCueID = cueID;
            panel->m_chart->viewport()->update();
        }
    };
    return context;
}

bool TimelinePanel::insert(const std::vector<CueListDrop>& items, const TimelineLane& lane, double time)
{
    if (items.empty()) {
        return false;
    }
    // The import and the new cues are one write, so one undo step; a drop
    // that changes nothing writes nothing.
    ProjectDocument document = m_context.document.get();
    // Taken before mediaFor adds the imports; a larger count afterwards means there is something
    // to save even if no cue was created.
    const std::size_t mediaBefore = document.project.media.size();
    const ProjectDocument::DroppedMedia media = document.mediaFor(items, m_context.unpacker);
    const std::optional<QString> package = m_context.packagePath ? m_context.packagePath() : std::nullopt;
    MediaLengthLookup lengths;
    if (m_context.lengths != nullptr) {
        // The lookup borrows the local document and package, so it is good for this call only. It
        // sees the media just imported, because mediaFor has already run. With no MediaLengths it
        // stays an empty function.
        lengths = [&document, &package, this](const Cue& cue) {
            return mediaLength(cue, document, package, *m_context.lengths);
        };
    }
    const std::vector<QUuid> created
        = document.project.insertCuesInTimeline(media.ids, time, lane, *m_timeline, lengths);
    if (!created.empty() || document.project.media.size() != mediaBefore) {
        m_context.document.set(std::move(document));
    }
    if (!media.errors.isEmpty()) {
        m_importAlert->setMessages(media.errors);
    }
    if (created.empty()) {
        return false;
    }
    const QSet<QUuid> ids(created.begin(), created.end());
    const bool changed = ids != m_selection;
    // Comes after the document was written, so listeners of selectionChanged find the new cues in
    // the project.
    setSelection(ids);
    if (changed) {
        Q_EMIT selectionChanged(ids);
    }
    return true;
}

void TimelinePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Several shows that arrived while hidden are caught up with in one run, using the last of
    // them.
    if (!m_layout || m_isStale) {
        runDryRun();
    }
}

void TimelinePanel::runDryRun()
{
    ++m_dryRuns;
    m_isStale = false;
    const CueShow empty;
    const CueShow& show = m_show ? *m_show : empty;
    // A new object is made instead of changing the old one, so a drag context still holding the
    // old timeline is not disturbed.
    m_timeline = std::make_shared<const ShowTimeline>(ShowSimulation::run(show));
    m_layout = TimelineLayout(*m_timeline, show.outputs);
    m_chart->clearCueLabels();
    m_chart->setTimelineLayout(*m_layout);
    m_chart->show();
}

void TimelinePanel::select(const QUuid& id)
{
    // Clicking the item that is already the sole selection emits nothing; with others selected
    // too, the selection shrinks to it and is reported.
    const QSet<QUuid> ids{id};
    const bool changed = ids != m_selection;
    setSelection(ids);
    if (changed) {
        Q_EMIT selectionChanged(ids);
    }
}

} // namespace vorlane
