#pragma once

#include <QObject>
#include <QString>
#include <QUndoGroup>

#include <functional>

class QUndoStack;
class QWidget;

namespace vorlane {

// What the Edit menu's undo and redo items show: whether they can act and
// their titles, which carry the step's name ("Cue bearbeiten widerrufen"). It
// follows the undo history of the project in the active window; while the
// active window shows no project (the welcome or help window, a dialog, or
// none) both items are off, so that Strg+Z never changes a project the
// operator does not see.
//
// Main thread only; one per process, owned by the application delegate.
class UndoMenuState final : public QObject {
    Q_OBJECT
public:
    // The undo history of the project shown in a window, or none.
    using StackOfWindow = std::function<QUndoStack*(const QWidget* window)>;

    explicit UndoMenuState(StackOfWindow stackOfWindow, QObject* parent = nullptr);

    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    const QString& undoTitle() const { return m_undoTitle; }
    const QString& redoTitle() const { return m_redoTitle; }
    // The history the items act on; none while the active window shows no project.
    QUndoStack* activeStack() const { return m_group.activeStack(); }

    // Follows the given window as the active one. Called by itself whenever
    // the application's active window changes.
    void follow(const QWidget* activeWindow);

    // Undoes or redoes the active history's current step; nothing without one.
    void undo();
    void redo();

Q_SIGNALS:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void undoTitleChanged(const QString& title);
    void redoTitleChanged(const QString& title);

private:
    void refresh();

    StackOfWindow m_stackOfWindow;
    QUndoGroup m_group;
    bool m_canUndo = false;
    bool m_canRedo = false;
    QString m_undoTitle;
    QString m_redoTitle;
};

} // namespace vorlane
