#pragma once

#include "Foundation/Clock.h"
#include "Model/ProjectChange.h"

#include <optional>

namespace vorlane {

// Decides whether an edit opens a new undo step or continues the open one, so
// that typing a name or dragging a slider becomes one step. One per undo
// history; it keeps only the change offered last.
struct UndoCoalescer {
    // The largest gap between two changes that still share a step, in seconds.
    static constexpr double window = 1.0;

    struct Entry {
        ProjectChange change;
        Instant time = 0.0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The change offered last and when; none at the start and after reset().
    std::optional<Entry> last;

    // True unless the change is of a kind that merges, of the same kind and
    // on the same items as the last one, and at most window after it (a clock
    // set back merges too). Either way the change becomes the last one, so a
    // steady run of quick edits stays one step however long it lasts.
    bool startsNewStep(const ProjectChange& change, Instant at);
    // After an undo or redo the next change always opens a new step.
    void reset() { last.reset(); }
};

} // namespace vorlane
