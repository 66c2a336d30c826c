/*
 * Mirrors the undo state into two menu actions. The state's four signals, a change of the focused
 * window and a switch of the trade-show setting all lead to refresh(), which copies titles and
 * enabled flags over. Triggering goes the other way: the action hands the step to the state, then
 * refreshes.
 */
#include "Features/Undo/UndoCommands.h"

#include "Features/Undo/UndoMenuState.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"

#include <QAction>
#include <QGuiApplication>
#include <QWindow>

namespace vorlane {

UndoCommands::UndoCommands(UndoMenuState& state, const SettingsStore& settings, QObject* parent)
    : QObject(parent), m_state(state), m_settings(settings), m_undo(new QAction(this)), m_redo(new QAction(this))
{
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(m_undo, &QAction::triggered, this, [this] {
        if (!isTradeShowMode()) {
            m_state.undo();
        }
        // Runs even when the mode blocked the step, so that an item still enabled from before is
        // switched off now.
        refresh();
    });
    connect(m_redo, &QAction::triggered, this, [this] {
        if (!isTradeShowMode()) {
            m_state.redo();
        }
        refresh();
    });
    connect(&m_state, &UndoMenuState::canUndoChanged, this, [this] { refresh(); });
    connect(&m_state, &UndoMenuState::canRedoChanged, this, [this] { refresh(); });
    connect(&m_state, &UndoMenuState::undoTitleChanged, this, [this] { refresh(); });
    connect(&m_state, &UndoMenuState::redoTitleChanged, this, [this] { refresh(); });
    if (qApp) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { refresh(); });
    }
    // The items look as they act: off for as long as trade-fair mode is on,
    // and back as soon as it ends.
    if (const auto* hub = dynamic_cast<const SettingsHub*>(&settings)) {
        // Settings that are not a SettingsHub give no change signal; the mode is then noticed at
        // the next refresh or trigger.
        connect(hub, &SettingsHub::changed, this, [this](const QString& key) {
            if (key == QLatin1String("isTradeShowMode")) {
                refresh();
            }
        });
    }
    // The signals report later changes, so the actions get their first titles and states here.
    refresh();
}

void UndoCommands::refresh()
{
    const bool isLocked = isTradeShowMode();
    m_undo->setText(m_state.undoTitle());
    m_redo->setText(m_state.redoTitle());
    m_undo->setEnabled(!isLocked && m_state.canUndo());
    m_redo->setEnabled(!isLocked && m_state.canRedo());
}

bool UndoCommands::isTradeShowMode() const
{
    return m_settings.value(QStringLiteral("isTradeShowMode")).toBool();
}

} // namespace vorlane
