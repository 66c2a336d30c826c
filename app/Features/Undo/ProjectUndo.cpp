#include "Features/Undo/ProjectUndo.h"

#include "Model/ProjectChange.h"

namespace vorlane {

// One step: holds the project on the other side of it, the one before the step
// while it is done and the one after it while it is undone.
class ProjectUndo::Step final : public QUndoCommand {
public:
    Step(ProjectUndo& history, Project before, const QString& name)
        : QUndoCommand(name), m_history(history), m_other(std::move(before))
    {
    }

    void undo() override { m_history.swap(m_other); }

    void redo() override
    {
        // The stack does a step as it is pushed; the edit is in the document
        // already and must not be applied a second time.
        if (m_isPushed) {
            m_isPushed = false;
            return;
        }
        m_history.swap(m_other);
    }

private:
    ProjectUndo& m_history;
    Project m_other;
    bool m_isPushed = true;
};

ProjectUndo::ProjectUndo(const Clock& clock, Read read, Write write)
    : m_clock(clock), m_read(std::move(read)), m_write(std::move(write))
{
    m_stack.setUndoLimit(limit);
}

void ProjectUndo::record(Project before, const Project& after)
{
    const std::optional<ProjectChange> change = ProjectChange::between(before, after);
    if (!change) {
        return;
    }
    // A step joined by a later edit needs nothing new: it restores the project
    // from before its first edit, and its redo takes whatever the document
    // holds when it is undone.
    if (!m_coalescer.startsNewStep(*change, m_clock.now())) {
        return;
    }
    m_stack.push(new Step(*this, std::move(before), change->name()));
}

void ProjectUndo::swap(Project& other)
{
    // The next edit after an undo or redo opens a step of its own.
    m_coalescer.reset();
    Project current = m_read();
    Project target = std::exchange(other, std::move(current));
    m_write(std::move(target));
}

} // namespace vorlane
