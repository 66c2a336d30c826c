#pragma once

#include <QObject>

class QAction;

namespace vorlane {
class SettingsStore;
class UndoMenuState;

// The Edit menu's two items: "Widerrufen" (Strg+Z) and "Wiederholen"
// (Strg+Umschalt+Z), titled after the step they act on. Both are off while
// there is nothing to undo or redo in the active window and while trade-fair
// mode is on; trade-fair mode is read again whenever the items are refreshed
// and when they are triggered, so a key press never undoes in that mode even
// before the items caught up.
//
// Main thread only. state and settings must outlive the commands.
class UndoCommands final : public QObject {
    Q_OBJECT
public:
    UndoCommands(UndoMenuState& state, const SettingsStore& settings, QObject* parent = nullptr);

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }

    // Brings titles and enabled states up to date; to be called when
    // trade-fair mode was switched.
    void refresh();

private:
    bool isTradeShowMode() const;

    UndoMenuState& m_state;
    const SettingsStore& m_settings;
    QAction* m_undo;
    QAction* m_redo;
};

} // namespace vorlane
