/*
 * Reads two playback switches from the settings, each with false as its default, and combines
 * them: either one alone is enough to enable the schedule.
 */
#include "Features/Transport/TransportSettings.h"

#include "System/SettingsStore.h"

namespace vorlane::TransportSettings {

bool isTradeShowMode(const SettingsStore& settings)
{
    return boolSetting(settings, tradeShowModeKey, false);
}

bool isScheduleActive(const SettingsStore& settings)
{
    return boolSetting(settings, scheduleActiveKey, false);
}

bool isScheduleEnabled(const SettingsStore& settings)
{
    return isTradeShowMode(settings) || isScheduleActive(settings);
}

} // namespace vorlane::TransportSettings
