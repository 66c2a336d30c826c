/*
 * Builds the playback actions and the menus that show them. A triggered playback action goes
 * straight to the engine, while the two checkable ones write a setting and are checked again when
 * the settings announce a change, so a switch made elsewhere shows here too. The way back runs
 * through the engine's signals: they lead to updateEnabling(), which reads the engine's current
 * state. The actions belong to the TransportCommands object and the menus merely refer to them, so
 * one update reaches every window.
 */
#include "Features/Transport/TransportCommands.h"

#include "Features/Transport/TransportSettings.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "UI/SystemSymbol.h"

#include <QAction>
#include <QMenu>

namespace vorlane {

namespace {

// Sets the three together so that checkmark, icon and help text cannot disagree. The help text
// names what the next click does, not the present state.
void showTradeShowState(QAction& action, bool isOn)
{
    action.setChecked(isOn);
    action.setIcon(systemSymbol(isOn ? u"lock.fill" : u"lock.open"));
    action.setToolTip(isOn ? vtr("Messe-Modus beenden: Liste wieder bearbeitbar (Strg+Umschalt+M)")
                           : vtr("Messe-Modus: Liste sperren, nur GO, Stopp und Black zeigen (Strg+Umschalt+M)"));
}

} // namespace

TransportCommands::TransportCommands(
    CueEngine& engine, SettingsHub& settings, std::function<void(const QString& id)> openWindow, QObject* parent)
    : QObject(parent), m_engine(engine), m_settings(settings), m_go(new QAction(vtr("GO (Leertaste)"), this)),
      m_pause(new QAction(vtr("Pause (P)"), this)), m_endLoop(new QAction(vtr("Loop beenden (L)"), this)),
      m_endLoopAfterCue(new QAction(vtr("Loop nach aktuellem Cue beenden (Umschalt+L)"), this)),
      m_stopAll(new QAction(vtr("Stopp alle"), this)), m_blackAll(new QAction(vtr("Black alle (B)"), this)),
      m_emergencyStop(new QAction(vtr("Wiedergabe beenden"), this)),
      m_tradeShowMode(makeTradeShowAction(settings, this)), m_scheduleActive(new QAction(vtr("Zeitplan aktiv"), this)),
      m_remote(new QAction(vtr("Fernsteuerung …"), this))
{
    // Stops everything from any window, trade-fair mode included.
    m_emergencyStop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    m_emergencyStop->setShortcutContext(Qt::ApplicationShortcut);
    m_scheduleActive->setCheckable(true);
    m_scheduleActive->setToolTip(vtr("Cues mit Uhrzeit starten auch außerhalb des Messe-Modus"));
    m_scheduleActive->setChecked(TransportSettings::isScheduleActive(settings));

    connect(m_go, &QAction::triggered, this, [this] { m_engine.go(); });
    connect(m_pause, &QAction::triggered, this, [this] { m_engine.togglePause(); });
    connect(m_endLoop, &QAction::triggered, this, [this] { m_engine.endLoop(LoopEnding::afterPass); });
    connect(m_endLoopAfterCue, &QAction::triggered, this, [this] { m_engine.endLoop(LoopEnding::afterCue); });
    connect(m_stopAll, &QAction::triggered, this, [this] { m_engine.stopAll(); });
    connect(m_blackAll, &QAction::triggered, this, [this] { m_engine.toggleBlack(); });
    connect(m_emergencyStop, &QAction::triggered, this, [this] { m_engine.emergencyStop(); });
    connect(m_scheduleActive, &QAction::triggered, this,
        [this](bool isOn) { m_settings.setValue(TransportSettings::scheduleActiveKey, isOn); });
    // The signal carries just the key, so the value is read again. setChecked() does not emit
    // triggered, which keeps this from writing the setting a second time.
    connect(&settings, &SettingsHub::changed, this, [this](const QString& key) {
        if (key == TransportSettings::scheduleActiveKey) {
            m_scheduleActive->setChecked(TransportSettings::isScheduleActive(m_settings));
        }
    });
    connect(m_remote, &QAction::triggered, this, [openWindow = std::move(openWindow)] {
        // Calling an empty std::function throws, so without a window opener the action does
        // nothing.
        if (openWindow) {
            openWindow(QStringLiteral("remote"));
        }
    });

    const auto update = [this] { updateEnabling(); };
    connect(&engine, &CueEngine::playheadIDChanged, this, update);
    connect(&engine, &CueEngine::runningChanged, this, update);
    connect(&engine, &CueEngine::pausedChanged, this, update);
    connect(&engine, &CueEngine::showChanged, this, update);
    // The signals report changes, so the state at the start has to be read once here.
    updateEnabling();
}

// Both connections have the action as their context and end with it. The settings are held by
// reference and must outlive the action.
QAction* TransportCommands::makeTradeShowAction(SettingsHub& settings, QObject* parent)
{
    auto* action = new QAction(vtr("Messe-Modus"), parent);
    action->setCheckable(true);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    action->setShortcutContext(Qt::ApplicationShortcut);
    showTradeShowState(*action, TransportSettings::isTradeShowMode(settings));
    // Triggered, not toggled: following the setting must not write it back.
    QObject::connect(action, &QAction::triggered, action,
        [&settings](bool isOn) { settings.setValue(TransportSettings::tradeShowModeKey, isOn); });
    QObject::connect(&settings, &SettingsHub::changed, action, [action, &settings](const QString& key) {
        if (key == TransportSettings::tradeShowModeKey) {
            showTradeShowState(*action, TransportSettings::isTradeShowMode(settings));
        }
    });
    return action;
}

// Adding an action to a menu does not hand over its ownership, so one window may delete its menu
// while the others keep theirs.
QMenu* TransportCommands::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(vtr("&Wiedergabe"), parent);
    menu->addAction(m_go);
    menu->addAction(m_pause);
    menu->addAction(m_endLoop);
    menu->addAction(m_endLoopAfterCue);
    menu->addAction(m_stopAll);
    menu->addAction(m_blackAll);
    menu->addSeparator();
    menu->addAction(m_emergencyStop);
    menu->addSeparator();
    menu->addAction(m_tradeShowMode);
    menu->addAction(m_scheduleActive);
    menu->addSeparator();
    menu->addAction(m_remote);
    // A QMenu hides the tooltips of its actions unless told otherwise.
    menu->setToolTipsVisible(true);
    return menu;
}

// Works everything out from the engine instead of from the signal that came, so the order of
// signals does not matter. GO needs a cue at the playhead, Pause a running one, and both loop
// actions at least one loop target. Stop, black and the emergency stop are never disabled here.
void TransportCommands::updateEnabling()
{
    const bool hasLoops = !m_engine.loopTargets().empty();
    m_go->setEnabled(m_engine.playheadID().has_value());
    m_pause->setEnabled(!m_engine.running().empty());
    m_pause->setText(m_engine.isPaused() ? vtr("Fortsetzen (P)") : vtr("Pause (P)"));
    m_endLoop->setEnabled(hasLoops);
    m_endLoopAfterCue->setEnabled(hasLoops);
}

} // namespace vorlane
