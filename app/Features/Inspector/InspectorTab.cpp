/*
 * Ties tabs and dock placements to their stored words, titles and symbols, and decides which tabs
 * suit a selection. One table serves the tab lookups in both directions, so a word stored by
 * InspectorTabSetting::write is found again by read. The applicability rules work on medium kinds
 * alone, and shownTab applies them to a choice without touching the setting.
 */
#include "Features/Inspector/InspectorTab.h"

#include "Foundation/Tr.h"
#include "System/SettingsStore.h"

#include <algorithm>

namespace vorlane {

namespace {

struct InspectorTabInfo {
    InspectorTab tab;
    const char* raw;
    const char* title;
    const char* symbol;
};

// The rows must stand in the order of the enum, because inspectorTabInfo uses the enum value as
// index: InspectorTab::audio is 3 and takes the fourth row. The raw words are what the settings
// hold, so changing one makes a choice stored under the old word read as the general tab.
constexpr std::array<InspectorTabInfo, 6> inspectorTabInfos = {{
    {InspectorTab::general, "general", "Allgemein", "info.circle"},
    {InspectorTab::timing, "timing", "Zeit & Ablauf", "clock"},
    {InspectorTab::picture, "picture", "Ausgang & Bild", "display"},
    {InspectorTab::audio, "audio", "Audio", "speaker.wave.2"},
    {InspectorTab::trim, "trim", "Trim", "scissors"},
    {InspectorTab::layers, "layers", "Texte & Ebenen", "textformat"},
}};

const InspectorTabInfo& inspectorTabInfo(InspectorTab tab)
{
    return inspectorTabInfos[std::size_t(tab)];
}

// A cue without a known medium counts as having no picture; every kind except audio counts as
// having one.
bool hasPictureKind(const std::optional<Medium::Kind>& kind)
{
    return kind && *kind != Medium::Kind::audio;
}

bool hasSoundKind(const std::optional<Medium::Kind>& kind)
{
    return kind && (*kind == Medium::Kind::video || *kind == Medium::Kind::audio);
}

} // namespace

QString toRaw(InspectorTab tab)
{
    return QString::fromLatin1(inspectorTabInfo(tab).raw);
}

// The comparison is exact and case-sensitive: "audio" gives the audio tab, "Audio" gives nothing.
std::optional<InspectorTab> inspectorTabFromRaw(QStringView text)
{
    for (const InspectorTabInfo& info : inspectorTabInfos) {
        if (text == QLatin1StringView(info.raw)) {
            return info.tab;
        }
    }
    return std::nullopt;
}

QString title(InspectorTab tab)
{
    return vtr(inspectorTabInfo(tab).title);
}

QString symbolName(InspectorTab tab)
{
    return QString::fromLatin1(inspectorTabInfo(tab).symbol);
}

// For a video and an audio cue together, picture, audio and trim apply because one matching cue is
// enough, but layers does not because it needs exactly one cue. A single cue without a medium
// leaves only general and timing.
bool isApplicable(InspectorTab tab, const SelectedKinds& kinds)
{
    if (kinds.empty()) {
        return false;
    }
    switch (tab) {
    case InspectorTab::general:
    case InspectorTab::timing:
        return true;
    case InspectorTab::picture:
        return std::any_of(kinds.begin(), kinds.end(), hasPictureKind);
    case InspectorTab::audio:
    case InspectorTab::trim:
        return std::any_of(kinds.begin(), kinds.end(), hasSoundKind);
    case InspectorTab::layers:
        return kinds.size() == 1 && hasPictureKind(kinds.front());
    }
    return false;
}

InspectorTab shownTab(InspectorTab chosen, const SelectedKinds& kinds)
{
    return isApplicable(chosen, kinds) ? chosen : InspectorTab::general;
}

InspectorTab InspectorTabSetting::read(const SettingsStore& settings)
{
    const QVariant stored = settings.value(QString::fromLatin1(key));
    // The type is checked before the conversion, because toString would also turn a number or a
    // bool into text. An unset value has neither type and ends here too.
    if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray) {
        return InspectorTab::general;
    }
    return inspectorTabFromRaw(stored.toString()).value_or(InspectorTab::general);
}

void InspectorTabSetting::write(SettingsStore& settings, InspectorTab tab)
{
    settings.setValue(QString::fromLatin1(key), toRaw(tab));
}

QString toRaw(InspectorPlacement placement)
{
    return placement == InspectorPlacement::trailing ? QStringLiteral("trailing") : QStringLiteral("bottom");
}

std::optional<InspectorPlacement> inspectorPlacementFromRaw(QStringView text)
{
    for (InspectorPlacement placement : allInspectorPlacements) {
        // Compares with the output of toRaw, so the two words are spelled in one place only.
        if (text == toRaw(placement)) {
            return placement;
        }
    }
    return std::nullopt;
}

QString toggleSymbolName(InspectorPlacement placement)
{
    return placement == InspectorPlacement::trailing ? QStringLiteral("rectangle.bottomthird.inset.filled")
                                                     : QStringLiteral("rectangle.righthalf.inset.filled");
}

QString toggleHelp(InspectorPlacement placement)
{
    return placement == InspectorPlacement::trailing ? vtr("Inspektor unten andocken")
                                                     : vtr("Inspektor rechts andocken");
}

} // namespace vorlane
