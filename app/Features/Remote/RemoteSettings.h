#pragma once

#include "System/SettingsStore.h"

#include <QString>

namespace vorlane {

// Whether the remote control is switched on: a per-machine setting that the
// launch reads to start the server and the remote window writes with its
// switch. Nothing stored, or anything unreadable, is off.
namespace RemoteSettings {

inline const QString enabledKey = QStringLiteral("isRemoteEnabled");

inline bool isEnabled(const SettingsStore& settings)
{
    return boolSetting(settings, enabledKey, false);
}

} // namespace RemoteSettings
} // namespace vorlane
