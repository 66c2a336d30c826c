#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/MediaLengths.h"
#include "Playback/ShowCompiler.h"
#include "System/SessionStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorlane {

namespace {

enum Column { playheadColumn, numberColumn, nameColumn };

} // namespace

ControlWindow::ControlWindow(
    OpenProject& project, CueEngine& engine, SettingsStore& settings, MediaLengths* lengths, QWidget* parent)
    : QMainWindow(parent), m_project(project), m_engine(engine), m_settings(settings), m_lengths(lengths),
      m_cueList(new QTreeWidget), m_inspector(new InspectorPanel(project, settings, lengths, false)),
      m_goButton(new QPushButton(vtr("GO"))), m_stopButton(new QPushButton(vtr("Stopp")))
{
    m_cueList->setColumnCount(3);
    m_cueList->setHeaderLabels({QString(), vtr("Nr."), vtr("Name")});
    m_cueList->setRootIsDecorated(false);
    m_cueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_cueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cueList->setFocusPolicy(Qt::NoFocus);
    m_cueList->header()->setStretchLastSection(true);
    m_cueList->header()->setSectionResizeMode(playheadColumn, QHeaderView::Fixed);
    m_cueList->setColumnWidth(playheadColumn, 28);
    m_cueList->setColumnWidth(numberColumn, 80);

    // Space and Escape belong to the single keys, not to the buttons.
    m_goButton->setFocusPolicy(Qt::NoFocus);
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    m_goButton->setMinimumHeight(40);
    m_stopButton->setMinimumHeight(40);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_goButton, 2);
    buttons->addWidget(m_stopButton, 1);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_cueList);
    split->addWidget(m_inspector);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setChildrenCollapsible(false);
    stack->addWidget(split);
    setCentralWidget(content);
    resize(1080, 560);
    split->setSizes({700, 380});

    connect(m_goButton, &QPushButton::clicked, this, [this] {
        if (!ownsEngine()) {
            claimEngine();
        }
        m_engine.go();
    });
    // A click puts the playhead on a cue, so that GO can start anywhere again
    // after a stop; a window that does not own the engine leaves its show alone.
    connect(m_cueList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
        if (ownsEngine()) {
            m_engine.setPlayhead(row->data(0, Qt::UserRole).toUuid());
        }
    });
    connect(m_cueList, &QTreeWidget::itemSelectionChanged, this,
        [this] { m_inspector->setSelection(selectedRows()); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        if (ownsEngine()) {
            m_engine.stopAll();
        }
    });
    connect(&m_engine, &CueEngine::playheadIDChanged, this, [this] {
        markPlayhead();
        saveSession();
    });
    connect(&m_engine, &CueEngine::ownerIDChanged, this, [this] {
        markPlayhead();
        saveSession();
    });
    connect(&m_engine, &CueEngine::channelsChanged, this, [this] { saveSession(); });
    connect(&m_engine, &CueEngine::blackChanged, this, [this] { saveSession(); });
    connect(&m_engine, &CueEngine::blackOutputIDsChanged, this, [this] { saveSession(); });
    connect(&m_project, &OpenProject::displayNameChanged, this, [this] {
        updateTitle();
        saveSession();
    });
    connect(&m_project, &OpenProject::modifiedChanged, this, [this](bool isModified) { setWindowModified(isModified); });
    const auto rebuild = [this] {
        compile();
        fillList();
        if (ownsEngine()) {
            m_engine.update(m_show);
        }
    };
    connect(&m_project, &OpenProject::projectChanged, this, rebuild);
    if (m_lengths) {
        connect(m_lengths, &MediaLengths::lengthsChanged, this, rebuild);
    }

    updateTitle();
    compile();
    fillList();
    if (!m_engine.ownerID()) {
        claimEngine();
    }
}

ControlWindow::~ControlWindow()
{
    // A window that goes has nothing left to mark or keep: the engine's
    // reports no longer reach it, so that unloading below does not walk the
    // whole list once more.
    disconnect(&m_engine, nullptr, this, nullptr);
    // A show without a window to control it does not play on.
    if (ownsEngine()) {
        m_engine.load(CueShow(), std::nullopt);
    }
}

bool ControlWindow::ownsEngine() const
{
    return m_engine.ownerID() == m_id;
}

void ControlWindow::claimEngine()
{
    m_engine.load(m_show, m_id);
}

void ControlWindow::saveSession()
{
    if (!ownsEngine() || !m_project.packagePath()) {
        return;
    }
    SessionSnapshot snapshot = m_engine.snapshot(m_project.packagePath());
    if (snapshot == m_savedSession) {
        return;
    }
    SessionStore::save(snapshot, m_settings);
    m_savedSession = std::move(snapshot);
}

void ControlWindow::compile()
{
    // A length not known yet leaves the cue to run until its medium ends.
    m_show = std::make_shared<const CueShow>(compileShow(m_project.project(), m_project.document().media,
        m_project.packagePath(), [this](const QUrl& file) { return m_lengths ? m_lengths->length(file) : std::nullopt; }));
}

void ControlWindow::fillList()
{
    // The rows are made anew; the cues selected in them stay selected, and the
    // inspector hears of the selection once, as it is afterwards.
    const QSet<QUuid> selected = selectedRows();
    {
        const QSignalBlocker blocker(m_cueList);
        m_cueList->clear();
        for (const ShowCue& cue : m_show->cues) {
            auto* row = new QTreeWidgetItem(m_cueList);
            row->setText(numberColumn, cue.number);
            row->setText(nameColumn, cue.title);
            row->setData(0, Qt::UserRole, cue.id);
            if (selected.contains(cue.id)) {
                row->setSelected(true);
            }
        }
    }
    m_inspector->setSelection(selectedRows());
    markPlayhead();
}

QSet<QUuid> ControlWindow::selectedRows() const
{
    QSet<QUuid> ids;
    for (const QTreeWidgetItem* row : m_cueList->selectedItems()) {
        ids.insert(row->data(0, Qt::UserRole).toUuid());
    }
    return ids;
}

void ControlWindow::markPlayhead()
{
    const std::optional<QUuid> playhead = ownsEngine() ? m_engine.playheadID() : std::nullopt;
    bool isMarked = false;
    for (int i = 0; i < m_cueList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_cueList->topLevelItem(i);
        // Only the first row with the playhead's id carries the mark.
        const bool isPlayhead = !isMarked && playhead && row->data(0, Qt::UserRole).toUuid() == *playhead;
        isMarked = isMarked || isPlayhead;
        row->setText(playheadColumn, isPlayhead ? QStringLiteral("▶") : QString());
        QFont font = row->font(nameColumn);
        font.setBold(isPlayhead);
        for (int column = 0; column < m_cueList->columnCount(); ++column) {
            row->setFont(column, font);
        }
    }
}

void ControlWindow::updateTitle()
{
    setWindowTitle(m_project.displayName() + QStringLiteral("[*]"));
}

} // namespace vorlane
