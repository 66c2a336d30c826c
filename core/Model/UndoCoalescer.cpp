/*
 * Each change is measured against the previous one alone: mergeable edits at 0.0, 0.9 and 1.8 s
 * share one step.
 */
#include "Model/UndoCoalescer.h"

namespace vorlane {

bool UndoCoalescer::startsNewStep(const ProjectChange& change, Instant at)
{
    const bool startsNew = !last || !change.isCoalescable() || last->change.kind != change.kind
        || last->change.scope != change.scope || at - last->time > window;
    last = Entry{change, at};
    return startsNew;
}

} // namespace vorlane
