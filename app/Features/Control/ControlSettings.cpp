/*
 * Reads the shared panel settings into one plain value, with the struct's own initial values as
 * fallbacks, and names the keys that such a value depends on.
 */
#include "Features/Control/ControlSettings.h"

#include "Features/Transport/TransportSettings.h"
#include "System/SettingsStore.h"

namespace vorlane {

ControlPanels ControlPanels::read(const SettingsStore& settings)
{
    ControlPanels panels;
    panels.showsMedia = boolSetting(settings, showsMediaKey, panels.showsMedia);
    panels.showsInspector = boolSetting(settings, showsInspectorKey, panels.showsInspector);
    panels.showsTimeline = boolSetting(settings, showsTimelineKey, panels.showsTimeline);
    const QVariant placement = settings.value(inspectorPlacementKey);
    // A value of another type, or a string that names no placement, keeps the default trailing.
    if (placement.typeId() == QMetaType::QString) {
        panels.inspectorPlacement = inspectorPlacementFromRaw(placement.toString()).value_or(panels.inspectorPlacement);
    }
    panels.inspectorBottomHeight = numberSetting(settings, inspectorBottomHeightKey, panels.inspectorBottomHeight);
    panels.isOutputsColumnCollapsed = boolSetting(settings, outputsColumnCollapsedKey, panels.isOutputsColumnCollapsed);
    panels.isTradeShowMode = TransportSettings::isTradeShowMode(settings);
    return panels;
}

bool ControlPanels::isPanelKey(const QString& key)
{
    // These are the keys that read() uses. One added there but not here would change without the
    // windows and headers following.
    return key == showsMediaKey || key == showsInspectorKey || key == showsTimelineKey || key == inspectorPlacementKey
        || key == inspectorBottomHeightKey || key == outputsColumnCollapsedKey
        || key == TransportSettings::tradeShowModeKey;
}

} // namespace vorlane
