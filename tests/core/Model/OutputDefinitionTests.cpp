/*
 * Checks how an output definition deals with its surface: when it uses the default one, when the
 * surface goes into the JSON, and how calls on the output reach a single segment. The default
 * surface has one segment carrying the output's own id, which is why it can be left out of the
 * file and rebuilt from the id on reading. Small builders supply a two-part wall and an output
 * with no segments, and the tests change copies of these and compare the results as whole values.
 */
#include "Model/OutputDefinition.h"

#include "support/JsonTestSupport.h"
#include "support/SampleValues.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::json;

// The output's id doubles as the id of its default segment. The wall uses the other two for its
// segments, so there the output id names no segment.
const QUuid kDefinedOutput = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-0000-0000-000000000001"));
const QUuid kLeft = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002"));
const QUuid kRight = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-0000-0000-000000000003"));

using test::kKeystone;
using test::kCrossed;
// Without a uuid, a calibration for this screen can be found by its name only.
const ScreenIdentity kBeamer{std::nullopt, QStringLiteral("Beamer")};

// Leaves name, calibrations and overlap empty, so segments built here differ only in id and
// region.
OutputSegment segment(const QUuid& id, Rect region)
{
    return OutputSegment{id, QString(), region, {}, std::nullopt};
}

// Regions are fractions of the surface: each half covers 0.5 of 3840, that is 1920 pixels. kLeft
// comes first, which makes it the primary segment.
OutputDefinition wall()
{
    return OutputDefinition(kDefinedOutput, QStringLiteral("Wand"),
        OutputSurface{PixelSize{3840, 1080}, SurfaceKind::videoWall,
            {segment(kLeft, Rect{0, 0, 0.5, 1}), segment(kRight, Rect{0.5, 0, 0.5, 1})}, BezelCompensation{0, 1210},
            std::nullopt});
}

// The empty surface has to be passed explicitly; leaving the argument out would give the default
// surface with one segment.
OutputDefinition withoutSegments()
{
    return OutputDefinition(kDefinedOutput, QStringLiteral("Leer"), OutputSurface{});
}

TEST(OutputDefinitionTest, NumberedOutputsGetFreshIdsOnTheirDefaultSurface)
{
    // Called twice with the same number to show that the number sets only the name, while each
    // call draws a new id.
    const OutputDefinition first = OutputDefinition::numbered(2);
    const OutputDefinition second = OutputDefinition::numbered(2);
    EXPECT_EQ(first.name, QStringLiteral("Ausgang 2"));
    EXPECT_EQ(second.name, QStringLiteral("Ausgang 2"));
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first.id.isNull());
    for (const OutputDefinition& output : {first, second}) {
        EXPECT_EQ(output.surface, OutputSurface::single(output.id));
        EXPECT_TRUE(output.hasDefaultSurface());
    }
}

TEST(OutputDefinitionTest, ConstructorGivesTheDefaultSurfaceOnlyWhenNoneIsGiven)
{
    EXPECT_EQ(OutputDefinition(kDefinedOutput, QStringLiteral("A")).surface, OutputSurface::single(kDefinedOutput));
    // A given surface is kept as it is, even an empty one.
    EXPECT_TRUE(withoutSegments().surface.segments.empty());
    // An empty segment list is not equal to the single default segment, so it does not count as
    // default even though both show the full region.
    EXPECT_FALSE(withoutSegments().hasDefaultSurface());
}

TEST(OutputDefinitionTest, DefaultSurfaceIsLeftOutOfTheFile)
{
    const OutputDefinition output(kDefinedOutput, QStringLiteral("Bühne"));
    const QJsonObject written = test::written(output).toObject();
    // QJsonObject::keys() returns the keys sorted, so this list also proves that nothing else was
    // written. Decoding then has to build the default surface again from the id.
    EXPECT_EQ(written.keys(), (QStringList{"id", "name"}));
    EXPECT_EQ(decodeOutputDefinition(JsonReader(written)), output);
}

TEST(OutputDefinitionTest, AnyOtherSurfaceIsWritten)
{
    struct Case {
        const char* name;
        OutputDefinition output;
    };
    // The next two outputs start from the default surface and change one thing each, a segment
    // name and a stored pin. Either must be enough to get the surface written, or the change would
    // be lost on saving.
    OutputDefinition named(kDefinedOutput, QStringLiteral("A"));
    named.surface.segments[0].name = QStringLiteral("Gerät 1");
    OutputDefinition calibrated(kDefinedOutput, QStringLiteral("A"));
    calibrated.setCornerPin(kKeystone, kBeamer, std::nullopt);
    // "segment of another id" looks like a default surface, but its segment is called kLeft. If it
    // were left out, reading would give the segment the output's id instead.
    const Case cases[] = {
        {"wall", wall()},
        {"segment of another id", OutputDefinition(kDefinedOutput, QStringLiteral("A"), OutputSurface::single(kLeft))},
        {"named segment", named},
        {"stored calibration", calibrated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.output.hasDefaultSurface());
        const QJsonObject written = test::written(c.output).toObject();
        EXPECT_TRUE(written.contains(QStringLiteral("surface")));
        EXPECT_EQ(decodeOutputDefinition(JsonReader(written)), c.output);
    }
}

TEST(OutputDefinitionTest, MissingOrEmptySurfaceReadsAsTheDefault)
{
    // In the last text the whole surface is dropped, not only its empty list: the videoWall kind
    // and the size of 3840 x 1080 are gone after reading. decodeOutputSurface() on its own keeps
    // an empty list; the replacement happens at the level of the output.
    const char* texts[] = {
        R"({"id": "BBBBBBBB-0000-0000-0000-000000000001", "name": "A"})",
        R"({"id": "BBBBBBBB-0000-0000-0000-000000000001", "name": "A", "surface": null})",
        R"({"id": "BBBBBBBB-0000-0000-0000-000000000001", "name": "A",
            "surface": {"kind": "videoWall", "segments": [], "size": {"width": 3840, "height": 1080}}})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const OutputDefinition output = decodeOutputDefinition(JsonReader(json(text)));
        EXPECT_EQ(output, OutputDefinition(kDefinedOutput, QStringLiteral("A")));
    }
    // Unlike the surface, the name has no default, so its absence is an error.
    EXPECT_EQ(test::decodingFailure(json(R"({"id": "BBBBBBBB-0000-0000-0000-000000000001"})"), decodeOutputDefinition),
        DecodingError::Kind::keyNotFound);
}

TEST(OutputDefinitionTest, SurfaceWithoutSegmentsStillHasAPrimarySegment)
{
    // The output is const, so the segment returned here is made up on request from the output's id
    // and the full region, without being stored in the surface.
    const OutputDefinition output = withoutSegments();
    const OutputSegment expected = segment(kDefinedOutput, OutputSegment::fullRegion);
    EXPECT_EQ(output.primarySegment(), expected);
    EXPECT_EQ(output.segments(), std::vector{expected});
    EXPECT_EQ(output.displaySegments(), std::vector{expected});
    EXPECT_EQ(wall().primarySegment().id, kLeft);
    EXPECT_EQ(wall().segments(), wall().surface.segments);
}

TEST(OutputDefinitionTest, DisplaySegmentsCarryTheRegionsTheirDevicesShow)
{
    OutputDefinition output = wall();
    // 0.5 + 0.6 = 1.1 reaches past the right edge, so this region is unusable. displaySegments()
    // must hand out the full region for it and keep the segment's id, leaving the other segment
    // alone.
    output.surface.segments[1].region = Rect{0.5, 0, 0.6, 1};
    const std::vector<OutputSegment> shown = output.displaySegments();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].region, (Rect{0, 0, 0.5, 1}));
    EXPECT_EQ(shown[1].region, OutputSegment::fullRegion);
    EXPECT_EQ(shown[1].id, kRight);
}

TEST(OutputDefinitionTest, SettingAPinAddressesOneSegment)
{
    struct Case {
        const char* name;
        OutputDefinition output;
        std::optional<QUuid> segment;
        std::optional<size_t> changedIndex; // none: nothing changes
    };
    // No segment id means the first one. An id must match a segment exactly, and an unknown one is
    // not redirected to the first. With an empty surface the output's id stands for the missing
    // primary segment, which the call then stores, so index 0 exists afterwards.
    const Case cases[] = {
        {"named segment", wall(), kRight, 1},
        {"none: the first", wall(), std::nullopt, 0},
        {"unknown id", wall(), kDefinedOutput, std::nullopt},
        {"default surface by the output id", OutputDefinition(kDefinedOutput, QStringLiteral("A")), kDefinedOutput, 0},
        {"no segments, none", withoutSegments(), std::nullopt, 0},
        {"no segments, the output id", withoutSegments(), kDefinedOutput, 0},
        {"no segments, another id", withoutSegments(), kLeft, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputDefinition output = c.output;
        output.setCornerPin(kKeystone, kBeamer, c.segment);
        if (!c.changedIndex) {
            EXPECT_EQ(output, c.output);
            continue;
        }
        const std::vector<OutputSegment>& segments = output.surface.segments;
        // Guards the indexing below. For the rows without segments it also proves that the call
        // added one.
        ASSERT_LT(*c.changedIndex, segments.size());
        EXPECT_EQ(segments[*c.changedIndex].cornerPin(kBeamer), kKeystone);
        for (size_t i = 0; i < segments.size(); ++i) {
            if (i != *c.changedIndex) {
                // Uses at() because the original list may be shorter: a segment that appeared
                // unexpectedly throws here instead of reading past the end. Where the original is
                // empty, index 0 is the changed one and is skipped.
                EXPECT_EQ(segments[i], c.output.surface.segments.at(i));
            }
        }
    }
}

TEST(OutputDefinitionTest, PinWithAProblemOrAnIdentityForNoEntryChangesNoSegment)
{
    // Both pins end without an entry for different reasons: the crossed one is refused, and the
    // identity means "remove the entry", of which the wall has none for this screen.
    for (const CornerPin& pin : {kCrossed, CornerPin::identity}) {
        OutputDefinition output = wall();
        output.setCornerPin(pin, kBeamer, kRight);
        output.setCornerPin(pin, kBeamer, std::nullopt);
        EXPECT_EQ(output, wall());
        // An empty surface still gets its primary segment written back.
        OutputDefinition empty = withoutSegments();
        empty.setCornerPin(pin, kBeamer, std::nullopt);
        EXPECT_EQ(empty.surface.segments, std::vector{segment(kDefinedOutput, OutputSegment::fullRegion)});
    }
}

TEST(OutputDefinitionTest, CopyingACalibrationWorksOnThePrimarySegment)
{
    const ScreenIdentity other{std::nullopt, QStringLiteral("Zweiter")};
    OutputDefinition output = wall();
    // Both segments get a pin for the source screen, so a copy that wrongly ran over all segments
    // would be noticed on the second.
    output.setCornerPin(kKeystone, kBeamer, kLeft);
    output.setCornerPin(kKeystone, kBeamer, kRight);
    output.copyCalibration(kBeamer, other);
    EXPECT_EQ(output.surface.segments[0].cornerPin(other), kKeystone);
    // Asks calibration() and not cornerPin(), since the latter returns the identity for a missing
    // entry and could not prove that nothing was stored.
    EXPECT_EQ(output.surface.segments[1].calibration(other), nullptr);
}

} // namespace
} // namespace vorlane
