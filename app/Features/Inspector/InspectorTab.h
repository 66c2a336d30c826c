#pragma once

#include "Model/Medium.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace vorlane {
class SettingsStore;

// The six tabs of the inspector, in the order of its tab bar.
enum class InspectorTab { general, timing, picture, audio, trim, layers };

inline constexpr std::array<InspectorTab, 6> allInspectorTabs = {InspectorTab::general, InspectorTab::timing,
    InspectorTab::picture, InspectorTab::audio, InspectorTab::trim, InspectorTab::layers};

// The medium kind of each selected cue, in list order; none where the cue names
// no medium or one that is gone from the project.
using SelectedKinds = std::vector<std::optional<Medium::Kind>>;

// The stored word of a tab ("picture"); a tab from a word only when the text is
// exactly one of them.
QString toRaw(InspectorTab tab);
std::optional<InspectorTab> inspectorTabFromRaw(QStringView text);

QString title(InspectorTab tab);      // "Allgemein", "Zeit & Ablauf" …
QString symbolName(InspectorTab tab); // "info.circle" …

// Whether the tab can edit the selection. With nothing selected no tab applies,
// not even the general one.
bool isApplicable(InspectorTab tab, const SelectedKinds& kinds);
// The chosen tab when it applies, else the general tab; the choice itself is
// kept, so that it comes back as soon as a selection allows it.
InspectorTab shownTab(InspectorTab chosen, const SelectedKinds& kinds);

// The tab the operator chose last, shared by every control window. A stored
// word that names no tab reads as the general tab.
namespace InspectorTabSetting {
inline constexpr const char* key = "inspectorTab";
InspectorTab read(const SettingsStore& settings);
void write(SettingsStore& settings, InspectorTab tab);
} // namespace InspectorTabSetting

// Where the inspector is docked: beside the cue list or below it.
enum class InspectorPlacement { trailing, bottom };

inline constexpr std::array<InspectorPlacement, 2> allInspectorPlacements = {
    InspectorPlacement::trailing, InspectorPlacement::bottom};

QString toRaw(InspectorPlacement placement);
std::optional<InspectorPlacement> inspectorPlacementFromRaw(QStringView text);
// The symbol and help of the button that moves the inspector to the other place.
QString toggleSymbolName(InspectorPlacement placement);
QString toggleHelp(InspectorPlacement placement);

} // namespace vorlane
