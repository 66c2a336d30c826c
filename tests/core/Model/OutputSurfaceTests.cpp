/*
 * Checks output surfaces and their segments: JSON form, regions, screen calibrations and the frame
 * rates of the devices involved. One rule runs through the tests: reading keeps what the file
 * says, even unusable values, and the fallback comes only when a value is asked for, through
 * effectiveRegion() or cornerPin(). Calibrations are looked up by screen identity, uuid first and
 * name second, and storing, copying and removing pins build on that lookup. Small builders make
 * screens, segments with given calibrations and a blend with every optional part filled in.
 */
#include "Model/OutputSurface.h"

#include "support/JsonTestSupport.h"
#include "support/SampleValues.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

using test::nan;

const QUuid kSegment = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
const QUuid kOther = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002"));

using test::kKeystone;
// A second usable pin, different from kKeystone, so that replacing a stored pin can be seen.
const CornerPin kNarrow{{0.2, 0.0}, {0.8, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
using test::kCrossed;

// An absent uuid and an empty one are different values here, so the parameter is an optional and
// not just a string.
ScreenIdentity screen(std::optional<QString> uuid, QString name)
{
    return ScreenIdentity{std::move(uuid), std::move(name)};
}

// Everything but the calibrations is fixed, which keeps the lookup and storing tests to that one
// list.
OutputSegment segmentWith(std::vector<DeviceCalibration> calibrations)
{
    return OutputSegment{kSegment, QString(), OutputSegment::fullRegion, std::move(calibrations), std::nullopt};
}

// Size, bezel and soft edge are all present, so a writer that forgets one fails the round trip.
// The crossed pin is included although cornerPin() would not use it, because saving must not drop
// it.
OutputSurface blendSurface()
{
    return OutputSurface{PixelSize{3840, 1080}, SurfaceKind::projectorBlend,
        {OutputSegment{kSegment, QStringLiteral("Links"), Rect{0, 0, 0.5, 1},
             {DeviceCalibration{screen(QStringLiteral("UUID-1"), QStringLiteral("Beamer 1")), kKeystone},
                 DeviceCalibration{screen(std::nullopt, QStringLiteral("HDMI-2")), kCrossed}},
             EdgeOverlap{0, 0, 0.15, 0}},
            OutputSegment{kOther, QString(), Rect{0.5, 0, 0.5, 1}, {}, EdgeOverlap{0.7, 0, 0, 0}}},
        BezelCompensation{12.5, 1210}, SoftEdge{2.0, 2.2}};
}

TEST(OutputSurfaceTest, SingleSurfaceOfAnId)
{
    // The size is absent, not filled with the default device size, and the only segment takes over
    // the given id and covers the full surface.
    const OutputSurface single = OutputSurface::single(kSegment);
    EXPECT_EQ(single.size, std::nullopt);
    EXPECT_EQ(single.kind, SurfaceKind::single);
    ASSERT_EQ(single.segments.size(), 1u);
    EXPECT_EQ(single.segments[0], (OutputSegment{kSegment, QString(), Rect{0, 0, 1, 1}, {}, std::nullopt}));
    EXPECT_EQ(single.bezel, std::nullopt);
    EXPECT_EQ(single.softEdge, std::nullopt);
    EXPECT_EQ(OutputSurface::defaultDeviceSize, (PixelSize{1920, 1080}));
}

TEST(OutputSurfaceTest, JsonRoundTripKeepsEveryFieldAsStored)
{
    const OutputSurface surface = blendSurface();
    const QJsonValue written = test::written(surface);
    EXPECT_EQ(decodeOutputSurface(JsonReader(written)), surface);
    // Written again from what was read: byte for byte the same file.
    EXPECT_EQ(jsonBytesPretty(test::written(decodeOutputSurface(JsonReader(written)))), jsonBytesPretty(written));

    const QJsonObject object = written.toObject();
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), QStringLiteral("projectorBlend"));
    EXPECT_EQ(object.value(QStringLiteral("size")).toObject().value(QStringLiteral("width")).toInteger(), 3840);
    // A region is stored as origin and size, not as two corners: Rect{0, 0, 0.5, 1} becomes [[0,
    // 0], [0.5, 1]].
    EXPECT_EQ(object.value(QStringLiteral("segments")).toArray().at(0).toObject().value(QStringLiteral("region")),
        json("[[0, 0], [0.5, 1]]"));

    const OutputSurface single = OutputSurface::single(kSegment);
    // The missing size, bezel and soft edge leave no keys behind, not even null ones.
    EXPECT_EQ(test::written(single).toObject().keys(), (QStringList{"kind", "segments"}));
    EXPECT_EQ(decodeOutputSurface(JsonReader(test::written(single))), single);
}

TEST(OutputSurfaceTest, SegmentHoldingOnlyItsIdReadsWithDefaults)
{
    // Only the id is required. The unknown key "extra" is skipped without an error, and the id may
    // be in lower case.
    const OutputSegment segment
        = decodeOutputSegment(JsonReader(json(R"({"id": "aaaaaaaa-0000-0000-0000-000000000001", "extra": 1})")));
    EXPECT_EQ(segment, (OutputSegment{kSegment, QString(), Rect{0, 0, 1, 1}, {}, std::nullopt}));
    const QJsonObject written = test::written(segment).toObject();
    // Name, calibrations and region are written even when they hold their defaults; only the
    // absent overlap is left out. This differs from the output, which omits a default surface
    // altogether.
    EXPECT_EQ(written.keys(), (QStringList{"calibrations", "id", "name", "region"}));
    EXPECT_EQ(written.value(QStringLiteral("calibrations")), QJsonArray());
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
    EXPECT_EQ(written.value(QStringLiteral("region")), json("[[0, 0], [1, 1]]"));
}

TEST(OutputSurfaceTest, ReadingRepairsNothing)
{
    // Several values here are unusable: the region ends at 0.6 + 0.5 = 1.1, the gap is negative,
    // the panel width is zero and the pin has its right corners swapped. All must be kept as read,
    // otherwise opening and saving a project would alter it.
    const OutputSurface surface = decodeOutputSurface(JsonReader(json(R"({
        "kind": "videoWall",
        "segments": [{"id": "AAAAAAAA-0000-0000-0000-000000000001", "region": [[0.6, 0], [0.5, 1]],
                      "overlap": {"left": 0.9, "top": 0, "right": 0, "bottom": 0},
                      "calibrations": [{"device": {"name": "X"},
                                        "cornerPin": {"topLeft": {"x": 0, "y": 0}, "topRight": {"x": 1, "y": 1},
                                                      "bottomRight": {"x": 1, "y": 0}, "bottomLeft": {"x": 0, "y": 1}}}]}],
        "bezel": {"gapMillimeters": -3, "panelWidthMillimeters": 0}})")));
    const OutputSegment& segment = surface.segments.at(0);
    EXPECT_EQ(segment.region, (Rect{0.6, 0, 0.5, 1}));
    EXPECT_EQ(segment.overlap->left, 0.9);
    EXPECT_EQ(segment.calibrations.at(0).cornerPin, kCrossed);
    // The device has no uuid key, which must give an absent uuid and not an empty text.
    EXPECT_EQ(segment.calibrations.at(0).device, screen(std::nullopt, QStringLiteral("X")));
    EXPECT_EQ(surface.bezel, (BezelCompensation{-3, 0}));
    EXPECT_EQ(surface.size, std::nullopt);
    EXPECT_EQ(surface.softEdge, std::nullopt);
    // An empty segment list stays empty here; the output that holds it replaces it.
    EXPECT_TRUE(decodeOutputSurface(JsonReader(json(R"({"kind": "single", "segments": []})"))).segments.empty());
}

TEST(OutputSurfaceTest, ReadingFailures)
{
    struct Case {
        const char* name;
        const char* json;
        DecodingError::Kind kind;
    };
    // The segments key has to be there although its list may be empty. A width of 1920.5 is a
    // number and so of the right JSON type, but not a whole one, which makes it dataCorrupted,
    // whereas an object in place of the region's array is a typeMismatch.
    const Case cases[] = {
        {"unknown kind", R"({"kind": "dome", "segments": []})", DecodingError::Kind::dataCorrupted},
        {"no kind", R"({"segments": []})", DecodingError::Kind::keyNotFound},
        {"no segments", R"({"kind": "single"})", DecodingError::Kind::keyNotFound},
        {"segment without id", R"({"kind": "single", "segments": [{"name": "A"}]})", DecodingError::Kind::keyNotFound},
        {"size with a fraction", R"({"kind": "single", "segments": [], "size": {"width": 1920.5, "height": 1080}})",
            DecodingError::Kind::dataCorrupted},
        {"size without height", R"({"kind": "single", "segments": [], "size": {"width": 1920}})",
            DecodingError::Kind::keyNotFound},
        {"soft edge without gamma", R"({"kind": "single", "segments": [], "softEdge": {"curve": 2}})",
            DecodingError::Kind::keyNotFound},
        {"region as object",
            R"({"kind": "single", "segments": [{"id": "AAAAAAAA-0000-0000-0000-000000000001", "region": {}}]})",
            DecodingError::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodingFailure(json(c.json), decodeOutputSurface), c.kind);
    }
}

TEST(OutputSegmentTest, EffectiveRegionFallsBackToTheFullSurface)
{
    struct Case {
        Rect region;
        Rect effective;
    };
    // A region falls back to the full surface when it leaves the range 0 to 1, has no width or
    // height, or holds NaN; it is not clipped. The third row ends at 0.6 + 0.5 = 1.1. The last row
    // starts at 1 and runs back by 0.5, so it covers 0.5 to 1 and stays usable once turned round.
    const Case cases[] = {
        {{0.5, 0, 0.5, 1}, {0.5, 0, 0.5, 1}},
        {{0, 0, 1, 1}, {0, 0, 1, 1}},
        {{0.6, 0, 0.5, 1}, {0, 0, 1, 1}},
        {{0, 0, 0, 1}, {0, 0, 1, 1}},
        {{0, 0, 1, 0}, {0, 0, 1, 1}},
        {{-0.1, 0, 0.5, 1}, {0, 0, 1, 1}},
        {{nan, 0, 0.5, 1}, {0, 0, 1, 1}},
        {{0, 0, nan, 1}, {0, 0, 1, 1}},
        {{1, 0, -0.5, 1}, {0.5, 0, 0.5, 1}}, // a flipped region reads in standard form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.region.x << ", " << c.region.y << ", " << c.region.width << ", " << c.region.height);
        OutputSegment segment{kSegment, QString(), c.region, {}, std::nullopt};
        EXPECT_EQ(segment.effectiveRegion(), c.effective);
    }
}

TEST(OutputSegmentTest, FramesOnADeviceAndOnASharedScreen)
{
    const OutputSegment right{kSegment, QString(), Rect{0.5, 0, 0.5, 1}, {}, std::nullopt};
    // The frame of the whole surface as seen from this device. Half the surface fills 1920 pixels,
    // so all of it is 1920 / 0.5 = 3840 wide, and it starts 0.5 * 3840 = 1920 to the left for the
    // right half to be visible.
    EXPECT_EQ(right.surfaceFrame(Size{1920, 1080}), (Rect{-1920, 0, 3840, 1080}));
    const OutputSegment topLeft{kSegment, QString(), Rect{0, 0, 0.5, 0.5}, {}, std::nullopt};
    // y-up screen space: the top half of the screen starts at half its height.
    EXPECT_EQ(topLeft.windowFrame(Rect{0, 0, 1000, 500}), (Rect{0, 250, 500, 250}));
    // The screen's own origin is added: x = 100 + 0, and y = 50 + 250 = 300, where 250 is the
    // lower half of the height of 500.
    EXPECT_EQ(topLeft.windowFrame(Rect{100, 50, 1000, 500}), (Rect{100, 300, 500, 250}));
    const OutputSegment unusable{kSegment, QString(), Rect{0.6, 0, 0.5, 1}, {}, std::nullopt};
    // The region ends at 1.1 and is replaced by the full one, so the surface exactly fills the
    // device.
    EXPECT_EQ(unusable.surfaceFrame(Size{1920, 1080}), (Rect{0, 0, 1920, 1080}));
}

TEST(OutputSegmentTest, DeviceLookupPrefersUuidThenName)
{
    struct Case {
        const char* name;
        std::vector<ScreenIdentity> stored;
        ScreenIdentity asked;
        std::optional<size_t> found;
    };
    const QString a = QStringLiteral("A");
    // The uuid is searched through the whole list before any name counts. In the second row, entry
    // 0 has the right name "Y", but entry 1 has the uuid and wins. A name match holds even when
    // the stored uuid is a different one, as in the first row.
    const Case cases[] = {
        {"other uuid, same name", {screen(QStringLiteral("B"), "X")}, screen(a, "X"), 0},
        {"uuid beats an earlier name", {screen(std::nullopt, "Y"), screen(a, "Z")}, screen(a, "Y"), 1},
        {"uuid beats a later name", {screen(a, "Z"), screen(QStringLiteral("C"), "X")}, screen(a, "X"), 0},
        {"no uuid asked: name only", {screen(a, "Z"), screen(a, "X")}, screen(std::nullopt, "X"), 1},
        {"no uuid asked never matches a uuid", {screen(a, "Z")}, screen(std::nullopt, "X"), std::nullopt},
        {"nothing", {screen(QStringLiteral("B"), "Y")}, screen(a, "X"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DeviceCalibration> calibrations;
        for (const ScreenIdentity& device : c.stored) {
            calibrations.push_back(DeviceCalibration{device, kKeystone});
        }
        const OutputSegment segment = segmentWith(calibrations);
        const DeviceCalibration* found = segment.calibration(c.asked);
        if (c.found) {
            // Compares addresses: the result points into the segment's own list and is not a copy.
            // It must not be kept while calibrations are added or removed.
            EXPECT_EQ(found, &segment.calibrations[*c.found]);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

TEST(OutputSegmentTest, CornerPinOfADeviceIsTheIdentityUnlessUsable)
{
    // The first screen is stored without a uuid and asked for with one, so it is found by name. A
    // crossed pin and an unknown screen both give the identity, so callers cannot tell the two
    // apart by cornerPin().
    const OutputSegment segment = segmentWith({DeviceCalibration{screen(std::nullopt, "Gut"), kKeystone},
        DeviceCalibration{screen(std::nullopt, "Kaputt"), kCrossed}});
    EXPECT_EQ(segment.cornerPin(screen(QStringLiteral("U"), "Gut")), kKeystone);
    EXPECT_EQ(segment.cornerPin(screen(std::nullopt, "Kaputt")), CornerPin::identity);
    EXPECT_EQ(segment.cornerPin(screen(std::nullopt, "Fremd")), CornerPin::identity);
}

TEST(OutputSegmentTest, StoringPins)
{
    // Same name as the stored entry but a new uuid, so the lookup can only succeed by name.
    const ScreenIdentity renamed = screen(QStringLiteral("NEU"), "Beamer");
    const DeviceCalibration stored{screen(QStringLiteral("ALT"), "Beamer"), kKeystone};
    const DeviceCalibration second{screen(std::nullopt, "Zweiter"), kKeystone};

    OutputSegment segment = segmentWith({stored, second});
    segment.setCornerPin(kCrossed, renamed);
    EXPECT_EQ(segment.calibrations, (std::vector{stored, second})) << "a pin with a problem is ignored";

    segment.setCornerPin(kNarrow, renamed);
    EXPECT_EQ(segment.calibrations, (std::vector{DeviceCalibration{renamed, kNarrow}, second}))
        << "found by name, replaced in place and takes over the new uuid";

    // A screen with no matching entry is appended at the end, which brings the list to three.
    segment.setCornerPin(kNarrow, screen(std::nullopt, "Dritter"));
    EXPECT_EQ(segment.calibrations.back(), (DeviceCalibration{screen(std::nullopt, "Dritter"), kNarrow}));

    // Storing the identity removes the entry: three become two, and "Zweiter" moves to the front.
    segment.setCornerPin(CornerPin::identity, renamed);
    EXPECT_EQ(segment.calibrations.size(), 2u);
    EXPECT_EQ(segment.calibrations.front(), second);

    const OutputSegment before = segment;
    // With nothing to remove, the identity must not be added as an entry of its own.
    segment.setCornerPin(CornerPin::identity, screen(std::nullopt, "Unbekannt"));
    EXPECT_EQ(segment, before);
}

TEST(OutputSegmentTest, CopyingACalibration)
{
    const ScreenIdentity source = screen(std::nullopt, "Quelle");
    const ScreenIdentity target = screen(std::nullopt, "Ziel");
    OutputSegment segment = segmentWith({DeviceCalibration{source, kKeystone}});
    // The source keeps its entry and the target gets one, hence two entries afterwards.
    segment.copyCalibration(source, target);
    EXPECT_EQ(segment.cornerPin(target), kKeystone);
    EXPECT_EQ(segment.calibrations.size(), 2u);

    // A source without a usable pin yields the identity, which removes the target's entry.
    segment.calibrations[0].cornerPin = kCrossed;
    segment.copyCalibration(source, target);
    EXPECT_EQ(segment.calibrations, (std::vector{DeviceCalibration{source, kCrossed}}));
}

TEST(OutputSurfaceTest, DisplayRegionsOfABlendAreTheEffectiveRegions)
{
    OutputSurface surface = blendSurface();
    // Ends at 1.1, so the map must give the full region for this segment and not the stored one.
    surface.segments[1].region = Rect{0.6, 0, 0.5, 1};
    const QHash<QUuid, Rect> regions = surface.displayRegions();
    EXPECT_EQ(regions.size(), 2);
    EXPECT_EQ(regions.value(kSegment), (Rect{0, 0, 0.5, 1}));
    EXPECT_EQ(regions.value(kOther), (Rect{0, 0, 1, 1}));

    // Two segments with one id (only from a hand-edited file): the first keeps its entry.
    surface.segments[1].id = kSegment;
    // The map is keyed by segment id, so two segments with one id share an entry. A plain insert
    // would let the later full region replace the first; the earlier 0.5 has to stay.
    EXPECT_EQ(surface.displayRegions().size(), 1);
    EXPECT_EQ(surface.displayRegions().value(kSegment), (Rect{0, 0, 0.5, 1}));
}

TEST(FrameRateCheckTest, WarnsOnlyWhenDevicesRunAtDifferentRates)
{
    struct Case {
        std::vector<int> rates;
        std::vector<int> distinct;
        std::optional<QString> warning;
    };
    // Rates of zero or below are ignored, duplicates are merged and the rest is sorted: 60, 50,
    // 60, 0, 144 becomes 50, 60, 144. There is no tolerance, so 59 and 60 already count as
    // different. The list in the warning follows the sorted order.
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{0, 0}, {}, std::nullopt},
        {{60, 60}, {60}, std::nullopt},
        {{60, -50, 0}, {60}, std::nullopt},
        {{59, 60}, {59, 60}, QStringLiteral("Geräte laufen mit unterschiedlicher Bildrate (59 Hz / 60 Hz) – an den Nähten kann es ruckeln")},
        {{60, 50, 60, 0, 144}, {50, 60, 144},
            QStringLiteral("Geräte laufen mit unterschiedlicher Bildrate (50 Hz / 60 Hz / 144 Hz) – an den Nähten kann es ruckeln")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rates));
        const FrameRateCheck check{c.rates};
        EXPECT_EQ(check.distinctRates(), c.distinct);
        // isMixed() and the warning must agree: both need at least two distinct rates, so an empty
        // list and {60, 60} give neither.
        EXPECT_EQ(check.isMixed(), c.warning.has_value());
        EXPECT_EQ(check.warning(), c.warning);
    }
}

TEST(ScreenIdentityTest, MissingUuidDiffersFromEveryText)
{
    // QString() inside the optional is a present, empty uuid, which must differ from none at all.
    EXPECT_NE(screen(std::nullopt, "X"), screen(QString(), "X"));
    EXPECT_EQ(screen(QStringLiteral("A"), "X"), screen(QStringLiteral("A"), "X"));
    // The first and third entries are equal and merge, the second stays apart, so two remain. This
    // needs a hash that agrees with equality.
    QSet<ScreenIdentity> set{screen(std::nullopt, "X"), screen(QString(), "X"), screen(std::nullopt, "X")};
    EXPECT_EQ(set.size(), 2);
    const QJsonObject written = test::written(screen(std::nullopt, "X")).toObject();
    // The absent uuid is left out and not written as an empty text, otherwise it would come back
    // as a different identity.
    EXPECT_EQ(written.keys(), QStringList{"name"});
    EXPECT_EQ(decodeScreenIdentity(JsonReader(written)), screen(std::nullopt, "X"));
    // A uuid alone is not enough, because the name is a required key.
    EXPECT_EQ(decodingFailure(json(R"({"uuid": "U"})"), decodeScreenIdentity), DecodingError::Kind::keyNotFound);
}

} // namespace
} // namespace vorlane
