#pragma once

#include "Features/Inspector/InspectorTab.h"

#include <QString>

namespace vorlane {
class SettingsStore;

// The panel settings of the control windows. They live in the machine's
// settings and are shared: every window shows the same panels, and a change
// made in one shows at once in all. A value that cannot be read counts as its
// default.
struct ControlPanels {
    static inline const QString showsMediaKey = QStringLiteral("showsMediaPanel");
    static inline const QString showsInspectorKey = QStringLiteral("showsInspector");
    static inline const QString showsTimelineKey = QStringLiteral("showsTimeline");
    static inline const QString inspectorPlacementKey = QStringLiteral("inspectorPlacement");
    static inline const QString inspectorBottomHeightKey = QStringLiteral("inspectorBottomHeight");
    static inline const QString outputsColumnCollapsedKey = QStringLiteral("outputsColumnCollapsed");

    bool showsMedia = true;
    bool showsInspector = true;
    bool showsTimeline = false;
    InspectorPlacement inspectorPlacement = InspectorPlacement::trailing;
    double inspectorBottomHeight = 260.0; // points
    bool isOutputsColumnCollapsed = false;
    bool isTradeShowMode = false;

    friend bool operator==(const ControlPanels&, const ControlPanels&) = default;

    static ControlPanels read(const SettingsStore& settings);
    // Whether a change of this key can change what the window shows.
    static bool isPanelKey(const QString& key);

    // What the window shows: trade-fair mode hides the editing panels without
    // touching their settings.
    bool showsMediaPanel() const { return showsMedia && !isTradeShowMode; }
    bool showsTimelinePanel() const { return showsTimeline && !isTradeShowMode; }
    bool showsTrailingInspector() const
    {
        return showsInspector && !isTradeShowMode && inspectorPlacement == InspectorPlacement::trailing;
    }
    bool showsBottomInspector() const
    {
        return showsInspector && !isTradeShowMode && inspectorPlacement == InspectorPlacement::bottom;
    }
};

} // namespace vorlane
