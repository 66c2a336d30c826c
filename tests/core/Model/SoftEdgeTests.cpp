/*
 * Checks the arithmetic of soft edges, from the overlap widths to the brightness at a point.
 * EdgeOverlap limits widths, SoftEdge turns a position within a band into a light share and then
 * into a factor, and SoftEdgeMask applies that factor over the bands of a segment. Decoding keeps
 * numbers as they are, and limits apply later, when a value is set or used for computing.
 */
#include "Model/SoftEdge.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

// Widths are held to 0 to 0.5. Non-finite values must be caught before limiting: positive infinity
// gives 0, whereas a plain upper limit would turn it into 0.5.
TEST(EdgeOverlapTest, ClampedHoldsToHalfAndDropsNonFinite)
{
    struct Case {
        double value;
        double clamped;
    };
    const Case cases[] = {
        {-0.1, 0.0},
        {0.0, 0.0},
        {0.3, 0.3},
        {0.5, 0.5},
        {0.7, 0.5},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EdgeOverlap::clamped(c.value), c.clamped);
    }
}

TEST(EdgeOverlapTest, SubscriptWritesClampedToItsOwnEdgeOnly)
{
    for (const SegmentEdge edge : segmentEdges) {
        SCOPED_TRACE(title(edge).toStdString());
        EdgeOverlap overlap;
        overlap.set(edge, 0.7);
        EXPECT_EQ(overlap[edge], 0.5);
        int others = 0;
        for (const SegmentEdge other : segmentEdges) {
            // Adds 1 for each other edge that is still 0. With four edges the sum must be 3, so a
            // write that reaches a wrong edge is noticed.
            others += other != edge && overlap[other] == 0.0 ? 1 : 0;
        }
        EXPECT_EQ(others, 3);
        EXPECT_FALSE(overlap.isZero());
    }
    EXPECT_TRUE(EdgeOverlap::zero.isZero());
}

TEST(SegmentEdgeTest, OppositesAndTitles)
{
    EXPECT_EQ(opposite(SegmentEdge::left), SegmentEdge::right);
    EXPECT_EQ(opposite(SegmentEdge::top), SegmentEdge::bottom);
    // Applying opposite twice must lead back to the start, since a seam is looked up from either
    // side.
    for (const SegmentEdge edge : segmentEdges) {
        EXPECT_NE(opposite(edge), edge);
        EXPECT_EQ(opposite(opposite(edge)), edge);
    }
    EXPECT_EQ(title(SegmentEdge::left), QStringLiteral("Links"));
    EXPECT_EQ(title(SegmentEdge::top), QStringLiteral("Oben"));
    EXPECT_EQ(title(SegmentEdge::right), QStringLiteral("Rechts"));
    EXPECT_EQ(title(SegmentEdge::bottom), QStringLiteral("Unten"));
}

// Out-of-range numbers such as 0.7 and -1 survive reading and writing, so loading a project does
// not alter it. In return no key is optional: zero is written with all four keys, and a missing
// one is an error.
TEST(EdgeValuesCodingTest, ReadingKeepsValuesAndNeedsEveryKey)
{
    const EdgeOverlap overlap = decodeEdgeOverlap(JsonReader(json(R"({"left": 0.7, "top": 0, "right": -1, "bottom": 0.1})")));
    EXPECT_EQ(overlap, (EdgeOverlap{0.7, 0.0, -1.0, 0.1}));
    EXPECT_EQ(decodeEdgeOverlap(JsonReader(test::written(overlap))), overlap);
    EXPECT_EQ(test::written(EdgeOverlap::zero).toObject().size(), 4);

    const SoftEdge softEdge = decodeSoftEdge(JsonReader(json(R"({"curve": 9, "gamma": 0.5})")));
    EXPECT_EQ(softEdge, (SoftEdge{9.0, 0.5}));
    EXPECT_EQ(decodeSoftEdge(JsonReader(test::written(softEdge))), softEdge);

    EXPECT_EQ(decodingFailure(json(R"({"left": 0, "top": 0, "right": 0})"), decodeEdgeOverlap),
        DecodingError::Kind::keyNotFound);
    EXPECT_EQ(decodingFailure(json(R"({"curve": 2})"), decodeSoftEdge), DecodingError::Kind::keyNotFound);
}

// Up to the middle the share is 0.5 × (2t)^curve, and the upper half mirrors it. For curve 2 and t
// = 0.25 this gives 0.5 × 0.5² = 0.125, and at 0.75 it gives 1 - 0.125 = 0.875. Positions outside
// 0 to 1 take the nearer end, but infinity and NaN give 0.
TEST(SoftEdgeTest, LightShareOfBothProjectorsAddsUpToFullLight)
{
    const SoftEdge curve2{2.0, 2.2};
    struct Case {
        double t;
        double share;
    };
    const Case cases[] = {
        {0.0, 0.0}, {0.25, 0.125}, {0.5, 0.5}, {0.75, 0.875}, {1.0, 1.0}, {1.5, 1.0}, {-1.0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, {std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(curve2.lightShare(c.t), c.share);
    }
    // Curves outside 1…4 are limited; a non-finite curve is linear.
    const SoftEdge curves[] = {{1.0, 2.2}, {3.3, 2.2}, {0.2, 2.2}, {9.0, 2.2}, {std::nan(""), 2.2}};
    for (const SoftEdge& softEdge : curves) {
        SCOPED_TRACE(softEdge.curve);
        // One projector at t faces the other at 1 - t. Their shares must add up to 1, or the seam
        // would show as a darker or brighter band.
        for (const double t : {0.0, 0.1, 0.3, 0.5, 0.8}) {
            EXPECT_NEAR(softEdge.lightShare(t) + softEdge.lightShare(1 - t), 1.0, 1e-12);
        }
    }
    EXPECT_DOUBLE_EQ((SoftEdge{0.2, 2.2}.lightShare(0.25)), 0.25);
    EXPECT_DOUBLE_EQ((SoftEdge{std::nan(""), 2.2}.lightShare(0.25)), 0.25);
    // A curve of 9 is treated as 4: 0.5 × 0.5⁴ = 0.03125.
    EXPECT_DOUBLE_EQ((SoftEdge{9.0, 2.2}.lightShare(0.25)), 0.5 * std::pow(0.5, 4.0));
}

// The factor is the light share raised to 1 / gamma, because the display raises the signal to
// gamma again. Example: 0.125^(1 / 2.2) = 0.388602. The ends 0 and 1 are unaffected by any gamma.
TEST(SoftEdgeTest, FactorCompensatesTheDisplayGamma)
{
    EXPECT_NEAR((SoftEdge{2.0, 2.2}.factor(0.25)), 0.388602, 1e-6);
    EXPECT_EQ((SoftEdge{2.0, 2.2}.factor(0.0)), 0.0);
    EXPECT_EQ((SoftEdge{2.0, 2.2}.factor(1.0)), 1.0);
    // A gamma of 1 or below, or not a number, leaves the light share as it is;
    // above 3 it is limited to 3.
    for (const double gamma : {1.0, 0.5, std::nan("")}) {
        SCOPED_TRACE(gamma);
        EXPECT_DOUBLE_EQ((SoftEdge{2.0, gamma}.factor(0.25)), 0.125);
    }
    // 7 is limited to 3, so the result is the cube root of 0.125, which is 0.5.
    EXPECT_DOUBLE_EQ((SoftEdge{2.0, 7.0}.factor(0.25)), std::pow(0.125, 1.0 / 3.0));
}

// Locations are relative to the band, not to the segment, so the overlap of 0.15 does not appear
// in them. Stop i lies at i / (count - 1) and holds the factor there; the middle one of five is
// 0.5^(1 / 2.2) = 0.729740.
TEST(SoftEdgeMaskTest, RampStopsSpreadEvenlyOverTheBand)
{
    const SoftEdgeMask mask{EdgeOverlap{0.15, 0, 0, 0}, SoftEdge{2.0, 2.2}};
    const std::vector<RampStop> five = mask.rampStops(5);
    const RampStop expected[] = {{0, 0}, {0.25, 0.388602}, {0.5, 0.729740}, {0.75, 0.941109}, {1, 1}};
    ASSERT_EQ(five.size(), std::size(expected));
    for (size_t i = 0; i < five.size(); ++i) {
        EXPECT_DOUBLE_EQ(five[i].location, expected[i].location);
        EXPECT_NEAR(five[i].value, expected[i].value, 1e-6);
    }
    // Counts below 2 still give both end stops. A count of 1 would otherwise divide by zero.
    for (const int count : {-1, 0, 1, 2}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(mask.rampStops(count), (std::vector<RampStop>{{0, 0}, {1, 1}}));
    }
    const std::vector<RampStop> three = mask.rampStops(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].location, 0.5);
}

TEST(SoftEdgeMaskTest, ValueMultipliesTheBandsThatHoldThePoint)
{
    const SoftEdge softEdge{2.0, 2.2};
    const SoftEdgeMask mask{EdgeOverlap{0.2, 0.1, 0, 0.25}, softEdge};
    EXPECT_TRUE(mask.isActive());
    struct Case {
        double x;
        double y;
        double value;
    };
    const Case cases[] = {
        {0.5, 0.5, 1.0}, // outside every band
        {0.0, 0.5, 0.0}, // outer border of the left band
        {0.05, 0.5, softEdge.factor(0.25)},
        {0.05, 0.05, softEdge.factor(0.25) * softEdge.factor(0.5)}, // corner: left and top
        {0.5, 0.95, softEdge.factor(0.2)}, // bottom band, measured from the bottom
        {0.99, 0.5, 1.0}, // no right band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_NEAR(mask.value(c.x, c.y), c.value, 1e-12);
    }
    EXPECT_FALSE((SoftEdgeMask{EdgeOverlap::zero, softEdge}.isActive()));
    // The corner is where all-zero widths matter most: the distance is 0 too, so an empty band has
    // to be skipped, not divided by.
    EXPECT_EQ((SoftEdgeMask{EdgeOverlap::zero, softEdge}.value(0, 0)), 1.0);
}

} // namespace
} // namespace vorlane
