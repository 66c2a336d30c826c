#include "Model/SoftEdge.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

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
    for (const SegmentEdge edge : segmentEdges) {
        EXPECT_NE(opposite(edge), edge);
        EXPECT_EQ(opposite(opposite(edge)), edge);
    }
    EXPECT_EQ(title(SegmentEdge::left), QStringLiteral("Links"));
    EXPECT_EQ(title(SegmentEdge::top), QStringLiteral("Oben"));
    EXPECT_EQ(title(SegmentEdge::right), QStringLiteral("Rechts"));
    EXPECT_EQ(title(SegmentEdge::bottom), QStringLiteral("Unten"));
}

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

} // namespace
} // namespace vorlane
