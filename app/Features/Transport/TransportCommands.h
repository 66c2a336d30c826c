#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace vorlane {
class CueEngine;
class SettingsHub;

// The application's menu "Wiedergabe": one set of actions over the engine of
// the process, put into the menu bar of every window. The actions act on the
// show the engine holds and never claim it for a window.
//
//   GO (Leertaste) · Pause (P) · Loop beenden (L) · Loop nach aktuellem Cue
//   beenden (Umschalt+L) · Stopp alle · Black alle (B) | Wiedergabe beenden
//   (Strg+.) | Messe-Modus (Strg+Umschalt+M) · Zeitplan aktiv | Fernsteuerung …
//
// The single keys in parentheses belong to the hotkey service; only Strg+.
// and Strg+Umschalt+M are shortcuts of the menu, valid in every window.
class TransportCommands final : public QObject {
    Q_OBJECT
public:
    // engine and settings must outlive the commands. openWindow opens an
    // auxiliary window by its id ("remote").
    TransportCommands(CueEngine& engine, SettingsHub& settings, std::function<void(const QString& id)> openWindow,
        QObject* parent = nullptr);

    // A new menu holding the shared actions, owned by parent.
    QMenu* makeMenu(QWidget* parent) const;

    // The checkable "Messe-Modus" bound to the setting: checking writes it,
    // and a change of the setting from anywhere checks it. Its icon and help
    // text follow the state, so a header button can show it as it is.
    static QAction* makeTradeShowAction(SettingsHub& settings, QObject* parent);

    QAction* go() const { return m_go; }
    QAction* pause() const { return m_pause; }
    QAction* endLoop() const { return m_endLoop; }
    QAction* endLoopAfterCue() const { return m_endLoopAfterCue; }
    QAction* stopAll() const { return m_stopAll; }
    QAction* blackAll() const { return m_blackAll; }
    QAction* emergencyStop() const { return m_emergencyStop; }
    QAction* tradeShowMode() const { return m_tradeShowMode; }
    QAction* scheduleActive() const { return m_scheduleActive; }
    QAction* remote() const { return m_remote; }

private:
    void updateEnabling();

    CueEngine& m_engine;
    SettingsHub& m_settings;
    QAction* m_go;
    QAction* m_pause;
    QAction* m_endLoop;
    QAction* m_endLoopAfterCue;
    QAction* m_stopAll;
    QAction* m_blackAll;
    QAction* m_emergencyStop;
    QAction* m_tradeShowMode;
    QAction* m_scheduleActive;
    QAction* m_remote;
};

} // namespace vorlane
