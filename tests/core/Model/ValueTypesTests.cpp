/*
 * Checks small value types of the model: a point moved within the unit square, a colour, and a
 * text style, with the JSON forms of the last two. Decoding is strict about required keys and
 * about the spelling of stored names, and a failure is told apart by its kind. The text style is
 * written and read back, so writer and reader have to change together.
 */
#include "Model/RGBAColor.h"
#include "Model/RelativePoint.h"
#include "Model/TextStyle.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

TEST(RelativePointTest, OffsetHoldsBothCoordinatesToTheUnitSquare)
{
    EXPECT_EQ((RelativePoint{0.95, 0.5}.offset(0.1, -0.7)), (RelativePoint{1.0, 0.0}));
    // The expected value is written as sums because 0.2 + 0.1 in doubles is not equal to the
    // literal 0.3, which would fail an exact comparison.
    EXPECT_EQ((RelativePoint{0.2, 0.3}.offset(0.1, 0.1)), (RelativePoint{0.2 + 0.1, 0.3 + 0.1}));
    // A point already outside is pulled onto the border by any offset.
    EXPECT_EQ((RelativePoint{1.5, -0.5}.offset(0.0, 0.0)), (RelativePoint{1.0, 0.0}));
}

TEST(RGBAColorTest, AlphaIsRequiredInAFileAndValuesAreKept)
{
    EXPECT_EQ(decodingFailure(json(R"({"red": 1, "green": 0, "blue": 0})"), decodeRGBAColor),
        DecodingError::Kind::keyNotFound);
    // Components outside 0 to 1 come through decoding unchanged; reading does not clamp them.
    const RGBAColor bright = decodeRGBAColor(JsonReader(json(R"({"red": 1.5, "green": -1, "blue": 0, "alpha": 2})")));
    EXPECT_EQ(bright, (RGBAColor{1.5, -1.0, 0.0, 2.0}));
    EXPECT_EQ(RGBAColor{}.alpha, 1.0);
    EXPECT_EQ(RGBAColor::white, (RGBAColor{1, 1, 1, 1}));
    EXPECT_EQ(RGBAColor::black, (RGBAColor{0, 0, 0, 1}));
}

TEST(TextStyleTest, OptionalFieldsAreLeftOutAndReadAsNone)
{
    const TextStyle style{QStringLiteral("Hallo\nWelt")};
    const QJsonObject written = test::written(style).toObject();
    EXPECT_FALSE(written.contains(QStringLiteral("fontName")));
    EXPECT_FALSE(written.contains(QStringLiteral("background")));
    // text, size, isBold, color, alignment and hasShadow remain once the two optional fields are
    // left out.
    EXPECT_EQ(written.size(), 6);
    EXPECT_EQ(decodeTextStyle(JsonReader(written)), style);
}

TEST(TextStyleTest, RoundTripWithEveryField)
{
    TextStyle style{QStringLiteral("Preis"), QStringLiteral("DejaVu Sans"), 40.0, false, RGBAColor{0.1, 0.2, 0.3, 0.4},
        TextStyle::Alignment::trailing, false, RGBAColor::black};
    EXPECT_EQ(decodeTextStyle(JsonReader(test::written(style))), style);
}

TEST(TextStyleTest, MissingSizeOrUnknownAlignmentFails)
{
    // size is the one key missing here. The next text has it and fails on "Center" instead, since
    // the stored name is "center" in lower case.
    EXPECT_EQ(decodingFailure(json(R"({"text": "a", "isBold": true, "color": {"red":1,"green":1,"blue":1,"alpha":1},
        "alignment": "center", "hasShadow": true})"),
                  decodeTextStyle),
        DecodingError::Kind::keyNotFound);
    EXPECT_EQ(decodingFailure(json(R"({"text": "a", "size": 3, "isBold": true, "color": {"red":1,"green":1,"blue":1,"alpha":1},
        "alignment": "Center", "hasShadow": true})"),
                  decodeTextStyle),
        DecodingError::Kind::dataCorrupted);
}

TEST(TextStyleTest, AlignmentsInPickerOrderAreStoredByTheirNames)
{
    using Alignment = TextStyle::Alignment;
    const std::pair<Alignment, const char*> cases[] = {
        {Alignment::leading, "leading"},
        {Alignment::center, "center"},
        {Alignment::trailing, "trailing"},
    };
    // Collects the table's values in order, so the rows must stay in the order that allCases
    // gives.
    std::vector<Alignment> order;
    for (const auto& [alignment, raw] : cases) {
        SCOPED_TRACE(raw);
        order.push_back(alignment);
        TextStyle style{QStringLiteral("a")};
        style.alignment = alignment;
        const QJsonObject written = test::written(style).toObject();
        EXPECT_EQ(written.value(QStringLiteral("alignment")), QJsonValue(QLatin1StringView(raw)));
        EXPECT_EQ(decodeTextStyle(JsonReader(written)).alignment, alignment);
    }
    EXPECT_EQ(allCases<Alignment>(), order);
}

} // namespace
} // namespace vorlane
