/*
 * Fixes how overlay layers are created, titled and stored as JSON. A layer combines an id, a
 * place, a width and an animation with one content variant, and that variant decides both the
 * title and the single key under which the content is written. Factories choose a place and width
 * per kind, whereas reading a file that lacks these values uses one common default for them. The
 * decoding tests therefore compare against explicit values rather than factory results.
 */
#include "Model/Layer.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

using test::json;

// Fixed ids make decoded layers comparable as whole values; the factories draw a new id on each
// call.
const QUuid kLayer = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
const QUuid kLayerMedium = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

TEST(LayerTest, FactoriesPlaceEachKind)
{
    struct Case {
        std::string name;
        Layer layer;
        Layer::Content content;
        RelativePoint position;
        double width;
    };
    const ClockStyle clock(ClockStyle::Mode::time);
    const Case cases[] = {
        {"text", Layer::text(u"Hallo"_qs), Layer::Text{TextStyle{u"Hallo"_qs}}, {0.5, 0.5}, 0.6},
        {"image", Layer::image(kLayerMedium), Layer::Image{kLayerMedium}, {0.5, 0.5}, 0.3},
        {"logo", Layer::logo(), Layer::Logo{}, {0.5, 0.18}, 0.35},
        {"qrCode", Layer::qrCode(u"https://"_qs), Layer::QRCode{QRCodeStyle{u"https://"_qs}}, {0.88, 0.8}, 0.16},
        {"clock", Layer::clock(clock), Layer::Clock{clock}, {0.5, 0.85}, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layer.content, c.content);
        EXPECT_EQ(c.layer.position, c.position);
        EXPECT_EQ(c.layer.width, c.width);
        EXPECT_EQ(c.layer.animation, LayerAnimation{});
        // A null id would make layers indistinguishable, and the two logos compared below show
        // that the id is fresh each time.
        EXPECT_FALSE(c.layer.id.isNull());
    }
    EXPECT_NE(Layer::logo().id, Layer::logo().id);

    const Layer qrLayer = Layer::qrCode(u"x"_qs);
    // The pointer refers into qrLayer, which is why the layer is a named variable. It is null for
    // another kind of content, so the assertion has to precede the style checks.
    const auto* code = std::get_if<Layer::QRCode>(&qrLayer.content);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->style.background, RGBAColor::white);
    EXPECT_EQ(code->style.foreground, RGBAColor::black);
    EXPECT_EQ(code->style.correction, QRCodeStyle::Correction::medium);
}

TEST(LayerTest, Titles)
{
    struct Case {
        std::string name;
        Layer layer;
        QString title;
    };
    const Case cases[] = {
        {"text", Layer::text(u"Willkommen"_qs), u"Willkommen"_qs},
        {"empty text", Layer::text(QString()), u"Leerer Text"_qs},
        {"blank text is its own title", Layer::text(u"  "_qs), u"  "_qs},
        {"image", Layer::image(kLayerMedium), u"Bild"_qs},
        {"qr code", Layer::qrCode(u" https://vorlane.example\n"_qs), u"https://vorlane.example"_qs},
        {"new qr code", Layer::qrCode(u"https://"_qs), u"Leerer QR-Code"_qs},
        {"clock", Layer::clock(ClockStyle(ClockStyle::Mode::nextCue)), u"Nächster Programmpunkt"_qs},
        {"logo", Layer::logo(), u"Vorlane-Logo"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layer.title(), c.title);
    }
}

TEST(LayerTest, ALayerWithOnlyIdAndContentTakesTheDefaults)
{
    const Layer layer = decodeLayer(JsonReader(json(R"({"id": "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
                                                        "content": {"logo": {}}})")));
    // The logo factory would place it at (0.5, 0.18) with width 0.35; a file without these keys
    // gets the centre and 0.6 instead.
    EXPECT_EQ(layer, (Layer{kLayer, Layer::Logo{}, {0.5, 0.5}, 0.6, LayerAnimation{}}));

    const QJsonObject written = test::written(layer).toObject();
    // QJsonObject returns its keys sorted, so the list is alphabetical whatever the order of
    // writing. It also shows that defaults are written out in full.
    EXPECT_EQ(written.keys(), (QStringList{u"animation"_qs, u"content"_qs, u"id"_qs, u"position"_qs, u"width"_qs}));
    // Ids are stored in capitals without braces, while QUuid::toString gives lower case with
    // braces by default, so the writer has to convert.
    EXPECT_EQ(written.value(u"id"_qs), QJsonValue(u"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_qs));
    EXPECT_EQ(jsonBytesCompact(written.value(u"content"_qs)), QByteArray(R"({"logo":{}})"));

    // Each text lacks one of the two keys that have no default.
    for (const char* text : {R"({"content": {"logo": {}}})", R"({"id": "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(test::decodingFailure(json(text), decodeLayer), DecodingError::Kind::keyNotFound);
    }
}

TEST(LayerTest, EveryContentRoundTripsAndSizesAreKept)
{
    // Gives the clock's nested text style a size of its own, so that losing it on the way through
    // JSON would show up as a difference.
    TextStyle appearance{u"Beginn in "_qs};
    appearance.size = 64;
    const Layer::Content contents[] = {
        Layer::Text{TextStyle{u"Zeile 1\nZeile 2"_qs}},
        Layer::Image{kLayerMedium},
        Layer::Logo{},
        Layer::QRCode{QRCodeStyle{u"https://a"_qs, QRCodeStyle::Correction::high, RGBAColor::white, std::nullopt}},
        Layer::Clock{ClockStyle(ClockStyle::Mode::countdownToTime, 600, false, ClockStyle::Finish::hide, u"Los"_qs,
            u"Nichts"_qs, appearance)},
    };
    LayerAnimation animation;
    animation.entrance = LayerAnimation::Entrance::zoom;
    animation.visibleFor = 5.0;
    for (const Layer::Content& content : contents) {
        SCOPED_TRACE(content.index());
        // Nothing clamps the place or the width.
        const Layer layer{kLayer, content, {1.5, -0.25}, -0.1, animation};
        // Place (1.5, −0.25) and width −0.1 lie outside the usual range and must come back
        // unchanged.
        EXPECT_EQ(decodeLayer(JsonReader(test::written(layer))), layer);
    }
    // A case with a payload wraps it under "_0", while a case without one, such as the logo above,
    // is an empty object.
    EXPECT_EQ(jsonBytesCompact(test::written(Layer::Content{Layer::Image{kLayerMedium}})),
        QByteArray(R"({"image":{"_0":"11111111-2222-3333-4444-555555555555"}})"));
}

TEST(LayerTest, ContentMustNameExactlyOneCase)
{
    // Returns the message instead of throwing, so the checks can compare its text. A successful
    // read yields "read", which matches no expected message and therefore fails the comparison.
    const auto failure = [](const char* text) -> QString {
        try {
            decodeLayerContent(JsonReader(json(text)));
        } catch (const DecodingError& error) {
            return error.debugDescription();
        }
        return QStringLiteral("read");
    };
    const QString expectedOne = u"Invalid number of keys found, expected one."_qs;
    // Two known keys, none, and a single unknown one all end in the same message, because only
    // keys that name a case enter the count.
    EXPECT_EQ(failure(R"({"text": {"_0": {}}, "logo": {}})"), expectedOne);
    EXPECT_EQ(failure(R"({})"), expectedOne);
    EXPECT_EQ(failure(R"({"video": {}})"), expectedOne);
    // Keys that name no case are not counted.
    EXPECT_EQ(decodeLayerContent(JsonReader(json(R"({"logo": {}, "video": {"_0": 1}})"))), Layer::Content{Layer::Logo{}});

    // QUuid::fromString would accept the braces, so the decoder needs a stricter check of its own.
    EXPECT_EQ(test::decodingFailure(json(R"({"image": {"_0": "{11111111-2222-3333-4444-555555555555}"}})"),
                  decodeLayerContent),
        DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(test::decodingFailure(json(R"({"logo": true})"), decodeLayerContent), DecodingError::Kind::typeMismatch);
    // A QR code and a clock read from an empty payload take their file defaults.
    const auto code = decodeLayerContent(JsonReader(json(R"({"qrCode": {"_0": {}}})")));
    // The defaults for reading differ from those of Layer::qrCode: one colour is black and the
    // optional one stays empty, where the factory sets both black and white.
    EXPECT_EQ(code, Layer::Content(Layer::QRCode{QRCodeStyle{QString(), QRCodeStyle::Correction::medium,
                        RGBAColor::black, std::nullopt}}));
    EXPECT_EQ(decodeLayerContent(JsonReader(json(R"({"clock": {"_0": {}}})"))), Layer::Content(Layer::Clock{}));
}

} // namespace
} // namespace vorlane
