/*
 * Covers when a bezel gap takes effect and how it is stored. The gap ratio is gap divided by panel
 * width and counts only if both are positive; otherwise it is 0, which also avoids dividing by a
 * zero width.
 */
#include "Model/BezelCompensation.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(BezelCompensationTest, ActiveOnlyWithPositiveGapAndPanel)
{
    struct Case {
        BezelCompensation bezel;
        bool isActive;
        double gapRatio;
    };
    const Case cases[] = {
        {{0.0, 1210.0}, false, 0.0},
        {{20.0, 0.0}, false, 0.0},
        {{-5.0, 1210.0}, false, 0.0},
        {{20.0, -1210.0}, false, 0.0},
        {{20.0, 1210.0}, true, 20.0 / 1210.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bezel.gapMillimeters << " / " << c.bezel.panelWidthMillimeters);
        EXPECT_EQ(c.bezel.isActive(), c.isActive);
        EXPECT_EQ(c.bezel.gapRatio(), c.gapRatio);
    }
    EXPECT_NEAR((BezelCompensation{20.0, 1210.0}).gapRatio(), 0.0165289, 1e-7);
}

TEST(BezelCompensationTest, CodingKeepsValuesAndNeedsBothKeys)
{
    // The negative gap is inactive yet must come back unchanged: reading and writing do not clean
    // up values. A missing key is an error, not a default.
    const BezelCompensation bezel{-20.0, 1210.0};
    EXPECT_EQ(decodeBezelCompensation(JsonReader(test::written(bezel))), bezel);
    EXPECT_EQ(test::decodingFailure(test::json(R"({"gapMillimeters": 2})"), decodeBezelCompensation),
        DecodingError::Kind::keyNotFound);
}

} // namespace
} // namespace vorlane
