/*
 * Checks which text a QR code style would encode and how the style passes through JSON. Building a
 * style and decoding one use different defaults for the background, so the tests compare both ways
 * and also write and read styles back. Invalid correction values must fail to decode and not fall
 * back to a default.
 */
#include "Model/QRCodeStyle.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

TEST(QRCodeStyleTest, PayloadAndContent)
{
    struct Case {
        const char16_t* text;
        const char16_t* payload;
        bool hasContent;
    };
    const Case cases[] = {
        {u"", u"", false},
        {u"  \n\t ", u"", false},
        {u"http://", u"http://", false},
        {u"  HTTPS://\n", u"HTTPS://", false},
        {u"hTtPs://", u"hTtPs://", false},
        {u"https://a", u"https://a", true},
        {u"https:// x", u"https:// x", true},
        {u"  abc\n", u"abc", true},
        {u"ftp://", u"ftp://", true},
    };
    for (const Case& c : cases) {
        const QRCodeStyle style{QString::fromUtf16(c.text)};
        SCOPED_TRACE(style.text.toStdString());
        EXPECT_EQ(style.payload(), QString::fromUtf16(c.payload));
        EXPECT_EQ(style.hasContent(), c.hasContent);
    }
}

TEST(QRCodeStyleTest, BackgroundIsWhiteWhenBuiltButAbsentWhenRead)
{
    const QRCodeStyle built{u"https://vorlane.example"_qs};
    EXPECT_EQ(built.correction, QRCodeStyle::Correction::medium);
    EXPECT_EQ(built.foreground, RGBAColor::black);
    EXPECT_EQ(built.background, RGBAColor::white);

    // An empty object decodes without error, as each key has a default. A missing background has
    // to mean transparent, because that is how a transparent style is written; reading it as white
    // would lose the transparency.
    const QRCodeStyle read = decodeQRCodeStyle(JsonReader(json("{}")));
    EXPECT_EQ(read.text, QString());
    EXPECT_EQ(read.correction, QRCodeStyle::Correction::medium);
    EXPECT_EQ(read.foreground, RGBAColor::black);
    EXPECT_FALSE(read.background);
    // Both have an empty text, so the background is what tells them apart.
    EXPECT_NE(read, QRCodeStyle{QString()});

    // A transparent style is written without the key and reads back unchanged.
    QRCodeStyle transparent = built;
    transparent.background.reset();
    const QJsonObject written = test::written(transparent).toObject();
    EXPECT_FALSE(written.contains(u"background"_qs));
    EXPECT_EQ(decodeQRCodeStyle(JsonReader(written)), transparent);
}

// The stored form is one capital letter. Matching is exact, so neither a small letter nor the name
// of the level is accepted.
TEST(QRCodeStyleTest, CorrectionLevelsAreTheirLetters)
{
    using Correction = QRCodeStyle::Correction;
    EXPECT_EQ(allCases<Correction>(), (std::vector{Correction::low, Correction::medium, Correction::quartile, Correction::high}));
    const QRCodeStyle style{u"x"_qs, Correction::quartile, RGBAColor{0.2, 0.3, 0.4, 0.5}, RGBAColor::black};
    EXPECT_EQ(test::written(style).toObject().value(u"correction"_qs), QJsonValue(u"Q"_qs));
    EXPECT_EQ(decodeQRCodeStyle(JsonReader(test::written(style))), style);
    EXPECT_EQ(decodingFailure(json(R"({"correction": "q"})"), decodeQRCodeStyle), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"correction": "medium"})"), decodeQRCodeStyle),
        DecodingError::Kind::dataCorrupted);
}

} // namespace
} // namespace vorlane
