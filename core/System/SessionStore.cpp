/*
 * Keeps the last session as one JSON value and a flag for a run in progress, both in the settings
 * store passed in, with no state of its own. A session that is absent or cannot be decoded loads
 * as none, so callers handle no decoding errors.
 */
#include "System/SessionStore.h"

#include "Foundation/Json.h"
#include "Storage/FileReplacement.h"
#include "System/SettingsStore.h"

#include <QFileInfo>

namespace vorlane::SessionStore {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

void save(const SessionSnapshot& snapshot, SettingsStore& settings)
{
    try {
        settings.setValue(key(sessionKey), jsonBytesCompact(toJsonValue(snapshot)));
    } catch (const EncodingError&) {
        // Drops the earlier snapshot too, so that a later load does not bring back an outdated
        // session.
        settings.remove(key(sessionKey));
    }
}

std::optional<SessionSnapshot> load(const SettingsStore& settings)
{
    const QVariant stored = settings.value(key(sessionKey));
    if (stored.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    try {
        return decodeSessionSnapshot(JsonReader(JsonReader::parse(stored.toByteArray())));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<QUrl> lastProjectURL(const SettingsStore& settings)
{
    const std::optional<SessionSnapshot> snapshot = load(settings);
    if (!snapshot || !snapshot->projectPath || snapshot->projectPath->isEmpty()
        || !FileReplacement::isPresent(*snapshot->projectPath)) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*snapshot->projectPath);
}

bool beginRun(SettingsStore& settings)
{
    // Read before it is overwritten below. A flag that was never stored reads as false, so a first
    // run does not look like one after a crash.
    const bool wasRunning = settings.value(key(runningKey)).toBool();
    settings.setValue(key(runningKey), true);
    return wasRunning;
}

void endRun(SettingsStore& settings)
{
    settings.setValue(key(runningKey), false);
}

std::optional<QString> legacyOutputDisplayName(const SettingsStore& settings)
{
    const QVariant stored = settings.value(key(legacyOutputDisplayNameKey));
    if (stored.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return stored.toString();
}

} // namespace vorlane::SessionStore
