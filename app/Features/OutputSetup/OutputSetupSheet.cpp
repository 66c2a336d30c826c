/*
 * Runs a dialog as a stack of pages: the output list, which is permanent, and at most one editor
 * beside it. Edits to outputs copy the project, change the copy and hand it back with
 * setProject(); the change signals then lead to refresh(), which updates the rows and chooses the
 * page. Opening or closing an editor only sets or clears m_surfaceEditing and m_cornerEditing, and
 * the page follows from these two together with the current project, routing and screens. Leaving
 * an editor takes two passes: the first schedules its deletion, and its destroyed signal queues
 * the second, which builds the next page.
 */
#include "Features/OutputSetup/OutputSetupSheet.h"

#include "App/DocumentController.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/OutputSetup/OutputCard.h"
#include "Features/OutputSetup/ScreenPicker.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "System/DisplayService.h"
#include "System/HotkeyService.h"
#include "System/OutputRouting.h"
#include "UI/SecondaryLabel.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace vorlane {
namespace {

constexpr int sheetWidth = 720;

// The pointer reaches into the outputs of the given project, so it holds only until that project
// is changed, moved or replaced. Null means that the ID is not there, for example because the
// output was removed while its editor was open.
const OutputDefinition* sheetOutput(const Project& project, const QUuid& id)
{
    for (const OutputDefinition& output : project.outputs) {
        if (output.id == id) {
            return &output;
        }
    }
    return nullptr;
}

} // namespace

std::optional<Display> OutputSetupSheet::editableDevice(
    const QUuid& segmentID, const OutputRouting& routing, const std::vector<Display>& displays)
{
    std::optional<Display> display = routing.display(segmentID, displays);
    // The control screen counts as no device here. An output placed on it therefore gets a
    // disabled corner button and no corner editor target.
    if (!display || display->isControlScreen) {
        return std::nullopt;
    }
    return display;
}

OutputSetupSheet::OutputSetupSheet(OpenProject& project, OutputWindowManager& outputWindows, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_outputWindows(outputWindows)
{
    setWindowTitle(vtr("Ausgänge"));
    // Its texts promise the playback keys: Space, B and the others reach the
    // engine although the menus wait behind the sheet.
    setProperty(HotkeyService::passesKeysProperty, true);
    m_faces = new QStackedWidget;
    m_list = makeListFace();
    m_faces->addWidget(m_list);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_faces);
    setFixedWidth(sheetWidth);

    // The four sources share one handler. refresh() compares before it rebuilds, so several
    // signals for one edit do not build the rows or the editor again.
    const auto changed = [this] { refresh(); };
    connect(&project, &OpenProject::projectChanged, this, changed);
    connect(&outputWindows.routing(), &OutputRouting::assignmentsChanged, this, changed);
    connect(&outputWindows.displays(), &DisplayService::displaysChanged, this, changed);
    connect(&outputWindows, &OutputWindowManager::controllersChanged, this, changed);
    // Paired with the call in the destructor, so the manager sees the setup as open for exactly
    // the sheet's lifetime.
    outputWindows.setOutputSetupOpen(true);
    refresh();
}

OutputSetupSheet::~OutputSetupSheet()
{
    // The leaving editor restores the test pattern it switched on first.
    delete m_editor;
    // A QPointer, so it is null if the deferred deletion has already run. Both editors end before
    // the manager is told that the setup has closed, and the refresh() queued by this one's
    // destroyed signal is dropped together with the sheet.
    delete m_leaving;
    m_outputWindows.setOutputSetupOpen(false);
}

void OutputSetupSheet::setSurfaceEditorMaker(SurfaceEditorMaker maker)
{
    m_makeSurfaceEditor = std::move(maker);
    m_editorKey = QUuid();
    refresh();
}

void OutputSetupSheet::setCornerEditorMaker(CornerEditorMaker maker)
{
    m_makeCornerEditor = std::move(maker);
    m_editorKey = QUuid();
    refresh();
}

QWidget* OutputSetupSheet::currentFace() const
{
    return m_faces->currentWidget();
}

// Builds only the fixed parts. The grid stays empty until updateRows() finds that the project's
// outputs differ from the empty key list.
QWidget* OutputSetupSheet::makeListFace()
{
    auto* face = new QWidget;
    auto* stack = new QVBoxLayout(face);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    auto* title = new QLabel(vtr("Ausgänge"));
    QFont titleFont = Theme::font(Theme::TextStyle::Title2);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    stack->addWidget(title);
    stack->addWidget(makeSecondaryLabel(
        vtr("Die Bildschirm-Zuordnung gilt nur für diesen Rechner und steht nicht in der Projektdatei. Ausgänge ohne "
            "Bildschirm laufen als Vorschau im Steuerfenster."),
        Theme::TextStyle::Callout));
    m_grid = new QWidget;
    auto* grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(m_grid);
    stack->addWidget(makeSecondaryLabel(
        vtr("Esc beendet die Wiedergabe nur, wenn ein Ausgang auf dem Steuerbildschirm liegt; Strg+. immer."),
        Theme::TextStyle::Caption));

    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(systemSymbol(u"plus"), vtr("Ausgang hinzufügen"));
    // Push buttons in a dialog are auto-default, so a focused one would take over the Return key.
    // Switching that off here and in the rows leaves Return to the default button, m_done.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, [this] { addOutput(); });
    m_identify = new QPushButton(systemSymbol(u"number.square"), vtr("Bildschirme kennzeichnen"));
    m_identify->setAutoDefault(false);
    m_identify->setToolTip(vtr("Blendet auf jedem zugeordneten Bildschirm den Namen seines Ausgangs ein"));
    connect(m_identify, &QPushButton::clicked, this, [this] { identify(); });
    m_done = new QPushButton(vtr("Fertig"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_add);
    buttons->addWidget(m_identify);
    buttons->addStretch(1);
    buttons->addWidget(m_done);
    stack->addLayout(buttons);
    stack->addStretch(1);
    return face;
}

// Builds each row anew in the order of the project's outputs and records in m_rowKeys what the
// rows were built from. The handlers capture IDs, not positions or pointers, because setProject()
// can replace the outputs while a row is still on screen.
void OutputSetupSheet::rebuildRows()
{
    auto* grid = static_cast<QGridLayout*>(m_grid->layout());
    for (const Row& row : m_rows) {
        // A row's own trash button or screen picker may be what brought us
        // here, still inside its mouse or activation handler: rows go later.
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 row.dot, row.name, row.screenCell, row.surface, row.corners, row.remove}) {
            // deleteLater() leaves the widget alive until the event loop runs again. Taken out of
            // the grid and hidden now, it does not lie over the new row in the same cells.
            grid->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    }
    m_rows.clear();
    m_rowKeys.clear();

    const Project& project = m_project.project();
    int line = 0;
    for (const OutputDefinition& output : project.outputs) {
        const QUuid id = output.id;
        const std::vector<OutputSegment> segments = output.segments();
        std::vector<QUuid> segmentIDs;
        for (const OutputSegment& segment : segments) {
            segmentIDs.push_back(segment.id);
        }
        m_rowKeys.emplace_back(id, segmentIDs);

        Row row;
        row.outputID = id;
        row.dot = new OutputDot(12);
        row.name = new QLineEdit;
        row.name->setPlaceholderText(vtr("Name"));
        row.name->setFixedWidth(180);
        // textEdited comes from typing only, not from setText(). updateRows() can therefore write
        // a name into the field without starting another project edit.
        connect(row.name, &QLineEdit::textEdited, this, [this, id](const QString& text) { renameOutput(id, text); });
        // One picker can assign one segment only. From two segments on the cell is a label with
        // the count, so three segments read "Videowand · 3 Geräte".
        if (segments.size() < 2) {
            auto* picker = new ScreenPicker(output.primarySegment().id, m_outputWindows.routing(),
                m_outputWindows.displays());
            picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            row.screenCell = picker;
        } else {
            QLabel* wall = makeSecondaryLabel(
                vtr("Videowand · %1 Geräte").arg(segments.size()), Theme::TextStyle::Body);
            wall->setWordWrap(false);
            row.screenCell = wall;
        }
        row.screenCell->setFixedWidth(220);
        row.surface = new QPushButton(systemSymbol(u"rectangle.split.2x1"), vtr("Fläche …"));
        row.surface->setAutoDefault(false);
        row.surface->setToolTip(vtr("Ein Gerät oder Videowand aus mehreren Geräten, Rahmenausgleich"));
        connect(row.surface, &QPushButton::clicked, this, [this, id] { editSurface(id); });
        row.corners = new QPushButton(systemSymbol(u"perspective"), vtr("Ecken …"));
        row.corners->setAutoDefault(false);
        // The captured segment ID stays current because a changed segment list makes updateRows()
        // build the rows again, even if the output keeps its own ID.
        const QUuid primary = output.primarySegment().id;
        connect(row.corners, &QPushButton::clicked, this, [this, id, primary] { editCorners(id, primary); });
        row.remove = new QToolButton;
        row.remove->setIcon(systemSymbol(u"trash"));
        row.remove->setAutoRaise(true);
        row.remove->setAccessibleName(vtr("Entfernen"));
        row.remove->setToolTip(vtr("Ausgang entfernen; seine Cues wechseln auf den ersten Ausgang"));
        connect(row.remove, &QToolButton::clicked, this, [this, id] { removeOutput(id); });

        grid->addWidget(row.dot, line, 0);
        grid->addWidget(row.name, line, 1);
        grid->addWidget(row.screenCell, line, 2, Qt::AlignLeft);
        grid->addWidget(row.surface, line, 3);
        grid->addWidget(row.corners, line, 4);
        grid->addWidget(row.remove, line, 5);
        // Row holds bare pointers. Adding the widgets to the grid has made m_grid their parent,
        // and so their owner.
        m_rows.push_back(row);
        ++line;
    }
}

// Each keystroke in a name field changes the project and comes back here, so rows must survive a
// rename or the field would lose its focus. Names, colours and button states are written into the
// existing widgets; only a different key list leads to new ones.
void OutputSetupSheet::updateRows()
{
    const Project& project = m_project.project();
    // The key holds the output IDs and their segment IDs, both in order. Swapping two outputs or
    // going from one segment to two changes it; a new name does not.
    std::vector<std::pair<QUuid, std::vector<QUuid>>> keys;
    for (const OutputDefinition& output : project.outputs) {
        std::vector<QUuid> segmentIDs;
        for (const OutputSegment& segment : output.segments()) {
            segmentIDs.push_back(segment.id);
        }
        keys.emplace_back(output.id, std::move(segmentIDs));
    }
    if (keys != m_rowKeys) {
        rebuildRows();
    }
    const std::vector<Display>& displays = m_outputWindows.displays().displays();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // Row i belongs to output i, because after the comparison above the keys match the
        // project's outputs one for one.
        const OutputDefinition& output = project.outputs[i];
        const Row& row = m_rows[i];
        row.dot->setColor(Theme::outputColor(static_cast<int>(i)));
        // Only a change from elsewhere (undo) reaches a field: typing keeps its cursor.
        if (row.name->text() != output.name) {
            row.name->setText(output.name);
        }
        const size_t segments = output.segments().size();
        const bool hasDevice = editableDevice(output.primarySegment().id, m_outputWindows.routing(), displays)
                                   .has_value();
        // With two segments the button stays disabled even if both screens are connected, since it
        // can open the editor for one device only. The tool tip tests the segment count first for
        // the same reason.
        row.corners->setEnabled(segments == 1 && hasDevice);
        row.corners->setToolTip(segments != 1 ? vtr("Bei mehreren Geräten im Flächeneditor je Gerät")
                : hasDevice                   ? vtr("Bild an die Projektionsfläche anpassen (Eckenkorrektur für dieses Gerät)")
                                              : vtr("Nur mit angeschlossenem externem Bildschirm"));
        row.remove->setEnabled(project.canRemoveOutput());
    }
}

// Works out from the current state whether corners can be edited: output and segment must exist,
// the segment needs an external screen, and the size of that screen must be known. If one of these
// fails, refresh() falls back to the surface editor or the list. m_cornerEditing stays set
// meanwhile, so plugging the screen in again brings the corner editor back.
std::optional<OutputSetupSheet::CornerTarget> OutputSetupSheet::cornerEditorTarget() const
{
    if (!m_cornerEditing) {
        return std::nullopt;
    }
    const OutputDefinition* output = sheetOutput(m_project.project(), m_cornerEditing->outputID);
    if (!output) {
        return std::nullopt;
    }
    for (const OutputSegment& segment : output->segments()) {
        if (segment.id != m_cornerEditing->segmentID) {
            continue;
        }
        const DisplayService& displays = m_outputWindows.displays();
        const std::optional<Display> device = editableDevice(segment.id, m_outputWindows.routing(), displays.displays());
        if (!device) {
            return std::nullopt;
        }
        const std::optional<PixelSize> size = displays.pixelSize(*device);
        if (!size) {
            return std::nullopt;
        }
        // The target holds copies, so it stays valid when setProject() replaces the project it was
        // read from.
        return CornerTarget{*output, segment, *device, *size};
    }
    return std::nullopt;
}

QWidget* OutputSetupSheet::standIn(const QString& title, std::function<void()> onClose)
{
    auto* face = new QWidget;
    auto* stack = new QVBoxLayout(face);
    stack->setContentsMargins(24, 24, 24, 24);
    auto* label = new QLabel(title);
    label->setFont(Theme::font(Theme::TextStyle::Title2));
    stack->addWidget(label);
    stack->addStretch(1);
    auto* back = new QPushButton(vtr("Fertig"));
    // The callbacks passed in by refresh() do not delete this face during the click; they clear
    // the edit state and queue the switch.
    connect(back, &QPushButton::clicked, face, [onClose = std::move(onClose)] { onClose(); });
    stack->addWidget(back, 0, Qt::AlignRight);
    return face;
}

// Adding the editor to the stack also hands over its ownership; m_editor is merely the handle.
// Without a widget m_editor is left as it is, because refresh() has already set it to null on that
// path.
void OutputSetupSheet::showFace(Face face, QWidget* widget)
{
    m_face = face;
    if (widget) {
        m_faces->addWidget(widget);
        m_faces->setCurrentWidget(widget);
        m_editor = widget;
    } else {
        m_faces->setCurrentWidget(m_list);
    }
}

// Brings the rows up to date first, also behind an open editor, so the list is current when it
// returns. After that it derives the wanted face and key and compares them with those on show.
void OutputSetupSheet::refresh()
{
    updateRows();
    if (m_leaving) {
        return; // the face is decided again once the leaving editor is gone
    }

    Face next = Face::list;
    QUuid key;
    // Corners are tested before the surface, so a corner editor opened from the surface editor
    // covers it while both states are set.
    const std::optional<CornerTarget> target = cornerEditorTarget();
    if (target) {
        next = Face::cornerEditor;
        key = target->segment.id;
    } else if (m_surfaceEditing && sheetOutput(m_project.project(), *m_surfaceEditing)) {
        next = Face::surfaceEditor;
        key = *m_surfaceEditing;
    }
    // The last test matters when an editor is closed and opened again before its deletion has
    // ended. Face and key are then unchanged, but m_editor is null and a new editor has to be
    // built.
    if (next == m_face && key == m_editorKey && (next == Face::list || m_editor)) {
        return;
    }
    // The leaving editor goes completely (restoring what it switched on)
    // before the entering one starts, so neither records the other's state.
    // It goes on a later turn: one of its own controls (a screen picker) may
    // be what changed the routing, still inside its signal.
    if (m_editor) {
        QWidget* leaving = m_editor;
        m_editor = nullptr;
        // The face stays what it was until the editor has ended.
        m_faces->setCurrentWidget(m_list);
        // removeWidget() does not delete the page. The stack remains its parent until the deferred
        // deletion runs.
        m_faces->removeWidget(leaving);
        leaving->hide();
        m_leaving = leaving;
        // destroyed is emitted in the middle of the editor's destructor. Queued, the next
        // refresh() starts once the editor is completely gone and m_leaving is null.
        connect(leaving, &QObject::destroyed, this, [this] { refresh(); }, Qt::QueuedConnection);
        leaving->deleteLater();
        return;
    }
    m_editorKey = key;
    if (next == Face::cornerEditor) {
        // The start value is looked up by the identity of the device, so the editor opens with the
        // correction stored for this screen.
        const CornerPinEditor initial(target->segment.cornerPin(target->device.identity()), target->size);
        // Called from one of the editor's own handlers, so it only drops the state. The queued
        // refresh() then removes the editor on a later turn, when that handler has returned.
        const auto onClose = [this] {
            m_cornerEditing.reset();
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        };
        showFace(next,
            m_makeCornerEditor ? m_makeCornerEditor(*target, initial, onClose)
                               : standIn(vtr("Ecken anpassen – %1").arg(target->device.name), onClose));
    } else if (next == Face::surfaceEditor) {
        const QUuid outputID = key;
        // m_surfaceEditing is left set, so closing the corner editor leads back to the surface
        // editor of this output.
        const auto onEditCorners = [this, outputID](const QUuid& segmentID) {
            m_cornerEditing = CornerEditing{outputID, segmentID};
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        };
        const auto onClose = [this] {
            m_surfaceEditing.reset();
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        };
        showFace(next,
            m_makeSurfaceEditor ? m_makeSurfaceEditor(outputID, onEditCorners, onClose)
                                : standIn(vtr("Fläche"), onClose));
    } else {
        showFace(next, nullptr);
    }
}

void OutputSetupSheet::addOutput()
{
    Project project = m_project.project();
    const QUuid id = project.addOutput();
    const OutputDefinition* added = sheetOutput(project, id);
    // Has to be read before the move below, because added points into the local copy.
    const QUuid segment = added ? added->primarySegment().id : QUuid();
    m_project.setProject(std::move(project));
    // An explicit preview entry: the routing's proposals leave the new output alone.
    if (!segment.isNull()) {
        m_outputWindows.routing().assign(segment, std::nullopt);
    }
}

void OutputSetupSheet::renameOutput(const QUuid& outputID, const QString& name)
{
    // As typed, also empty: a trimmed name would eat the space the operator
    // is about to follow with the next word.
    Project project = m_project.project();
    // If the ID is not found, the copy goes back unchanged.
    for (OutputDefinition& output : project.outputs) {
        if (output.id == outputID) {
            output.name = name;
            break;
        }
    }
    m_project.setProject(std::move(project));
}

void OutputSetupSheet::removeOutput(const QUuid& outputID)
{
    Project project = m_project.project();
    // The row's button is disabled in this case, but the method is public and can be called
    // without it.
    if (!project.canRemoveOutput()) {
        return;
    }
    project.removeOutput(outputID);
    // An editor open for this output needs no closing here: refresh() no longer finds the ID and
    // leaves that face.
    m_project.setProject(std::move(project));
}

// Calls refresh() directly, unlike the editors' callbacks: the calling button sits on the list
// page, which a switch of faces does not delete.
void OutputSetupSheet::editSurface(const QUuid& outputID)
{
    m_surfaceEditing = outputID;
    refresh();
}

void OutputSetupSheet::editCorners(const QUuid& outputID, const QUuid& segmentID)
{
    m_cornerEditing = CornerEditing{outputID, segmentID};
    refresh();
}

// Goes by the show the engine plays, not by this sheet's project, because the controllers are
// looked up for that show's outputs. The two can differ. An output without a controller is
// skipped.
void OutputSetupSheet::identify()
{
    const std::vector<OutputDefinition>& outputs = m_outputWindows.engine().show().outputs;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (OutputWindowController* controller = m_outputWindows.controller(outputs[i].id)) {
            controller->identify(OutputIdentification{outputs[i].name, static_cast<int>(i)});
        }
    }
}

} // namespace vorlane
