#include "Foundation/Json.h"

#include "support/JsonTestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using test::json;
using Kind = DecodingError::Kind;

enum class Colour { red, darkBlue };
inline constexpr RawName<Colour> colourNames[] = {{Colour::red, "red"}, {Colour::darkBlue, "darkBlue"}};
constexpr std::span<const RawName<Colour>> rawNames(Colour) { return colourNames; }

struct Sample {
    double size = 0;
    std::optional<QString> label;
    Colour colour = Colour::red;
    friend bool operator==(const Sample&, const Sample&) = default;
};

void encode(JsonWriter& out, const Sample& sample)
{
    out.set("size", sample.size);
    out.set("label", sample.label);
    out.set("colour", sample.colour);
}

Sample decodeSample(const JsonReader& in)
{
    return Sample{in.number("size"), in.optionalString("label"), in.enumerationOr("colour", Colour::red)};
}

Kind failureKind(const char* text, const std::function<void(const JsonReader&)>& read)
{
    try {
        read(JsonReader(json(text)));
    } catch (const DecodingError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error for " << text;
    return Kind::dataCorrupted;
}

TEST(JsonReaderTest, RequiredKeyMissingOrNullFails)
{
    EXPECT_EQ(failureKind(R"({"other": 1})", [](const JsonReader& in) { in.number("size"); }), Kind::keyNotFound);
    EXPECT_EQ(failureKind(R"({"size": null})", [](const JsonReader& in) { in.number("size"); }), Kind::valueNotFound);
}

TEST(JsonReaderTest, WrongJsonTypesFailInsteadOfReadingDefaults)
{
    struct Case {
        const char* text;
        std::function<void(const JsonReader&)> read;
    };
    const Case cases[] = {
        {R"({"v": "3"})", [](const JsonReader& in) { in.number("v"); }},
        {R"({"v": true})", [](const JsonReader& in) { in.number("v"); }},
        {R"({"v": 1})", [](const JsonReader& in) { in.boolean("v"); }},
        {R"({"v": 1})", [](const JsonReader& in) { in.string("v"); }},
        {R"({"v": {}})", [](const JsonReader& in) { in.string("v"); }},
        {R"({"v": [1]})", [](const JsonReader& in) { in.object("v", decodeSample); }},
        {R"({"v": {"a": 1}})", [](const JsonReader& in) { in.array("v", &JsonReader::toDouble); }},
        {R"({"v": "x"})", [](const JsonReader& in) { in.numberOr("v", 2.0); }},
        {R"({"v": 5})", [](const JsonReader& in) { in.optionalString("v"); }},
        {R"([1, 2])", [](const JsonReader& in) { in.number("v"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failureKind(c.text, c.read), Kind::typeMismatch);
    }
}

TEST(JsonReaderTest, DefaultedAndOptionalKeysTreatAbsentAndNullAlike)
{
    const JsonReader in(json(R"({"a": null, "c": 7})"));
    EXPECT_EQ(in.numberOr("a", 2.5), 2.5);
    EXPECT_EQ(in.numberOr("b", 2.5), 2.5);
    EXPECT_EQ(in.numberOr("c", 2.5), 7.0);
    EXPECT_EQ(in.optionalNumber("a"), std::nullopt);
    EXPECT_EQ(in.optionalNumber("b"), std::nullopt);
    EXPECT_EQ(in.optionalNumber("c"), 7.0);
    EXPECT_FALSE(in.contains("a"));
    EXPECT_TRUE(in.contains("c"));
}

TEST(JsonReaderTest, EnumerationsMatchExactlyAndCaseSensitively)
{
    EXPECT_EQ(JsonReader(json(R"({"v": "darkBlue"})")).enumeration<Colour>("v"), Colour::darkBlue);
    for (const char* text : {R"({"v": "DarkBlue"})", R"({"v": "darkblue"})", R"({"v": " red"})", R"({"v": ""})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failureKind(text, [](const JsonReader& in) { in.enumeration<Colour>("v"); }), Kind::dataCorrupted);
    }
}

TEST(JsonReaderTest, UnknownKeysAreIgnored)
{
    const Sample sample = decodeSample(JsonReader(json(R"({"size": 4, "extra": [1, {"x": null}], "colour": "red"})")));
    EXPECT_EQ(sample, (Sample{4.0, std::nullopt, Colour::red}));
}

TEST(JsonReaderTest, IntegersAcceptOnlyIntegralNumbersInRange)
{
    EXPECT_EQ(JsonReader(json(R"({"v": 42})")).integer("v"), 42);
    EXPECT_EQ(JsonReader(json(R"({"v": 3.0})")).integer("v"), 3);
    EXPECT_EQ(JsonReader(json(R"({"v": -9223372036854775807})")).integer("v"), -9223372036854775807LL);
    EXPECT_EQ(JsonReader(json(R"({"v": 0})")).integer("v"), 0);
    EXPECT_EQ(JsonReader(json(R"({"v": 1})")).integer("v"), 1);
    for (const char* text : {R"({"v": 2.5})", R"({"v": 1e30})", R"({"v": -1e300})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failureKind(text, [](const JsonReader& in) { in.integer("v"); }), Kind::dataCorrupted);
    }
}

TEST(JsonReaderTest, UuidsAcceptOnlyThe36CharacterForm)
{
    const QUuid expected = QUuid::fromString(QStringLiteral("6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d"));
    EXPECT_EQ(JsonReader(json(R"({"v": "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"})")).uuid("v"), expected);
    EXPECT_EQ(JsonReader(json(R"({"v": "6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d"})")).uuid("v"), expected);
    for (const char* text : {R"({"v": "{6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D}"})",
             R"({"v": "6F2D1C5E0B7A4C8E9A1D3E5F7A9B1C2D"})", R"({"v": " 6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"})",
             R"({"v": "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2G"})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failureKind(text, [](const JsonReader& in) { in.uuid("v"); }), Kind::dataCorrupted);
    }
}

TEST(JsonReaderTest, CaseKeyCountsOnlyCaseNames)
{
    EXPECT_EQ(JsonReader(json(R"({"fade": {}, "note": 1})")).caseKey({"fade", "stop"}), QStringLiteral("fade"));
    for (const char* text : {R"({"fade": {}, "stop": {}})", R"({})", R"({"note": 1})"}) {
        SCOPED_TRACE(text);
        try {
            JsonReader(json(text)).caseKey({"fade", "stop"});
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), QStringLiteral("Invalid number of keys found, expected one."));
        }
    }
}

TEST(JsonReaderTest, ErrorsNameTheirCodingPath)
{
    try {
        JsonReader(json(R"({"items": [{"size": 1}, {"size": "x"}]})")).array("items", decodeSample);
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.codingPath(), QStringLiteral("items[1].size"));
        EXPECT_FALSE(error.description().isEmpty());
    }
}

TEST(JsonReaderTest, TextThatIsNotJsonIsDataCorrupted)
{
    for (const char* text : {"", "{", "not json", "{\"a\": 1,}"}) {
        SCOPED_TRACE(text);
        try {
            JsonReader::parse(QByteArray(text));
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::dataCorrupted);
        }
    }
}

TEST(JsonWriterTest, OptionalsAreLeftOutNeverNull)
{
    const QJsonObject written = toJsonValue(Sample{2.0, std::nullopt, Colour::darkBlue}).toObject();
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("colour"), QStringLiteral("size")}));
    EXPECT_EQ(written.value(QStringLiteral("colour")).toString(), QStringLiteral("darkBlue"));
}

TEST(JsonWriterTest, NonFiniteNumbersAreAnError)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        JsonWriter out;
        EXPECT_THROW(out.set("size", bad), EncodingError);
        EXPECT_THROW(toJsonValue(Sample{bad, std::nullopt, Colour::red}), EncodingError);
    }
    try {
        JsonWriter out;
        out.set("items", std::vector<Sample>{Sample{std::nan(""), std::nullopt, Colour::red}});
        ADD_FAILURE();
    } catch (const EncodingError& error) {
        EXPECT_TRUE(error.codingPath().startsWith(QStringLiteral("items")));
    }
}

TEST(JsonWriterTest, UnlabelledPayloadGoesUnderUnderscoreZero)
{
    JsonWriter out;
    out.setUnlabelledCase("cue", QUuid::fromString(QStringLiteral("6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d")));
    EXPECT_EQ(jsonBytesCompact(out.value()), QByteArray(R"({"cue":{"_0":"6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"}})"));
}

TEST(JsonWriterTest, RoundTripKeepsTheValue)
{
    const Sample sample{12.25, QStringLiteral("Grüße „x“"), Colour::darkBlue};
    const QByteArray bytes = jsonBytesPretty(toJsonValue(sample));
    EXPECT_EQ(decodeSample(JsonReader(JsonReader::parse(bytes))), sample);
}

} // namespace
} // namespace vorlane
