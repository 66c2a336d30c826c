#pragma once

namespace vorlane {
class SettingsStore;

// When the application reopens the last project by itself: after a run that
// did not end in order, but only once. A project that crashes the program as
// soon as it opens would otherwise crash it again at every start; so a run that
// reopened the project is marked, and when it too does not end in order, the
// next start opens nothing by itself.
namespace CrashRecovery {

// Marks a run that reopened the last project, until it ends in order.
inline constexpr const char* recoveryRunKey = "isRecoveryRun";

// At the start of a run: sets the run marker and answers whether to reopen
// the last project, that is whether the previous run did not end in order and
// was not itself a reopening. Forgets the reopening mark either way.
bool beginRun(SettingsStore& settings);
// The run is about to reopen the last project. Marked before the opening, so
// that a project that crashes the program while it opens is not opened again.
void markRecovery(SettingsStore& settings);
// The reopening did not happen after all (the project could not be read).
void unmarkRecovery(SettingsStore& settings);
// At an orderly end: clears the run marker and the reopening mark.
void endRun(SettingsStore& settings);

} // namespace CrashRecovery
} // namespace vorlane
