#pragma once

#include "Playback/SessionSnapshot.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vorlane {
class SettingsStore;

// The saved playback session and the run marker in the machine's settings.
namespace SessionStore {

inline constexpr const char* sessionKey = "session"; // the snapshot's compact JSON, as bytes
inline constexpr const char* runningKey = "isRunning";
inline constexpr const char* legacyOutputDisplayNameKey = "outputDisplayName"; // older versions only

// A snapshot that cannot be encoded removes the key instead.
void save(const SessionSnapshot& snapshot, SettingsStore& settings);
// None when nothing is stored or it cannot be read.
std::optional<SessionSnapshot> load(const SettingsStore& settings);
// The stored snapshot's project, when a file or folder still exists there.
std::optional<QUrl> lastProjectURL(const SettingsStore& settings);

// Stores true and returns what was stored before (false when nothing): true
// means the previous run did not end in order.
bool beginRun(SettingsStore& settings);
void endRun(SettingsStore& settings);

std::optional<QString> legacyOutputDisplayName(const SettingsStore& settings);

} // namespace SessionStore
} // namespace vorlane
