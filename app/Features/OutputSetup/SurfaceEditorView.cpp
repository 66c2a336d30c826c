/*
 * Assembles the editor of one output's surface and carries out its edits. Button, field and canvas
 * actions end in write, which changes a copy of the project and sets it. The project's signal then
 * runs refresh, which updates the title, pickers, canvas, segment rows and settings from the
 * stored surface. Selection, the start of a drag and the preference for the free layout live in
 * this object, not in the project, so they must be set before write for its refresh to show them.
 * Screens are the exception: the pickers write the routing directly.
 */
#include "Features/OutputSetup/SurfaceEditorView.h"

#include "App/DocumentController.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/OutputSetup/ScreenPicker.h"
#include "Features/OutputSetup/SurfaceCanvas.h"
#include "Features/OutputSetup/SurfaceEditorSettings.h"
#include "Foundation/Tr.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "UI/SecondaryLabel.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vorlane {
namespace {

// The position in this array and in the next is the id of the button, used both to find a button
// and to turn a click back into its value. Titles are made in the same order.
constexpr std::array<SurfaceKind, 3> editorKinds{
    SurfaceKind::single, SurfaceKind::videoWall, SurfaceKind::projectorBlend};
constexpr std::array<SurfaceTemplate, 4> editorTemplates{
    SurfaceTemplate::twoByOne, SurfaceTemplate::threeByOne, SurfaceTemplate::twoByTwo, SurfaceTemplate::free};
constexpr const char* surfaceRowSegmentProperty = "surfaceEditorSegment";
// The editor is 720 points wide, padded by 24 on both sides.
constexpr int surfaceEditorWidth = 720;
// 720 − 48 = 672, the inner width for which the canvas height and the room for the size text are
// worked out.
constexpr int surfaceCanvasWidth = surfaceEditorWidth - 48;

// The order here is the column order of the grid. rebuildRows places and removes a row's widgets
// through this list, so a new widget of SegmentRow has to be added here as well.
std::array<QWidget*, 5> editorRowWidgets(const SurfaceEditorView::SegmentRow& row)
{
    return {row.number, row.name, row.screen, row.corners, row.remove};
}

QString editorKindTitle(SurfaceKind kind)
{
    switch (kind) {
    case SurfaceKind::single:
        return vtr("Ein Gerät");
    case SurfaceKind::videoWall:
        return vtr("Videowand");
    case SurfaceKind::projectorBlend:
        return vtr("Beamer mit Überblendung");
    }
    return {};
}

// A row of checkable buttons that reads like one segmented control.
QWidget* editorSegmentedPicker(const QString& label, QButtonGroup* group, const std::vector<QString>& titles)
{
    auto* picker = new QWidget;
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* caption = new QLabel(label);
    row->addWidget(caption);
    row->addSpacing(8);
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* button = new QToolButton;
        button->setText(titles[i]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The id is the index of the title. A QButtonGroup is exclusive by default, so checking
        // one button releases the others.
        group->addButton(button, static_cast<int>(i));
        row->addWidget(button);
    }
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chosen option must read at a glance, as on a segmented control.
    picker->setStyleSheet(QStringLiteral("QToolButton { padding: 3px 7px; border: 1px solid %1; background: %2; }"
                                         "QToolButton:checked { background: %3; color: white; border-color: %3; }")
            .arg(Theme::subtle().name(), Theme::surfaceDark().lighter(130).name(), Theme::highlight().name()));
    return picker;
}

} // namespace

// Creates the lasting widgets once; just the segment rows are replaced later. The signals are
// connected before the first refresh, which comes last because it touches nearly every widget made
// here.
SurfaceEditorView::SurfaceEditorView(OpenProject& project, OutputWindowManager& outputWindows, const QUuid& outputID,
    std::function<void(const QUuid&)> onEditCorners, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_project(project)
    , m_outputWindows(outputWindows)
    , m_outputID(outputID)
    , m_onEditCorners(std::move(onEditCorners))
    , m_onClose(std::move(onClose))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);

    m_title = new QLabel;
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = Theme::font(Theme::TextStyle::Title2);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    stack->addWidget(m_title);

    m_kinds = new QButtonGroup(this);
    std::vector<QString> kindTitles;
    for (SurfaceKind kind : editorKinds) {
        kindTitles.push_back(editorKindTitle(kind));
    }
    stack->addWidget(editorSegmentedPicker(vtr("Art"), m_kinds, kindTitles), 0, Qt::AlignLeft);
    // idClicked comes from clicks and not from setChecked, so refresh can mark the current kind
    // without starting another edit.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { chooseKind(editorKinds.at(size_t(id))); });

    m_singleText = makeSecondaryLabel(
        vtr("Ein Gerät zeigt die ganze Fläche. Für mehrere Fernseher als ein Bild „Videowand“ wählen, für mehrere "
            "Beamer „Beamer mit Überblendung“."),
        Theme::TextStyle::Callout);
    stack->addWidget(m_singleText);

    m_wallEditor = new QWidget;
    auto* wall = new QVBoxLayout(m_wallEditor);
    wall->setContentsMargins(0, 0, 0, 0);
    wall->setSpacing(12);
    auto* layoutRow = new QHBoxLayout;
    m_templates = new QButtonGroup(this);
    std::vector<QString> templateTitles;
    for (SurfaceTemplate surfaceTemplate : editorTemplates) {
        templateTitles.push_back(vorlane::title(surfaceTemplate));
    }
    m_templatePicker = editorSegmentedPicker(vtr("Aufteilung"), m_templates, templateTitles);
    layoutRow->addWidget(m_templatePicker);
    connect(m_templates, &QButtonGroup::idClicked, this,
        [this](int id) { chooseTemplate(editorTemplates.at(size_t(id))); });
    m_sizeLabel = makeSecondaryLabel(QString(), Theme::TextStyle::Callout);
    m_sizeLabel->setWordWrap(false);
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layoutRow->addStretch(1);
    layoutRow->addWidget(m_sizeLabel);
    wall->addLayout(layoutRow);
    // Passing the unfinished editor is possible because the canvas merely stores the reference in
    // its constructor.
    m_canvas = new SurfaceCanvas(*this);
    wall->addWidget(m_canvas);
    wall->addWidget(makeSecondaryLabel(
        vtr("Segment ziehen zum Verschieben, Griff unten rechts ändert die Größe. Kanten rasten ein."),
        Theme::TextStyle::Caption));
    auto* grid = new QWidget;
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);
    wall->addWidget(grid, 0, Qt::AlignLeft);
    m_settings = new SurfaceEditorSettings(*this);
    wall->addWidget(m_settings);
    stack->addWidget(m_wallEditor);

    auto* bottom = new QHBoxLayout;
    m_add = new QPushButton(systemSymbol(u"plus"), vtr("Segment hinzufügen"));
    // In a dialog a focused push button can otherwise become the default one, and Return would add
    // a segment instead of pressing the done button.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, [this] { addSegment(); });
    m_done = new QPushButton(vtr("Fertig"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_onClose) {
            m_onClose();
        }
    });
    bottom->addWidget(m_add);
    bottom->addStretch(1);
    bottom->addWidget(m_done);
    stack->addLayout(bottom);
    stack->addStretch(1);

    connect(&project, &OpenProject::projectChanged, this, [this] { refresh(); });
    connect(&outputWindows.routing(), &OutputRouting::assignmentsChanged, this, [this] { refresh(); });
    connect(&outputWindows.displays(), &DisplayService::displaysChanged, this, [this] { refresh(); });

    // The operator sees the layout on the real devices while editing it.
    if (const OutputWindowController* controller = outputWindows.controller(outputID)) {
        // Has to be read before the pattern is switched on below; afterwards the destructor would
        // restore the editor's own setting. Without a controller the member keeps its initial
        // value.
        m_testPatternBefore = controller->showsTestPattern();
    }
    outputWindows.setShowsTestPattern(true, outputID);
    refresh();
}

void SurfaceEditorView::fitHeight()
{
    // A window sizes itself by minimum sizes, which leave out how high the
    // wrapped texts get at this width: ask for the height they really need.
    if (QLayout* stack = layout()) {
        // Takes the full width of the editor, since the layout subtracts its own margins.
        setMinimumHeight(stack->totalHeightForWidth(surfaceEditorWidth));
    }
}

// Puts the test pattern back to what it was when the editor opened. The window manager is used
// here, so it must outlive the editor.
SurfaceEditorView::~SurfaceEditorView()
{
    m_outputWindows.setShowsTestPattern(m_testPatternBefore, m_outputID);
}

// Gives an empty text without a size, one size when compensation changes nothing, and both
// otherwise: 3840 × 1080 with a compensated 3648 × 1080 in a projector blend reads "Fläche 3840 ×
// 1080 px, mit Überlappung 3648 × 1080 px".
QString SurfaceEditorView::sizeDescription(const OutputSurface& surface)
{
    if (!surface.size) {
        return {};
    }
    const auto pixels = [](const PixelSize& size) {
        return QString::number(size.width) + QStringLiteral(" × ") + QString::number(size.height)
            + QStringLiteral(" px");
    };
    QString text = QStringLiteral("Fläche ") + pixels(*surface.size);
    const std::optional<PixelSize> compensated = surface.compensatedSize();
    if (!compensated || *compensated == *surface.size) {
        return text;
    }
    const QString label
        = surface.kind == SurfaceKind::projectorBlend ? vtr("mit Überlappung") : vtr("mit Rahmenausgleich");
    // refresh looks for this comma and space to break a long text into two lines, so the separator
    // must stay the same in both places.
    return text + QStringLiteral(", ") + label + QStringLiteral(" ") + pixels(*compensated);
}

// Null when the project no longer holds the output. The pointer leads into the project's own list,
// so it must not be kept across a write.
const OutputDefinition* SurfaceEditorView::output() const
{
    for (const OutputDefinition& output : m_project.project().outputs) {
        if (output.id == m_outputID) {
            return &output;
        }
    }
    return nullptr;
}

// Returns a copy. A single surface stands in when the output is gone, which spares the callers a
// null check; changes to the copy reach the project through write alone.
OutputSurface SurfaceEditorView::surface() const
{
    const OutputDefinition* found = output();
    return found ? found->surface : OutputSurface::single(m_outputID);
}

std::vector<Display> SurfaceEditorView::externalDisplays() const
{
    std::vector<Display> result;
    for (const Display& display : m_outputWindows.displays().displays()) {
        if (!display.isControlScreen) {
            result.push_back(display);
        }
    }
    return result;
}

// Looks for a size in three steps: the display routed to the first segment, then the first
// external display, then the default size. A surface without segments is looked up under the
// output's id. The default also serves when the display service has no pixel size for the device
// found.
PixelSize SurfaceEditorView::deviceSize() const
{
    const OutputSurface current = surface();
    const QUuid first = current.segments.empty() ? m_outputID : current.segments.front().id;
    const DisplayService& displays = m_outputWindows.displays();
    std::optional<Display> device = m_outputWindows.routing().display(first, displays.displays());
    if (!device) {
        const std::vector<Display> external = externalDisplays();
        if (external.empty()) {
            return OutputSurface::defaultDeviceSize;
        }
        device = external.front();
    }
    return displays.pixelSize(*device).value_or(OutputSurface::defaultDeviceSize);
}

// The segments may still match a preset after the operator has chosen the free layout or while a
// tile is being dragged. The flag keeps the free button checked then, instead of letting the
// picker jump back.
SurfaceTemplate SurfaceEditorView::shownTemplate() const
{
    return m_prefersFreeLayout ? SurfaceTemplate::free : surface().surfaceTemplate();
}

QString SurfaceEditorView::screenName(const QUuid& segmentID) const
{
    const std::optional<Display> device
        = m_outputWindows.routing().display(segmentID, m_outputWindows.displays().displays());
    return device ? device->name : vtr("kein Gerät");
}

// None for an unrouted segment, a disconnected screen or the control screen; updateRows disables
// the corner button in these cases.
std::optional<Display> SurfaceEditorView::editableDevice(const QUuid& segmentID) const
{
    std::optional<Display> device = m_outputWindows.routing().display(segmentID, m_outputWindows.displays().displays());
    if (!device || device->isControlScreen) {
        return std::nullopt;
    }
    return device;
}

// The surface edits of this class pass through here. The change works on a copy, so the project
// sees one finished new state per call and no half-made one.
void SurfaceEditorView::write(const std::function<void(OutputSurface&)>& change)
{
    Project project = m_project.project();
    project.updateSurface(m_outputID, change);
    // The signal connected in the constructor runs refresh directly inside setProject, which
    // raises the counter. An unchanged counter therefore means that nothing was announced.
    const quint64 before = m_refreshes;
    m_project.setProject(std::move(project));
    // An equal project is neither recorded nor announced, yet the fields must
    // show the stored values again (a limit, or text that wrote nothing).
    if (m_refreshes == before) {
        refresh();
    }
}

// Leaving the single surface lays out segments from a proposal based on the number of external
// displays. Going from a wall to a projector blend keeps the segments and prepares them for
// blending, and going from a blend to a wall changes the kind alone.
void SurfaceEditorView::chooseKind(SurfaceKind kind)
{
    const SurfaceTemplate proposal = surfaceTemplateProposal(static_cast<qint64>(externalDisplays().size()));
    // Taken before the change: a new wall's first segment is the device the
    // single surface was routed to.
    const PixelSize size = deviceSize();
    const QUuid outputID = m_outputID;
    // Cleared before write, because the refresh inside write already asks shownTemplate which
    // button to check.
    m_prefersFreeLayout = false;
    write([&](OutputSurface& surface) {
        if (kind == SurfaceKind::single) {
            surface.makeSingle(outputID);
            return;
        }
        // Remembered before it is overwritten; the test below would otherwise see the new kind and
        // no layout would be applied.
        const SurfaceKind old = surface.kind;
        surface.kind = kind;
        if (old == SurfaceKind::single) {
            surface.apply(proposal, size);
        } else if (kind == SurfaceKind::projectorBlend) {
            surface.prepareProjectorBlend();
        }
    });
}

void SurfaceEditorView::chooseTemplate(SurfaceTemplate surfaceTemplate)
{
    m_prefersFreeLayout = surfaceTemplate == SurfaceTemplate::free;
    // Measured on the surface as it stands, before the template changes its segments.
    const PixelSize size = deviceSize();
    write([&](OutputSurface& surface) { surface.apply(surfaceTemplate, size); });
}

void SurfaceEditorView::addSegment()
{
    // The id is made here rather than by the surface, so the new segment can be selected before
    // write and its tile is highlighted in the first refresh.
    const QUuid id = QUuid::createUuid();
    m_selectedSegment = id;
    m_prefersFreeLayout = true;
    write([&](OutputSurface& surface) { surface.addSegment(id); });
}

// Tries the removal on a copy first to learn whether the remaining segments form a preset. The
// flag must be right before write refreshes the picker. The selection may go on naming the removed
// segment, which the settings treat as none.
void SurfaceEditorView::removeSegment(const QUuid& segmentID)
{
    OutputSurface changed = surface();
    changed.removeSegment(segmentID);
    m_prefersFreeLayout = changed.surfaceTemplate() == SurfaceTemplate::free;
    write([&](OutputSurface& surface) { surface.removeSegment(segmentID); });
}

void SurfaceEditorView::renameSegment(const QUuid& segmentID, const QString& name)
{
    write([&](OutputSurface& surface) { surface.renameSegment(segmentID, name); });
}

void SurfaceEditorView::selectSegment(const QUuid& segmentID)
{
    // The event filter calls this for presses and focus changes alike, so a repeated selection
    // ends here without a refresh. A new one has to refresh by itself, as nothing is written to
    // the project.
    if (m_selectedSegment == segmentID) {
        return;
    }
    m_selectedSegment = segmentID;
    refresh();
}

// The translation is the whole way since the press, in fractions of the surface. It is added to
// the region the drag started from: with a start at 0.25, calls with 0.1 and then 0.15 ask for
// 0.35 and then 0.4. Adding it to the stored region would count the first step twice.
void SurfaceEditorView::drag(const QUuid& segmentID, DragKind kind, Size translation)
{
    // Taken on the first call of a drag and kept until endDrag. An id that is not in the surface
    // starts from the full region.
    if (!m_dragStart) {
        Rect start = OutputSegment::fullRegion;
        for (const OutputSegment& segment : surface().segments) {
            if (segment.id == segmentID) {
                start = segment.effectiveRegion();
                break;
            }
        }
        m_dragStart = start;
    }
    m_selectedSegment = segmentID;
    m_prefersFreeLayout = true;
    const Rect start = *m_dragStart;
    write([&](OutputSurface& surface) {
        if (kind == DragKind::move) {
            surface.moveSegment(segmentID, Point{start.minX() + translation.width, start.minY() + translation.height});
        } else {
            surface.resizeSegment(segmentID, Size{start.width + translation.width, start.height + translation.height});
        }
    });
}

// Lets the next drag take a new start. If the tiles ended up in a preset the flag is dropped and
// its button is checked; otherwise the free layout stays shown. Nothing is written here, so the
// refresh has to be called directly.
void SurfaceEditorView::endDrag()
{
    m_dragStart.reset();
    if (surface().surfaceTemplate() != SurfaceTemplate::free) {
        m_prefersFreeLayout = false;
    }
    refresh();
}

BezelCompensation SurfaceEditorView::bezel() const
{
    return surface().bezel.value_or(BezelCompensation{});
}

// Starts from the stored values, or from defaults without any, so that setting one member leaves
// the other as it was. A value of −3 is stored as 0, which turns the compensation off when it is
// the gap.
void SurfaceEditorView::setBezelValue(double BezelCompensation::*member, double millimeters)
{
    write([&](OutputSurface& surface) {
        BezelCompensation bezel = surface.bezel.value_or(BezelCompensation{});
        // Also an unreadable (non-finite) value gives 0, never a gap that
        // no picture can be laid out with.
        bezel.*member = millimeters >= 0.0 && std::isfinite(millimeters) ? millimeters : 0.0;
        surface.bezel = bezel;
    });
}

SoftEdge SurfaceEditorView::softEdge() const
{
    return surface().softEdge.value_or(SoftEdge{});
}

void SurfaceEditorView::setSoftEdgeValue(double SoftEdge::*member, double value)
{
    // Unlike the bezel values, a value that is not finite leaves the stored setting alone instead
    // of replacing it by 0.
    if (!std::isfinite(value)) {
        return;
    }
    write([&](OutputSurface& surface) {
        SoftEdge softEdge = surface.softEdge.value_or(SoftEdge{});
        softEdge.*member = value;
        surface.softEdge = softEdge;
    });
}

// One number stands for the seams together: the first overlap above 0, in segment order and left
// before top. With differing seams it shows the first one found; a left overlap of 0.1 gives 10.
double SurfaceEditorView::allOverlapsPercent() const
{
    const OutputSurface current = surface();
    for (const OutputSegment& segment : current.segments) {
        const EdgeOverlap overlap = current.effectiveOverlap(segment.id);
        if (overlap.left > 0.0) {
            return overlap.left * 100.0;
        }
        if (overlap.top > 0.0) {
            return overlap.top * 100.0;
        }
    }
    return 0.0;
}

void SurfaceEditorView::setAllOverlapsPercent(double percent)
{
    // The fields work in percent and the surface in fractions: 12 is passed on as 0.12.
    write([&](OutputSurface& surface) { surface.setAllOverlaps(percent / 100.0); });
}

double SurfaceEditorView::overlapPercent(const QUuid& segmentID, SegmentEdge edge) const
{
    return surface().effectiveOverlap(segmentID)[edge] * 100.0;
}

void SurfaceEditorView::setOverlapPercent(const QUuid& segmentID, SegmentEdge edge, double percent)
{
    write([&](OutputSurface& surface) { surface.setOverlap(percent / 100.0, edge, segmentID); });
}

// Null for a kind that has no button, so the caller has to check the result.
QAbstractButton* SurfaceEditorView::kindButton(SurfaceKind kind) const
{
    for (size_t i = 0; i < editorKinds.size(); ++i) {
        if (editorKinds[i] == kind) {
            return m_kinds->button(static_cast<int>(i));
        }
    }
    return nullptr;
}

QAbstractButton* SurfaceEditorView::templateButton(SurfaceTemplate surfaceTemplate) const
{
    for (size_t i = 0; i < editorTemplates.size(); ++i) {
        if (editorTemplates[i] == surfaceTemplate) {
            return m_templates->button(static_cast<int>(i));
        }
    }
    return nullptr;
}

void SurfaceEditorView::refresh()
{
    // Counted before anything else, so that write can tell whether setProject has already led
    // here.
    ++m_refreshes;
    const OutputDefinition* found = output();
    const OutputSurface current = surface();
    m_title->setText(vtr("Fläche – %1").arg(found ? found->name : QString()));
    if (QAbstractButton* kind = kindButton(current.kind)) {
        kind->setChecked(true);
    }
    const bool single = current.kind == SurfaceKind::single;
    m_singleText->setVisible(single);
    m_wallEditor->setVisible(!single);
    m_add->setVisible(!single);
    // Follows shownTemplate and not the bare surface, so the operator's choice of the free layout
    // stays visible.
    if (QAbstractButton* shown = templateButton(shownTemplate())) {
        shown->setChecked(true);
    }
    // With its compensated size the text can be longer than the room beside
    // the picker: then the compensated size goes on a line of its own.
    QString size = sizeDescription(current);
    // With a picker 400 wide, 672 − 400 − 12 leaves 260 for the text, and a text 300 wide is
    // broken. A text without a compensated size has no comma and stays on one line.
    const int room = surfaceCanvasWidth - m_templatePicker->sizeHint().width() - 12;
    if (QFontMetrics(m_sizeLabel->font()).horizontalAdvance(size) > room) {
        size.replace(QStringLiteral(", "), QStringLiteral(",\n"));
    }
    m_sizeLabel->setText(size);
    // The sheet is as wide as the editor and sizes itself by minimum heights,
    // so the canvas asks for its height at the editor's inner width.
    m_canvas->setFixedHeight(m_canvas->heightForWidth(surfaceCanvasWidth));
    // Asked for explicitly, since a new selection or screen name changes the picture without
    // changing the canvas size.
    m_canvas->update();
    updateRows();
    m_settings->refresh();
    // Comes last because the height needed depends on the texts, rows and visibility set above.
    m_fitHeight.request();
}

// Replaces the rows as a whole, one grid line per segment. The callbacks capture the segment's id
// and not its position, which shifts when an earlier segment is removed. Names and enabled states
// are left to updateRows, which calls this.
void SurfaceEditorView::rebuildRows()
{
    for (const SegmentRow& row : m_rows) {
        // A row may go while its own button is being clicked.
        for (QWidget* widget : editorRowWidgets(row)) {
            // deleteLater keeps the widget alive until control returns to the event loop. Taking
            // it off the grid and hiding it stops it from showing over the new row in the same
            // cell.
            m_grid->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    }
    m_rows.clear();
    const OutputSurface current = surface();
    for (size_t i = 0; i < current.segments.size(); ++i) {
        const QUuid id = current.segments[i].id;
        SegmentRow row;
        row.segmentID = id;
        row.number = new QLabel(QString::number(i + 1));
        QFont numberFont = Theme::monospacedFont(Theme::TextStyle::Callout);
        numberFont.setWeight(QFont::DemiBold);
        row.number->setFont(numberFont);
        row.name = new QLineEdit;
        row.name->setPlaceholderText(vtr("Name"));
        row.name->setAccessibleName(vtr("Name"));
        row.name->setFixedWidth(160);
        // textEdited reports typing but not setText, so a name put in by updateRows is not written
        // back. Typing writes the project with each edit.
        connect(row.name, &QLineEdit::textEdited, this, [this, id](const QString& text) { renameSegment(id, text); });
        // Needs no connection here: the picker writes the routing, whose signal refreshes the
        // editor.
        row.screen = new ScreenPicker(id, m_outputWindows.routing(), m_outputWindows.displays());
        row.screen->setFixedWidth(260);
        row.corners = new QPushButton(systemSymbol(u"perspective"), vtr("Ecken …"));
        row.corners->setAutoDefault(false);
        connect(row.corners, &QPushButton::clicked, this, [this, id] {
            if (m_onEditCorners) {
                m_onEditCorners(id);
            }
        });
        row.remove = new QToolButton;
        row.remove->setIcon(systemSymbol(u"trash"));
        row.remove->setAutoRaise(true);
        row.remove->setAccessibleName(vtr("Entfernen"));
        row.remove->setToolTip(vtr("Segment entfernen"));
        connect(row.remove, &QToolButton::clicked, this, [this, id] { removeSegment(id); });
        const int line = static_cast<int>(i);
        int column = 0;
        for (QWidget* widget : editorRowWidgets(row)) {
            // Lets eventFilter tell which segment a widget belongs to without searching the rows.
            widget->setProperty(surfaceRowSegmentProperty, id);
            widget->installEventFilter(this);
            m_grid->addWidget(widget, line, column++);
        }
        m_rows.push_back(row);
    }
}

void SurfaceEditorView::updateRows()
{
    const OutputSurface current = surface();
    // Compares the ids in order, so adding, removing and reordering all lead to a rebuild. While
    // they match, the widgets stay and keep focus and cursor.
    bool sameIDs = current.segments.size() == m_rows.size();
    for (size_t i = 0; sameIDs && i < m_rows.size(); ++i) {
        sameIDs = current.segments[i].id == m_rows[i].segmentID;
    }
    if (!sameIDs) {
        rebuildRows();
    }
    // From here on both lists have the same length and order, so one index serves for both.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const OutputSegment& segment = current.segments[i];
        const SegmentRow& row = m_rows[i];
        // Only a change from elsewhere (undo) reaches the field: typing keeps its cursor.
        if (row.name->text() != segment.name) {
            row.name->setText(segment.name);
        }
        const bool hasDevice = editableDevice(segment.id).has_value();
        row.corners->setEnabled(hasDevice);
        row.corners->setToolTip(hasDevice ? vtr("Eckenkorrektur für das Gerät dieses Segments")
                                          : vtr("Nur mit angeschlossenem externem Bildschirm"));
        // The last segment cannot be removed with this button; with two, both rows allow it.
        row.remove->setEnabled(current.segments.size() >= 2);
    }
}

// Selects the segment as soon as one of its row's widgets is pressed or gains focus, which also
// covers the Tab key. The event is then passed on, so the click still reaches the widget.
// Selecting leaves the segment ids as they are, so the refresh does not rebuild the row whose
// event is being handled.
bool SurfaceEditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        const QVariant segment = watched->property(surfaceRowSegmentProperty);
        if (segment.isValid()) {
            selectSegment(segment.toUuid());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorlane
