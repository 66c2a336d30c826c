/*
 * Layers a second stored flag over the session store's run flag, so that a run without an orderly
 * end leads to one automatic reopening and not to a chain of them.
 */
#include "System/CrashRecovery.h"

#include "System/SessionStore.h"
#include "System/SettingsStore.h"

namespace vorlane::CrashRecovery {

bool beginRun(SettingsStore& settings)
{
    const QString key = QString::fromLatin1(recoveryRunKey);
    const bool wasRunning = SessionStore::beginRun(settings);
    const bool wasRecovery = settings.value(key).toBool();
    // Dropped after reading, so a mark affects a single start.
    settings.remove(key);
    return wasRunning && !wasRecovery;
}

void markRecovery(SettingsStore& settings)
{
    settings.setValue(QString::fromLatin1(recoveryRunKey), true);
}

void unmarkRecovery(SettingsStore& settings)
{
    settings.remove(QString::fromLatin1(recoveryRunKey));
}

void endRun(SettingsStore& settings)
{
    unmarkRecovery(settings);
    SessionStore::endRun(settings);
}

} // namespace vorlane::CrashRecovery
