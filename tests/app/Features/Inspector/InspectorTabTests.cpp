/*
 * Checks the value functions behind the inspector's tabs and its placement, without building a
 * panel: conversion to and from raw text, which tabs fit a selection, and which tab is shown in
 * the end. Parsing answers nullopt for text it does not know, and the stored setting turns such a
 * value into the general tab. Only the setting test needs a store, which it keeps in a temporary
 * folder.
 */
#include "Features/Inspector/InspectorTab.h"

#include "System/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;

TEST(InspectorTabTest, RawValuesTitlesAndSymbolsRoundTrip)
{
    // Both arrays are indexed by int(tab), so their order must match the enum values. A new tab
    // needs an entry in each, or the loop reads past the end.
    const char* raws[] = {"general", "timing", "picture", "audio", "trim", "layers"};
    const char* titles[] = {"Allgemein", "Zeit & Ablauf", "Ausgang & Bild", "Audio", "Trim", "Texte & Ebenen"};
    for (InspectorTab tab : allInspectorTabs) {
        SCOPED_TRACE(raws[int(tab)]);
        EXPECT_EQ(toRaw(tab), QString::fromLatin1(raws[int(tab)]));
        EXPECT_EQ(title(tab), QString::fromUtf8(titles[int(tab)]));
        EXPECT_FALSE(symbolName(tab).isEmpty());
        EXPECT_EQ(inspectorTabFromRaw(toRaw(tab)), tab);
    }
    // Matching is exact: a capital letter or a leading space is enough to make a raw value
    // unknown.
    EXPECT_EQ(inspectorTabFromRaw(u"General"), std::nullopt);
    EXPECT_EQ(inspectorTabFromRaw(u" trim"), std::nullopt);
    EXPECT_EQ(inspectorTabFromRaw(u""), std::nullopt);
}

// kinds has one entry per selected cue, with nullopt for a cue that has no medium to offer.
// applies is indexed by the tab's enum value.
struct ApplicabilityCase {
    const char* name;
    SelectedKinds kinds;
    // general, timing, picture, audio, trim, layers
    std::array<bool, 6> applies;
};

TEST(InspectorTabTest, EachTabAppliesToTheSelectionItCanEdit)
{
    // One fitting cue is enough for most tabs: with image and sound, the image brings in picture
    // and the sound brings in audio and trim. Layers is stricter and needs a single cue, so one
    // image has it and two images do not. General and timing need only a selection that is not
    // empty.
    const ApplicabilityCase cases[] = {
        {"nothing selected", {}, {false, false, false, false, false, false}},
        {"control cues only", {std::nullopt, std::nullopt}, {true, true, false, false, false, false}},
        {"one image", {Kind::image}, {true, true, true, false, false, true}},
        {"two images", {Kind::image, Kind::image}, {true, true, true, false, false, false}},
        {"one web page", {Kind::web}, {true, true, true, false, false, true}},
        {"one video", {Kind::video}, {true, true, true, true, true, true}},
        {"one sound", {Kind::audio}, {true, true, false, true, true, false}},
        {"image and sound", {Kind::image, Kind::audio}, {true, true, true, true, true, false}},
        {"missing medium and sound", {std::nullopt, Kind::audio}, {true, true, false, true, true, false}},
    };
    for (const ApplicabilityCase& item : cases) {
        SCOPED_TRACE(item.name);
        for (InspectorTab tab : allInspectorTabs) {
            SCOPED_TRACE(toRaw(tab).toStdString());
            EXPECT_EQ(isApplicable(tab, item.kinds), item.applies[std::size_t(tab)]);
        }
    }
}

TEST(InspectorTabTest, AChosenTabThatDoesNotApplyShowsTheGeneralTab)
{
    // Trim does not fit an image and falls back to general, while timing stays even for a cue
    // without a medium.
    EXPECT_EQ(shownTab(InspectorTab::trim, {Kind::image}), InspectorTab::general);
    EXPECT_EQ(shownTab(InspectorTab::trim, {Kind::video}), InspectorTab::trim);
    EXPECT_EQ(shownTab(InspectorTab::picture, {std::nullopt}), InspectorTab::general);
    EXPECT_EQ(shownTab(InspectorTab::timing, {std::nullopt}), InspectorTab::timing);
}

TEST(InspectorTabTest, TheSettingReadsAnUnknownOrMissingValueAsTheGeneralTab)
{
    QTemporaryDir folder;
    QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
    EXPECT_EQ(InspectorTabSetting::read(settings), InspectorTab::general);
    InspectorTabSetting::write(settings, InspectorTab::trim);
    EXPECT_EQ(settings.value(QStringLiteral("inspectorTab")).toString(), QStringLiteral("trim"));
    EXPECT_EQ(InspectorTabSetting::read(settings), InspectorTab::trim);
    // Each value replaces the valid "trim" stored above, so reading general shows the fallback at
    // work. "Trim" fails by its capital alone, and 3 is not taken as an enum index.
    for (const QVariant& stored : {QVariant(QStringLiteral("filmstrip")), QVariant(QStringLiteral("Trim")), QVariant(3)}) {
        SCOPED_TRACE(stored.toString().toStdString());
        settings.setValue(QStringLiteral("inspectorTab"), stored);
        EXPECT_EQ(InspectorTabSetting::read(settings), InspectorTab::general);
    }
}

TEST(InspectorPlacementTest, TheDockButtonNamesTheOtherPlace)
{
    EXPECT_EQ(toRaw(InspectorPlacement::trailing), QStringLiteral("trailing"));
    EXPECT_EQ(toRaw(InspectorPlacement::bottom), QStringLiteral("bottom"));
    EXPECT_EQ(inspectorPlacementFromRaw(u"bottom"), InspectorPlacement::bottom);
    EXPECT_EQ(inspectorPlacementFromRaw(u"left"), std::nullopt);
    // Both functions take the current place and describe the one to switch to: trailing yields the
    // bottom symbol and the help for docking below.
    EXPECT_EQ(toggleSymbolName(InspectorPlacement::trailing), QStringLiteral("rectangle.bottomthird.inset.filled"));
    EXPECT_EQ(toggleHelp(InspectorPlacement::trailing), QStringLiteral("Inspektor unten andocken"));
    EXPECT_EQ(toggleSymbolName(InspectorPlacement::bottom), QStringLiteral("rectangle.righthalf.inset.filled"));
    EXPECT_EQ(toggleHelp(InspectorPlacement::bottom), QStringLiteral("Inspektor rechts andocken"));
}

} // namespace
} // namespace vorlane
