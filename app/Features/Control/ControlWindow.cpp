#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/CueList/CueListTransport.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/MediaLengths.h"
#include "Playback/ShowCompiler.h"
#include "System/SessionStore.h"
#include "System/SettingsHub.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vorlane {

ControlWindow::ControlWindow(
    OpenProject& project, CueEngine& engine, SettingsHub& settings, MediaLengths* lengths, QWidget* parent)
    : QMainWindow(parent), m_project(project), m_engine(engine), m_settings(settings), m_lengths(lengths),
      m_inspector(new InspectorPanel(project, settings, lengths, false)), m_goButton(new QPushButton(vtr("GO"))),
      m_stopButton(new QPushButton(vtr("Stopp")))
{
    // The list compiles nothing itself: the first show must exist before it
    // asks the engine whether it shows this list.
    compile();
    m_cueList = new CueListPanel(
        CueListPanel::Context{
            DocumentBinding{[this]() -> const ProjectDocument& { return m_project.document(); },
                [this](ProjectDocument document) { m_project.setDocument(std::move(document)); }},
            [this](Project changed) { m_project.setProject(std::move(changed)); },
            [this] { return m_project.packagePath(); },
            // A window that owns the engine keeps its show playing.
            [this] {
                if (!ownsEngine()) {
                    claimEngine();
                }
            },
            [this] { return ownsEngine(); },
            m_engine,
            m_lengths,
            m_settings,
            m_engine.clock(),
            m_unpacker,
        });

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
    connect(m_cueList, &CueListPanel::selectionChanged, m_inspector, &InspectorPanel::setSelection);
    connect(m_cueList, &QObject::destroyed, this, [this] { m_cueList = nullptr; });
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        if (ownsEngine()) {
            m_engine.stopAll();
        }
    });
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
    const auto rebuild = [this] {
        compile();
        if (ownsEngine()) {
            m_engine.update(m_show);
        }
        if (m_cueList) {
            m_cueList->refresh();
        }
    };
    connect(&m_project, &OpenProject::projectChanged, this, rebuild);
    if (m_lengths) {
        connect(m_lengths, &MediaLengths::lengthsChanged, this, rebuild);
    }

    updateTitle();
    if (!m_engine.ownerID()) {
        claimEngine();
    }
}

ControlWindow::~ControlWindow()
{
    // A window that goes has nothing left to show or keep: the engine's
    // reports no longer reach it or its list, so that unloading below does
    // not build the whole list once more.
    disconnect(&m_engine, nullptr, this, nullptr);
    if (m_cueList) {
        disconnect(&m_engine, nullptr, m_cueList, nullptr);
        disconnect(&m_engine, nullptr, m_cueList->transport(), nullptr);
    }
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

void ControlWindow::updateTitle()
{
    setWindowTitle(m_project.displayName() + QStringLiteral("[*]"));
}

} // namespace vorlane
