/*
 * Puts the inspector together and keeps it in step with the selection, the project, the media
 * lengths, the chosen tab and the width. A change of any of these leads to refresh(), which
 * derives the selected cues again, settles which tab is shown and hands that tab a fresh context.
 * Edits travel the other way: the tab calls the context's onEdit, apply() writes the changed
 * project, and the project's change signal leads back to refresh(). The trim tab differs from the
 * others in being made when needed and dropped afterwards.
 */
#include "Features/Inspector/InspectorPanel.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorAudioTab.h"
#include "Features/Inspector/InspectorGeneralTab.h"
#include "Features/Inspector/InspectorLayersTab.h"
#include "Features/Inspector/InspectorPictureTab.h"
#include "Features/Inspector/InspectorTabBar.h"
#include "Features/Inspector/InspectorTimingTab.h"
#include "Features/Inspector/InspectorWebSection.h"
#include "Features/Inspector/WebPageBinding.h"
#include "Foundation/Tr.h"
#include "Playback/MediaLengths.h"
#include "System/SettingsHub.h"
#include "UI/PanelHeader.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlane {

namespace {

// Made on the first call and kept until the program ends, so the reference given to the timing tab
// stays valid.
const Clock& inspectorWallClock()
{
    static const SystemClock clock;
    return clock;
}

// A plain frame line is drawn in the WindowText colour, which is why the palette is changed there.
QFrame* inspectorDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, Theme::subtle());
    line->setPalette(palette);
    return line;
}

// The stretches above and below keep the symbol and texts in the middle of the panel's height.
QWidget* inspectorEmptyState()
{
    auto* view = new QWidget;
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    auto* symbol = new QLabel;
    symbol->setPixmap(QPixmap::fromImage(systemSymbolImage(u"sidebar.right", 40, Theme::textSecondary())));
    symbol->setAlignment(Qt::AlignHCenter);
    auto* title = new QLabel(vtr("Kein Cue ausgewählt"));
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setFont(Theme::font(Theme::TextStyle::Title3));
    title->setAlignment(Qt::AlignHCenter);
    auto* description = new QLabel(vtr("Cue in der Liste markieren, um ihn hier zu bearbeiten."));
    description->setObjectName(QStringLiteral("emptyDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    QPalette palette = description->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    description->setPalette(palette);
    stack->addStretch(1);
    stack->addWidget(symbol);
    stack->addWidget(title);
    stack->addWidget(description);
    stack->addStretch(1);
    return view;
}

// The first selected cue with sound when the primary cue has none: the audio
// edits reach only cues with sound, so that is the level they change.
std::optional<Cue> soundLevelCue(const Project& project, const InspectorSelection& selection)
{
    // An empty kind equals neither value, so a cue without a medium counts as having no sound.
    const auto hasSound = [](const std::optional<Medium::Kind>& kind) {
        return kind == Medium::Kind::video || kind == Medium::Kind::audio;
    };
    // No substitute is needed when the primary cue has sound itself, and none can be found in an
    // empty selection.
    if (selection.kinds.empty() || hasSound(selection.kinds.front())) {
        return std::nullopt;
    }
    // Starts at 1 because the primary cue was checked above. Kinds and IDs share their indexes:
    // for image, none, video the cue at index 2 is returned. A cue the project no longer has is
    // passed over.
    for (std::size_t i = 1; i < selection.kinds.size(); ++i) {
        if (hasSound(selection.kinds[i])) {
            if (const Cue* cue = project.cue(selection.cueIDs[i])) {
                return *cue;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// m_project has to be initialised before the general and layers tabs, since documentBinding()
// reads it for them. Every signal connected here ends in refresh(), and the call at the end brings
// the panel into its first state.
InspectorPanel::InspectorPanel(
    OpenProject& project, SettingsStore& settings, MediaLengths* lengths, bool isWide, QWidget* parent)
    : QWidget(parent), m_project(project), m_settings(settings), m_lengths(lengths), m_isWide(isWide),
      m_selected(std::make_shared<const InspectorSelection>()), m_header(new PanelHeader(vtr("Inspektor"))),
      m_pages(new QStackedWidget), m_empty(inspectorEmptyState()), m_content(new QWidget),
      m_tabBar(new InspectorTabBar), m_scroll(new QScrollArea), m_sectionTitle(new QLabel),
      m_general(new InspectorGeneralTab(documentBinding())),
      m_timing(new InspectorTimingTab(inspectorWallClock(), [] { return Calendar::current(); })),
      m_picture(new InspectorPictureTab), m_audio(new InspectorAudioTab),
      m_layers(new InspectorLayersTab(documentBinding())), m_webTitle(new QLabel(vtr("Webseite"))),
      m_web(new InspectorWebSection), m_webFiles(std::make_unique<WebPageFileList>())
{
    m_webTitle->setFont(Theme::font(Theme::TextStyle::Headline));

    m_sectionTitle->setFont(Theme::font(Theme::TextStyle::Headline));
    m_sectionTitle->setTextFormat(Qt::PlainText);

    auto* page = new QWidget;
    auto* pageStack = new QVBoxLayout(page);
    // Kept for refresh(), which inserts the trim tab into this layout later.
    m_tabStack = pageStack;
    pageStack->setContentsMargins(12, 10, 12, 12);
    pageStack->setSpacing(8);
    pageStack->addWidget(m_sectionTitle);
    pageStack->addWidget(m_general);
    pageStack->addWidget(m_timing);
    pageStack->addWidget(m_picture);
    pageStack->addWidget(m_audio);
    pageStack->addWidget(m_layers);
    pageStack->addSpacing(8);
    pageStack->addWidget(m_webTitle);
    pageStack->addWidget(m_web);
    // Must remain the last item: refresh() places the trim tab directly before it.
    pageStack->addStretch(1);
    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(m_tabBar);
    content->addWidget(inspectorDivider());
    content->addWidget(m_scroll, 1);

    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_content);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    stack->addWidget(inspectorDivider());
    stack->addWidget(m_pages, 1);
    setMinimumWidth(280);

    connect(m_tabBar, &InspectorTabBar::tabChosen, this, &InspectorPanel::choose);
    connect(&m_project, &OpenProject::projectChanged, this, &InspectorPanel::refresh);
    // A saved package moves the media files that the lengths are asked for.
    connect(&m_project, &OpenProject::displayNameChanged, this, &InspectorPanel::refresh);
    // The lengths may be null; the panel then works without their updates.
    if (m_lengths) {
        connect(m_lengths, &MediaLengths::lengthsChanged, this, &InspectorPanel::refresh);
    }
    // A hub reports changed settings, so a tab chosen elsewhere shows up here too. Other keys are
    // ignored, which spares a refresh for settings the panel does not show.
    if (auto* hub = dynamic_cast<SettingsHub*>(&m_settings)) {
        connect(hub, &SettingsHub::changed, this, [this](const QString& key) {
            if (key == QLatin1String(InspectorTabSetting::key)) {
                refresh();
            }
        });
    }
    refresh();
}

InspectorPanel::~InspectorPanel() = default;

void InspectorPanel::setWide(bool isWide)
{
    if (isWide != m_isWide) {
        m_isWide = isWide;
        refresh();
    }
}

// The stored choice, which can differ from the tab on screen: refresh() works that out from this
// choice and the kinds of the selected cues.
InspectorTab InspectorPanel::chosenTab() const
{
    return InspectorTabSetting::read(m_settings);
}

bool InspectorPanel::showsEmptyState() const
{
    return m_pages->currentWidget() == m_empty;
}

QToolButton* InspectorPanel::tabButton(InspectorTab tab) const
{
    return m_tabBar->button(tab);
}

void InspectorPanel::setSelection(const QSet<QUuid>& selection)
{
    if (selection != m_selection) {
        m_selection = selection;
        refresh();
    }
}

void InspectorPanel::choose(InspectorTab tab)
{
    // Every panel follows the setting, this one included.
    InspectorTabSetting::write(m_settings, tab);
    // With a hub, its change signal already leads to refresh(). A plain store sends none, so the
    // panel has to refresh itself.
    if (!dynamic_cast<SettingsHub*>(&m_settings)) {
        refresh();
    }
}

// Safe to repeat at any time, as it takes its state anew from the project and settings. The order
// matters: the selection comes first, the shown tab depends on its kinds, and the tab's context
// and the web section depend on the shown tab.
void InspectorPanel::refresh()
{
    const ProjectDocument& document = m_project.document();
    auto selected = std::make_shared<const InspectorSelection>(inspectorSelection(document.project, m_selection));
    m_selected = selected;
    m_header->setCount(int(selected->cueIDs.size()));
    if (selected->isEmpty()) {
        // With nothing selected the trim preview must not play on behind the empty state.
        dropTrimTab();
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    m_pages->setCurrentWidget(m_content);
    // The setting itself is not changed here, so the chosen tab returns as soon as the selection
    // allows it.
    m_shownTab = vorlane::shownTab(chosenTab(), selected->kinds);
    m_tabBar->setState(m_shownTab, selected->kinds, m_isWide);

    // Wide, the trim tab fills the whole area without a section title.
    const bool isBare = m_isWide && m_shownTab == InspectorTab::trim;
    m_sectionTitle->setVisible(!isBare);
    m_sectionTitle->setText(title(m_shownTab));

    const std::optional<QString>& package = m_project.packagePath();
    InspectorContext context;
    // primary() needs a selection that is not empty, which the early return above ensures.
    context.model = inspectorRowModel(document, selected->primary(), package, m_lengths);
    context.count = int(selected->cueIDs.size());
    context.isSound = selected->isSound();
    // The selection the edit was made for, even when it changes meanwhile.
    context.onEdit = [this, selected](const CueEdit& edit) { apply(edit, *selected); };

    // Only the tab on screen is brought up to date. The others may hold an old context while
    // hidden; they get a new one here when they are shown.
    m_general->setVisible(m_shownTab == InspectorTab::general);
    if (m_shownTab == InspectorTab::general) {
        m_general->setContext(context);
    }
    m_timing->setVisible(m_shownTab == InspectorTab::timing);
    if (m_shownTab == InspectorTab::timing) {
        m_timing->setContext(context);
    }
    m_picture->setVisible(m_shownTab == InspectorTab::picture);
    if (m_shownTab == InspectorTab::picture) {
        // Stays empty for a cue outside of any group.
        std::optional<Binding<CueGroup>> group;
        if (const CueGroup* found = document.project.groupContaining(selected->primary())) {
            group = groupBinding(documentBinding(), found->id);
        }
        m_picture->setContext(context, std::move(group));
    }
    m_audio->setVisible(m_shownTab == InspectorTab::audio);
    if (m_shownTab == InspectorTab::audio) {
        m_audio->setContext(context, soundLevelCue(document.project, *selected));
    }
    m_layers->setVisible(m_shownTab == InspectorTab::layers);
    if (m_shownTab == InspectorTab::layers) {
        m_layers->setCue(cueBinding(documentBinding(), selected->primary()), package);
    }
    // A new trim tab for each primary cue: its preview and play head start afresh.
    if (m_shownTab == InspectorTab::trim) {
        // The same primary cue keeps its tab, so the refresh after a trim edit does not throw away
        // the preview and play head in use.
        if (!m_trim || m_trimCue != selected->primary()) {
            dropTrimTab();
            m_trim = new InspectorTrimTab(m_trimServices);
            m_trimCue = selected->primary();
            // Goes before the closing stretch: the constructor adds ten items, so the first trim
            // tab gets index 9 and the stretch moves to 10.
            m_tabStack->insertWidget(m_tabStack->count() - 1, m_trim);
        }
        m_trim->setState(context, trimMedium(document, context.model.cue, package, m_lengths), m_isWide);
    } else {
        dropTrimTab();
    }
    showWebSection(*selected);
}

// The two functions hold the open project and not the panel, so a binding depends on the project
// staying alive. Reading gives the current document, not the one from when the binding was made.
DocumentBinding InspectorPanel::documentBinding() const
{
    OpenProject& project = m_project;
    return DocumentBinding{
        [&project]() -> const ProjectDocument& { return project.document(); },
        [&project](ProjectDocument document) { project.setDocument(std::move(document)); },
    };
}

void InspectorPanel::showWebSection(const InspectorSelection& selection)
{
    const Medium* medium = nullptr;
    // The web section belongs to the picture tab and to a single cue; with two cues selected it is
    // hidden even if both show a web page.
    if (m_shownTab == InspectorTab::picture && selection.cueIDs.size() == 1) {
        medium = webMedium(m_project.project(), selection.primary());
    }
    m_webTitle->setVisible(medium);
    m_web->setVisible(medium);
    if (!medium) {
        m_webFiles->forget();
        return;
    }
    const ProjectDocument& document = m_project.document();
    const std::optional<QString>& package = m_project.packagePath();
    std::vector<InspectorWebSection::ImageChoice> images;
    // The choices keep the order of the project's media and leave out everything that is not an
    // image.
    for (const Medium& item : document.project.media) {
        if (item.kind == Medium::Kind::image) {
            images.push_back({item.id, item.displayName});
        }
    }
    // The binding gets the medium's id, not the pointer: the pointer leads into the current
    // project and does not outlast a change to it.
    OpenProject& project = m_project;
    m_web->setPage(medium->id,
        webPageBinding(
            [&project]() -> const ProjectDocument& { return project.document(); },
            [&project](Project changed) { project.setProject(std::move(changed)); }, medium->id,
            [&project] { return project.packagePath(); }),
        std::move(images), m_webFiles->files(document, medium->id, package));
}

// An open trim tab was made with the earlier services, so it is dropped first; refresh() makes a
// new one if the trim tab is shown.
void InspectorPanel::setTrimServices(const TrimServices& services)
{
    m_trimServices = services;
    dropTrimTab();
    refresh();
}

void InspectorPanel::dropTrimTab()
{
    if (m_trim) {
        // The tab itself may still be in the call that led here.
        m_trim->preview().stop();
        // Hidden at once because the deletion waits for the event loop. Until then the old tab
        // still counts in the layout, which does not disturb a new one, as that is placed by
        // counting back from the end.
        m_trim->hide();
        m_trim->deleteLater();
        m_trim = nullptr;
    }
}

// The selection belongs to the handler that called this. Writing the project can replace
// m_selected and the tab's context during the call, so the caller has to keep its handler alive
// until it returns, as the general tab does with its copy.
void InspectorPanel::apply(const CueEdit& edit, const InspectorSelection& selection)
{
    applyInspectorEdit(
        m_project.document(), [this](Project changed) { m_project.setProject(std::move(changed)); }, edit, selection,
        m_project.packagePath(), m_lengths);
}

} // namespace vorlane
