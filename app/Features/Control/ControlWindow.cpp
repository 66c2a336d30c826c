/*
 * Puts the panels of a control window together and links them to an open project, the shared
 * engine and the settings. A project change compiles a new show, hands it to the engine if this
 * window owns that, and refreshes the panels. Panel settings are read as one value and applied as
 * a whole. Several windows can share the engine, but one ID owns it at a time, and updates and
 * session saving depend on that. Construction has a fixed order: compile, claim a free engine,
 * build, apply the panels, restore the session, then follow the engine's signals.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/Control/BottomDockSplit.h"
#include "Features/Control/ControlHeaderView.h"
#include "Features/Control/ControlWindowRun.h"
#include "Features/Control/PendingPanel.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/CueList/CueListTransport.h"
#include "Features/CueList/CueRowModel.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/LayerEditor/LayerEditorView.h"
#include "Features/Library/MediaLibraryView.h"
#include "Features/Output/OutputPreview.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/OutputSetup/CornerPinEditorView.h"
#include "Features/OutputSetup/OutputSetupSheet.h"
#include "Features/OutputSetup/OutputsColumn.h"
#include "Features/OutputSetup/SurfaceEditorView.h"
#include "Features/Timeline/TimelinePanel.h"
#include "Features/Transport/TransportBar.h"
#include "Features/Transport/TransportCommands.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/MediaLengths.h"
#include "Playback/ShowCompiler.h"
#include "Storage/ProjectPackage.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "System/SessionStore.h"
#include "System/SettingsHub.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vorlane {

namespace {

constexpr int controlMinimumWidth = 1100;
constexpr int controlMinimumHeight = 520;
constexpr int mediaPanelWidth = 300;
constexpr int trailingInspectorWidth = 320;
constexpr int outputsColumnWidth = OutputsColumn::expandedWidth;
constexpr int collapsedOutputsColumnWidth = OutputsColumn::collapsedWidth;

// A plain widget shows its parent's background unless it fills its own, so the line turns filling
// on and puts the Mid colour in the window role that the filling uses.
QWidget* controlDivider(Qt::Orientation orientation)
{
    auto* line = new QWidget;
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Mid));
    line->setPalette(palette);
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
    }
    return line;
}

// No margins and no spacing: the panels touch, and the one-pixel dividers are what separates them.
// The layout belongs to the owner, whose children the added widgets become.
QVBoxLayout* controlColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* controlRow(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// For callers that have nothing but the lengths to give; the other services keep their initial
// values.
ControlWindow::ControlWindow(
    OpenProject& project, CueEngine& engine, SettingsHub& settings, MediaLengths* lengths, QWidget* parent)
    : ControlWindow(project, engine, settings, Services{.lengths = lengths}, parent)
{
}

// The panels are read from the settings before anything is built, since buildLayout() and
// applyPanels() use them. Without a shared trade-fair action the window makes its own, with itself
// as parent.
ControlWindow::ControlWindow(
    OpenProject& project, CueEngine& engine, SettingsHub& settings, Services services, QWidget* parent)
    : QMainWindow(parent), m_project(project), m_engine(engine), m_settings(settings), m_services(services),
      m_panels(ControlPanels::read(settings)),
      m_tradeShowAction(services.tradeShowAction ? services.tradeShowAction
                                                 : TransportCommands::makeTradeShowAction(settings, this))
{
    // The list compiles nothing itself: the first show must exist before it
    // asks the engine whether it shows this list.
    compile();
    // A window that is to own the engine claims it before its panels exist:
    // they are built once, already showing the engine's show, instead of
    // being built and then rebuilt when the engine changes shows.
    if (!m_engine.ownerID()) {
        claimEngine();
    }
    buildLayout();
    applyPanels();

    // One selection for the list, the timeline and the inspector.
    connect(m_cueList, &CueListPanel::selectionChanged, m_inspector, &InspectorPanel::setSelection);
    connect(m_cueList, &CueListPanel::selectionChanged, m_timeline, &TimelinePanel::setSelection);
    connect(m_cueList, &CueListPanel::layerEditorRequested, this, [this](const QUuid& cueID) {
        // Reads go to the project at the time of the call, and a write hands over the whole
        // changed document, so the editor works on the same state as the panels.
        const DocumentBinding document{[this]() -> const ProjectDocument& { return m_project.document(); },
            [this](ProjectDocument changed) { m_project.setDocument(std::move(changed)); }};
        auto* editor = new LayerEditorView(cueBinding(document, cueID), document, m_project.packagePath(), nullptr, this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor, &QDialog::finished, this, [this] {
            if (m_cueList) {
                m_cueList->closeLayerEditor();
            }
        });
        // open() returns at once and the editor deletes itself on closing, so the list hears of
        // the end through the finished signal above.
        editor->open();
    });
    connect(m_timeline, &TimelinePanel::selectionChanged, this, [this](const QSet<QUuid>& ids) {
        if (m_cueList) {
            m_cueList->setSelection(ids);
        }
        // Set directly and not by way of the list, so the inspector also follows when the list is
        // gone.
        m_inspector->setSelection(ids);
    });
    connect(m_cueList, &QObject::destroyed, this, [this] { m_cueList = nullptr; });
    // The cue list's "Cue aus Medien" works on the library's selection.
    connect(m_media, &MediaLibraryView::selectionChanged, this, [this](const QSet<QUuid>& ids) {
        if (m_cueList) {
            m_cueList->setLibrarySelection(ids);
        }
    });
    updateTitle();
    // Before the window follows the engine: the claim must not save over the
    // session that the restore is still to read.
    open();
    noteShownLengths();
    // These reports may come while another window owns the engine, or with nothing new to store;
    // saveSession() drops both cases.
    connect(&m_engine, &CueEngine::playheadIDChanged, this, [this] { saveSession(); });
    connect(&m_engine, &CueEngine::ownerIDChanged, this, [this] { saveSession(); });
    connect(&m_engine, &CueEngine::channelsChanged, this, [this] { saveSession(); });
    connect(&m_engine, &CueEngine::blackChanged, this, [this] { saveSession(); });
    connect(&m_engine, &CueEngine::blackOutputIDsChanged, this, [this] { saveSession(); });
    connect(&m_project, &OpenProject::displayNameChanged, this, [this] {
        updateTitle();
        saveSession();
    });
    connect(&m_project, &OpenProject::modifiedChanged, this, [this](bool isModified) { setWindowModified(isModified); });
    connect(&m_project, &OpenProject::projectChanged, this, [this] { rebuild(); });
    if (m_services.lengths) {
        // Asking for lengths while the panels are built finds missing files
        // at once; the panels showed those answers, and the signal that tells
        // of them a moment later rebuilds nothing.
        connect(m_services.lengths, &MediaLengths::lengthsChanged, this, [this] {
            if (m_services.lengths->revision() != m_shownLengths) {
                rebuild();
            }
        });
    }
    connect(&m_settings, &SettingsHub::changed, this, [this](const QString& key) {
        if (!ControlPanels::isPanelKey(key)) {
            return;
        }
        const ControlPanels panels = ControlPanels::read(m_settings);
        // The comparison leaves out changes that read back as the same values, such as an
        // unreadable value replacing a default. This window's own changes arrive here too.
        if (panels != m_panels) {
            m_panels = panels;
            applyPanels();
        }
    });
}

ControlWindow::~ControlWindow()
{
    // A window that goes has nothing left to show or keep: the engine's
    // reports no longer reach it or its list.
    disconnect(&m_engine, nullptr, this, nullptr);
    if (m_cueList) {
        disconnect(&m_engine, nullptr, m_cueList, nullptr);
        disconnect(&m_engine, nullptr, m_cueList->transport(), nullptr);
    }
    if (m_transport) {
        disconnect(&m_engine, nullptr, m_transport, nullptr);
    }
    // The show plays on: an operator who closes the window in the middle of a
    // show must not black the stand. A window of the same package takes it over.
    if (ownsEngine() && m_services.run) {
        // The engine keeps this window's ID as its owner. The note lets open() of a later window
        // recognise that ID and package; without a package path no window could match, so an older
        // note is cleared.
        if (const std::optional<QString> path = canonicalPackagePath()) {
            m_services.run->closedOwner = ControlWindowRun::ClosedOwner{m_id, *path};
        } else {
            m_services.run->closedOwner.reset();
        }
    }
}

void ControlWindow::buildLayout()
{
    m_header = new ControlHeaderView(m_settings, m_tradeShowAction, [this] { openOutputSetup(); });
    // The panel gets functions and not values, since the document and the package path can change
    // while it lives. Its writes go to the project and not to the window.
    m_media = new MediaLibraryView(MediaLibraryView::Context{
        DocumentBinding{[this]() -> const ProjectDocument& { return m_project.document(); },
            [this](ProjectDocument document) { m_project.setDocument(std::move(document)); }},
        [this] { return m_project.packagePath(); },
        m_engine,
        m_unpacker,
        m_services.thumbnails,
        [this](const QSet<QUuid>& mediumIDs) { addCuesFromLibrary(mediumIDs); },
    });
    m_media->setFixedWidth(mediaPanelWidth);
    m_timeline = new TimelinePanel(
        TimelinePanel::Context{
            DocumentBinding{[this]() -> const ProjectDocument& { return m_project.document(); },
                [this](ProjectDocument document) { m_project.setDocument(std::move(document)); }},
            [this] { return m_project.packagePath(); },
            m_engine,
            m_services.lengths,
            m_unpacker,
        },
        m_show);
    if (m_services.outputWindows) {
        OutputWindowManager& outputWindows = *m_services.outputWindows;
        m_outputs = new OutputsColumn(outputWindows, [&outputWindows](const QUuid& outputID) -> QWidget* {
            return new OutputPreview(
                outputWindows.engine(), outputID, outputWindows.renderServices(), outputWindows.scheduler());
        });
        m_outputs->setCollapsed(m_panels.isOutputsColumnCollapsed);
        // The request becomes a setting, and applyPanels() then folds the column when the settings
        // report the change, here as in other windows.
        connect(m_outputs, &OutputsColumn::collapseRequested, this, [this](bool collapsed) {
            m_settings.setValue(ControlPanels::outputsColumnCollapsedKey, collapsed);
        });
        m_outputsSlot = m_outputs;
    } else {
        // An empty widget keeps the place, so the row and applyPanels() can treat the slot alike
        // with and without outputs.
        m_outputsSlot = new QWidget;
    }
    m_inspector = new InspectorPanel(m_project, m_settings, m_services.lengths, false);
    m_cueList = new CueListPanel(CueListPanel::Context{
        DocumentBinding{[this]() -> const ProjectDocument& { return m_project.document(); },
            [this](ProjectDocument document) { m_project.setDocument(std::move(document)); }},
        [this](Project changed) { m_project.setProject(std::move(changed)); },
        [this] { return m_project.packagePath(); },
        [this] { claimEngine(); },
        [this] { return ownsEngine(); },
        m_engine,
        m_services.lengths,
        m_settings,
        m_engine.clock(),
        m_unpacker,
    });
    m_transport = new TransportBar(TransportBar::Context{
        m_engine,
        m_settings,
        m_services.timetable,
        [this](const QUuid& cueID) { return cueName(m_project.project(), cueID); },
        [this] { claimEngine(); },
        m_services.remoteServer,
        [open = m_services.openWindow] {
            if (open) {
                open(QStringLiteral("remote"));
            }
        },
    });

    // The list and the timeline take all free width and clip what does not fit.
    auto* listColumn = new QWidget;
    listColumn->setMinimumWidth(0);
    QVBoxLayout* listStack = controlColumn(listColumn);
    m_timelineDivider = controlDivider(Qt::Horizontal);
    listStack->addWidget(m_cueList, 1);
    listStack->addWidget(m_timelineDivider);
    listStack->addWidget(m_timeline);

    auto* editingRow = new QWidget;
    m_editingRow = controlRow(editingRow);
    m_mediaDivider = controlDivider(Qt::Vertical);
    m_inspectorDivider = controlDivider(Qt::Vertical);
    m_editingRow->addWidget(m_media);
    m_editingRow->addWidget(m_mediaDivider);
    m_editingRow->addWidget(listColumn, 1);
    m_editingRow->addWidget(m_inspectorDivider);
    m_editingRow->addWidget(m_inspector);

    auto* leftColumn = new QWidget;
    QVBoxLayout* leftStack = controlColumn(leftColumn);
    leftStack->addWidget(editingRow, 1);
    leftStack->addWidget(controlDivider(Qt::Horizontal));
    leftStack->addWidget(m_transport);

    auto* upper = new QWidget;
    QHBoxLayout* upperRow = controlRow(upper);
    upperRow->addWidget(leftColumn, 1);
    upperRow->addWidget(controlDivider(Qt::Vertical));
    upperRow->addWidget(m_outputsSlot);

    m_workspace = new BottomDockSplit(upper, m_panels.inspectorBottomHeight);
    // A drag is stored at once, so the other windows can follow it; the stored value comes back to
    // this split as the height it already has.
    connect(m_workspace, &BottomDockSplit::bottomHeightChanged, this,
        [this](double height) { m_settings.setValue(ControlPanels::inspectorBottomHeightKey, height); });

    auto* content = new QWidget;
    content->setMinimumSize(controlMinimumWidth, controlMinimumHeight);
    QVBoxLayout* stack = controlColumn(content);
    stack->addWidget(m_header);
    stack->addWidget(controlDivider(Qt::Horizontal));
    stack->addWidget(m_workspace, 1);
    setCentralWidget(content);
    // Where the operator last left a control window; the first start takes
    // the default size.
    if (!restoreGeometry(m_settings.value(geometryKey).toByteArray())) {
        resize(1400, 860);
    }
}

// Brings the widgets to the state in m_panels and can be called again with the same values: the
// inspector is moved between its two places just when the wanted place differs from the present
// one.
void ControlWindow::applyPanels()
{
    const ControlPanels& panels = m_panels;
    m_media->setVisible(panels.showsMediaPanel());
    m_mediaDivider->setVisible(panels.showsMediaPanel());
    m_timeline->setVisible(panels.showsTimelinePanel());
    m_timelineDivider->setVisible(panels.showsTimelinePanel());
    m_outputsSlot->setFixedWidth(panels.isOutputsColumnCollapsed ? collapsedOutputsColumnWidth : outputsColumnWidth);
    if (m_outputs) {
        m_outputs->setCollapsed(panels.isOutputsColumnCollapsed);
    }
    if (m_cueList) {
        m_cueList->setLocked(panels.isTradeShowMode);
    }
    m_workspace->setBottomHeight(panels.inspectorBottomHeight);

    // The inspector lives in the editing row unless it is docked below; hidden,
    // it waits there.
    if (panels.showsBottomInspector()) {
        if (m_workspace->bottom() != m_inspector) {
            m_editingRow->removeWidget(m_inspector);
            // In the row the width is fixed at 320, which sets both minimum and maximum. Both must
            // be lifted, or the docked inspector could not take the full width.
            m_inspector->setMinimumWidth(0);
            m_inspector->setMaximumWidth(QWIDGETSIZE_MAX);
            m_inspector->setWide(true);
            m_workspace->setBottom(m_inspector);
        }
    } else if (m_workspace->bottom() == m_inspector) {
        m_workspace->setBottom(nullptr);
        m_inspector->setWide(false);
        // setBottom(nullptr) has hidden and unparented the inspector. Added at the end of the row,
        // it stands behind its divider again, as buildLayout() placed it, and setVisible() below
        // shows it if wanted.
        m_editingRow->addWidget(m_inspector);
    }
    if (!panels.showsBottomInspector()) {
        m_inspector->setFixedWidth(trailingInspectorWidth);
        m_inspector->setVisible(panels.showsTrailingInspector());
    }
    m_inspectorDivider->setVisible(panels.showsTrailingInspector());
}

void ControlWindow::open()
{
    // A window of the package whose window went while its show played takes
    // that show over as it plays; any other window leaves an owner alone.
    ControlWindowRun* run = m_services.run;
    const std::optional<QString> path = canonicalPackagePath();
    if (!m_engine.ownerID()) {
        // The constructor claims a free engine before it builds the panels; the owner is then this
        // window, and neither branch applies.
        claimEngine();
    } else if (run && run->closedOwner && m_engine.ownerID() == run->closedOwner->windowID && path
        && *path == run->closedOwner->packagePath) {
        // The owner must still be the closed window's ID: if another window has claimed the engine
        // since, the note no longer matches. It is used once, so a second window of the package
        // cannot take the show away by it.
        run->closedOwner.reset();
        m_engine.takeOver(m_show, m_id);
    }
    // Restored before the first save can replace the stored session.
    restoreSessionOnce();
    saveSession();
}

void ControlWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Stored for an accepted close, while the window still has its last size and place; a refused
    // one leaves the stored geometry alone.
    if (event->isAccepted()) {
        m_settings.setValue(geometryKey, saveGeometry());
    }
}

void ControlWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, for instance after being hidden; the notices come the
    // first time only.
    if (!m_didShowNotices) {
        m_didShowNotices = true;
        // Once the window is on screen, so that the sheets have it as parent.
        QTimer::singleShot(0, this, [this] { openNotices(); });
    }
}

QString ControlWindow::formatNoticeText()
{
    return vtr("Beim Speichern wird dieses Projekt ins Cue-Format von Vorlane 2 umgewandelt. Ältere "
               "Vorlane-Versionen können es danach nicht mehr öffnen. Eine Sicherung des alten Stands bleibt als "
               "„%1“ im Projektpaket.")
        .arg(ProjectPackage::v1BackupFileName);
}

void ControlWindow::openNotices()
{
    // The two notices do not wait for each other: open() returns at once, so a converted project
    // can get this one and the outputs setup together.
    if (m_project.document().isConvertedFromFormat1) {
        auto* notice = new QMessageBox(QMessageBox::Information, vtr("Projekt wird ins neue Format umgestellt"),
            formatNoticeText(), QMessageBox::Ok, this);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setTextFormat(Qt::PlainText);
        m_formatNotice = notice;
        notice->open();
    }
    if (m_services.routing) {
        // Without a display service the list is empty; the routing still gets to answer whether
        // the setup should open.
        const std::vector<Display> displays = m_services.displays ? m_services.displays->displays()
                                                                  : std::vector<Display>();
        if (m_services.routing->proposeMissing(
                m_project.project().outputs, displays, SessionStore::legacyOutputDisplayName(m_settings))) {
            openOutputSetup();
        }
    }
}

bool ControlWindow::showsOutputSetup() const
{
    return m_outputSetup != nullptr;
}

QDialog* ControlWindow::outputSetup() const
{
    return m_outputSetup;
}

bool ControlWindow::showsFormatNotice() const
{
    return m_formatNotice != nullptr;
}

QMessageBox* ControlWindow::formatNotice() const
{
    return m_formatNotice;
}

void ControlWindow::openOutputSetup()
{
    // One sheet at a time: a second request brings the open one to the front.
    if (m_outputSetup) {
        m_outputSetup->raise();
        return;
    }
    if (m_services.outputWindows) {
        auto* setup = new OutputSetupSheet(m_project, *m_services.outputWindows, this);
        setup->setAttribute(Qt::WA_DeleteOnClose);
        setup->setCornerEditorMaker(CornerPinEditorView::maker(m_project, *m_services.outputWindows));
        setup->setSurfaceEditorMaker([this](const QUuid& outputID, auto onEditCorners, auto onClose) -> QWidget* {
            return new SurfaceEditorView(
                m_project, *m_services.outputWindows, outputID, std::move(onEditCorners), std::move(onClose));
        });
        m_outputSetup = setup;
        setup->open();
        return;
    }
    // Without output windows (in tests) an empty sheet stands in.
    auto* sheet = new QDialog(this);
    sheet->setWindowTitle(vtr("Ausgänge"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    auto* title = new QLabel(vtr("Ausgänge"));
    title->setFont(font());
    layout->addWidget(title);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    sheet->resize(480, 320);
    m_outputSetup = sheet;
    sheet->open();
}

void ControlWindow::restoreSessionOnce()
{
    ControlWindowRun* run = m_services.run;
    if (!run || run->didRestoreSession) {
        return;
    }
    // An unsaved document does not use up the one chance of the run.
    const std::optional<QString> path = canonicalPackagePath();
    if (!path) {
        return;
    }
    // Set before loading, so a missing session or one of another project uses up the chance as
    // well. A window opened later in the run then cannot restore over a show that is already
    // playing.
    run->didRestoreSession = true;
    const std::optional<SessionSnapshot> session = SessionStore::load(m_settings);
    if (!session || !session->projectPath
        || ControlWindowRun::canonicalPackagePath(*session->projectPath) != *path) {
        return;
    }
    // The engine must hold this window's show before the session is restored into it;
    // claimEngine() does nothing if the window already owns it.
    claimEngine();
    m_engine.restore(*session);
}

bool ControlWindow::ownsEngine() const
{
    return m_engine.ownerID() == m_id;
}

void ControlWindow::claimEngine()
{
    // The list and the transport bar can ask for the engine without checking first; for the owner
    // this returns early and the running show is not loaded again.
    if (ownsEngine()) {
        return;
    }
    m_engine.load(m_show, m_id);
}

QPushButton* ControlWindow::goButton() const
{
    return m_transport->goButton();
}

QString ControlWindow::cueName(const Project& project, const QUuid& cueID)
{
    const Cue* cue = project.cue(cueID);
    if (!cue) {
        return {};
    }
    // The title the list shows: an unnamed control cue reads as what it does,
    // never as an empty pair of quotation marks.
    const Medium* medium = cue->mediumID ? project.medium(*cue->mediumID) : nullptr;
    const std::optional<QString> actionTitle
        = cue->action ? std::optional<QString>(title(project, *cue->action)) : std::nullopt;
    // Number 12 with the title Intro gives 12 „Intro“. An unknown ID has returned an empty string
    // above.
    return cue->number + QStringLiteral(" „") + shownCueTitle(*cue, medium, actionTitle) + QStringLiteral("“");
}

void ControlWindow::addCuesFromLibrary(const QSet<QUuid>& mediumIDs)
{
    // Works on a copy and hands it back as a whole, so the project is set once however many cues
    // are added. With no medium to add, the function returns early and the project is not touched.
    Project project = m_project.project();
    const std::vector<QUuid> ordered = project.orderedMediumIDs(mediumIDs);
    if (ordered.empty()) {
        return;
    }
    // One past the last cue: in a list of 5 the new cues go in at index 5, in the order that
    // orderedMediumIDs() gives.
    project.insertCues(ordered, std::ptrdiff_t(project.cues.size()));
    m_project.setProject(std::move(project));
}

void ControlWindow::saveSession()
{
    // The stored session belongs to the owner; a window that does not own the engine would
    // overwrite it with its own package path. An unsaved project has no path by which a restore
    // could find it.
    if (!ownsEngine() || !m_project.packagePath()) {
        return;
    }
    SessionSnapshot snapshot = m_engine.snapshot(m_project.packagePath());
    // An engine signal may leave the snapshot as it was; comparing with the last one written
    // spares the settings repeated writes.
    if (snapshot == m_savedSession) {
        return;
    }
    SessionStore::save(snapshot, m_settings);
    m_savedSession = std::move(snapshot);
}

// Puts a new immutable show in m_show and leaves the old one as it is, so rebuild() and others
// that share the old show can go on using it.
void ControlWindow::compile()
{
    ++m_compileCount;
    MediaLengths* lengths = m_services.lengths;
    // A length not known yet leaves the cue to run until its medium ends.
    m_show = std::make_shared<const CueShow>(compileShow(m_project.project(), m_project.document().media,
        m_project.packagePath(), [lengths](const QUrl& file) { return lengths ? lengths->length(file) : std::nullopt; }));
}

// The lengthsChanged handler compares with this number: if 3 is noted here, a signal at 3 is
// skipped and one at 4 rebuilds.
void ControlWindow::noteShownLengths()
{
    // After the panels asked: the answers their asking itself brought (a file
    // found missing) are the ones they show.
    m_shownLengths = m_services.lengths ? m_services.lengths->revision() : 0;
}

void ControlWindow::rebuild()
{
    // Keeps the old show alive for the comparison below, which is by content: compile() makes a
    // new object each time, so the pointers would always differ.
    const CueShowPtr previous = m_show;
    compile();
    // Only a show that really changed reaches the engine; a window that does
    // not own it never changes what plays.
    if (ownsEngine() && *m_show != *previous) {
        m_engine.update(m_show);
    }
    if (m_cueList) {
        m_cueList->refresh();
    }
    m_media->refresh();
    // The timeline was given its show at construction, so it needs the new one before it
    // refreshes.
    m_timeline->setShow(m_show);
    m_timeline->refresh();
    m_transport->refresh();
    noteShownLengths();
}

void ControlWindow::updateTitle()
{
    // Qt puts its modified mark in place of [*] while setWindowModified() is on and drops the
    // placeholder otherwise.
    setWindowTitle(m_project.displayName() + QStringLiteral("[*]"));
}

std::optional<QString> ControlWindow::canonicalPackagePath() const
{
    const std::optional<QString>& path = m_project.packagePath();
    // Package paths compared in this class go through the same conversion on both sides; a
    // document without a path stays none.
    return path ? std::optional(ControlWindowRun::canonicalPackagePath(*path)) : std::nullopt;
}

} // namespace vorlane
