#pragma once

#include <QString>

namespace vorlane {
class SettingsStore;

// The playback settings every control window, the playback menu and the
// timetable read. Stored in the machine's settings; anything unreadable
// counts as off.
namespace TransportSettings {

inline const QString tradeShowModeKey = QStringLiteral("isTradeShowMode");
inline const QString scheduleActiveKey = QStringLiteral("isScheduleActive");
inline const QString acknowledgedKeyChangeKey = QStringLiteral("didAcknowledgeKeyChange");

bool isTradeShowMode(const SettingsStore& settings);
bool isScheduleActive(const SettingsStore& settings);
// Whether cues with a time of day start by themselves: in trade-fair mode, or
// with "Zeitplan aktiv". Read afresh at every call.
bool isScheduleEnabled(const SettingsStore& settings);

} // namespace TransportSettings
} // namespace vorlane
