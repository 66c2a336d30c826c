/*
 * Reduces the active stack of an undo group to two flags and two titles and signals those that
 * changed. A focus change goes through follow(), which looks up the window's stack and makes it
 * the active one; the group's own signals lead straight to refresh().
 */
#include "Features/Undo/UndoMenuState.h"

#include "Foundation/Tr.h"

#include <QApplication>
#include <QWindow>
#include <QUndoStack>

namespace vorlane {

UndoMenuState::UndoMenuState(StackOfWindow stackOfWindow, QObject* parent)
    : QObject(parent), m_stackOfWindow(std::move(stackOfWindow)), m_undoTitle(vtr("Widerrufen")),
      m_redoTitle(vtr("Wiederholen"))
{
    // The group reports every change of its active stack, and a stack that is
    // deleted leaves the group (and stops being active) by itself.
    connect(&m_group, &QUndoGroup::activeStackChanged, this, [this] { refresh(); });
    connect(&m_group, &QUndoGroup::indexChanged, this, [this] { refresh(); });
    connect(&m_group, &QUndoGroup::canUndoChanged, this, [this] { refresh(); });
    connect(&m_group, &QUndoGroup::canRedoChanged, this, [this] { refresh(); });
    connect(&m_group, &QUndoGroup::undoTextChanged, this, [this] { refresh(); });
    connect(&m_group, &QUndoGroup::redoTextChanged, this, [this] { refresh(); });
    if (qApp) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this] { follow(QApplication::activeWindow()); });
    }
}

void UndoMenuState::follow(const QWidget* activeWindow)
{
    // No window, no lookup function or no project all give null, which leaves the group without an
    // active stack and turns both items off.
    QUndoStack* stack = activeWindow && m_stackOfWindow ? m_stackOfWindow(activeWindow) : nullptr;
    if (stack) {
        // A stack has to belong to the group before it can become active; adding one that is
        // already a member changes nothing.
        m_group.addStack(stack);
    }
    m_group.setActiveStack(stack);
    refresh();
}

void UndoMenuState::undo()
{
    m_group.undo();
}

void UndoMenuState::redo()
{
    m_group.redo();
}

void UndoMenuState::refresh()
{
    const bool canUndo = m_group.canUndo();
    const bool canRedo = m_group.canRedo();
    // A step without a name falls back to the plain title, as does having no step at all.
    const QString undoName = canUndo ? m_group.undoText() : QString();
    const QString redoName = canRedo ? m_group.redoText() : QString();
    const QString undoTitle = undoName.isEmpty() ? vtr("Widerrufen") : vtr("%1 widerrufen").arg(undoName);
    const QString redoTitle = redoName.isEmpty() ? vtr("Wiederholen") : vtr("%1 wiederholen").arg(redoName);
    // Members are updated one after another, each before its signal. A slot on canUndoChanged may
    // therefore still read the old titles; the title signals that follow let it catch up.
    if (canUndo != m_canUndo) {
        m_canUndo = canUndo;
        Q_EMIT canUndoChanged(canUndo);
    }
    if (canRedo != m_canRedo) {
        m_canRedo = canRedo;
        Q_EMIT canRedoChanged(canRedo);
    }
    if (undoTitle != m_undoTitle) {
        m_undoTitle = undoTitle;
        Q_EMIT undoTitleChanged(undoTitle);
    }
    if (redoTitle != m_redoTitle) {
        m_redoTitle = redoTitle;
        Q_EMIT redoTitleChanged(redoTitle);
    }
}

} // namespace vorlane
