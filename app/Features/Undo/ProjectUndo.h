#pragma once

#include "Foundation/Clock.h"
#include "Model/Project.h"
#include "Model/UndoCoalescer.h"

#include <QUndoStack>

#include <functional>

namespace vorlane {

// The undo history of one open project. Every edit hands over the project
// before and after it; an edit that can be named opens a step on the stack,
// unless it quickly follows an edit of the same kind on the same items: then it
// joins the open step, which still restores the project from before its first
// edit. Undo and redo write whole projects back through `write` and never come
// back here as edits. The stack keeps the last `limit` steps and drops the
// oldest beyond them.
//
// Main thread only. The functions must stay valid as long as the history.
class ProjectUndo final {
public:
    static constexpr int limit = 50;

    // The document's project as it is now.
    using Read = std::function<const Project&()>;
    // Writes a restored project into the document, without recording it.
    using Write = std::function<void(Project project)>;

    ProjectUndo(const Clock& clock, Read read, Write write);

    ProjectUndo(const ProjectUndo&) = delete;
    ProjectUndo& operator=(const ProjectUndo&) = delete;

    // After an edit of the document from `before` to `after`, which the
    // document holds already. A change of nothing but the schema version
    // records nothing. `before` is taken over, so that opening a step of a
    // long show does not copy the whole project once more.
    void record(Project before, const Project& after);

    // The steps, named after their kind of change ("Cue bearbeiten"). Undo and
    // redo go through the stack (or the group it belongs to).
    QUndoStack& stack() { return m_stack; }
    const QUndoStack& stack() const { return m_stack; }

private:
    class Step;
    // Writes `other` into the document and keeps the project it replaced in
    // its place, so that the step can go back the other way.
    void swap(Project& other);

    const Clock& m_clock;
    Read m_read;
    Write m_write;
    UndoCoalescer m_coalescer;
    QUndoStack m_stack;
};

} // namespace vorlane
