/*
 * Runs the list's two transport buttons from one stored state. setState replaces that state and
 * display turns it into texts, icons and enabled buttons, while the click handlers read it at the
 * moment of the click. Whether the engine is paused is not part of the state, so display asks the
 * engine for it.
 */
#include "Features/CueList/CueListTransport.h"

#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "UI/SystemSymbol.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vorlane {

namespace {

QToolButton* makeCueListTransportButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(28, 28);
    // Space belongs to the single keys, not to the last button clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CueListTransport::CueListTransport(CueEngine& engine, std::function<void()> claim, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_claim(std::move(claim)), m_playPause(makeCueListTransportButton(this)),
      m_stop(makeCueListTransportButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_playPause);
    row->addWidget(m_stop);
    m_stop->setText(vtr("Liste stoppen"));
    m_stop->setIcon(systemSymbol(u"stop.fill"));
    m_stop->setToolTip(vtr("Alle Cues dieser Liste beenden, der Abspielkopf bleibt"));

    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_state.isActive) {
            m_engine.togglePause();
            return;
        }
        // The claim may be empty, and calling an empty std::function throws. It has to run before
        // go, so that the engine already belongs to this window when the list starts.
        if (m_claim) {
            m_claim();
        }
        m_engine.go();
    });
    connect(m_stop, &QToolButton::clicked, this, [this] {
        if (m_state.isActive) {
            m_engine.stopAll();
        }
    });
    // A pause leaves the state equal, and setState returns early on an equal state, so this signal
    // is what swaps Pause and Fortsetzen.
    connect(&m_engine, &CueEngine::pausedChanged, this, [this] { display(); });
    // Fills the buttons for the default state, which setState would skip as unchanged.
    display();
}

void CueListTransport::setState(const State& state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    display();
}

void CueListTransport::display()
{
    m_playPause->setVisible(!m_state.isLocked);
    if (m_state.isActive) {
        const bool paused = m_engine.isPaused();
        m_playPause->setText(paused ? vtr("Fortsetzen") : vtr("Pause"));
        m_playPause->setIcon(systemSymbol(paused ? u"play.fill" : u"pause.fill"));
        m_playPause->setToolTip(vtr("Alle laufenden Cues dieser Liste anhalten bzw. fortsetzen (P)"));
        // canStart counts only for starting; a list that is already active can be paused whatever
        // it says.
        m_playPause->setEnabled(true);
    } else {
        m_playPause->setText(vtr("Abspielen"));
        m_playPause->setIcon(systemSymbol(u"play.fill"));
        m_playPause->setToolTip(vtr("Liste ab dem Abspielkopf starten (wie GO)"));
        m_playPause->setEnabled(m_state.canStart);
    }
    m_stop->setEnabled(m_state.isActive);
}

} // namespace vorlane
