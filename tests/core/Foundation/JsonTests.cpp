/*
 * Checks reading and writing of JSON through JsonReader and JsonWriter. The reading half pins
 * which kind of DecodingError a bad text or value gives, the coding path it names, and that
 * numbers and texts come back exactly. The writing half compares bytes with those of
 * QJsonDocument, for a writer that builds a value in memory as well as for one that streams into a
 * buffer. Small record types with encode functions stand in for real ones and pass through both
 * halves.
 */
#include "Foundation/Json.h"

#include "support/JsonTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;
using ErrorKind = DecodingError::Kind;

// The table ties each enumerator to its text in JSON. Generic code gets at it through rawNames,
// whose argument serves only to pick the overload by its type; its value is ignored.
enum class Colour { red, darkBlue };
inline constexpr RawName<Colour> colourNames[] = {{Colour::red, "red"}, {Colour::darkBlue, "darkBlue"}};
constexpr std::span<const RawName<Colour>> rawNames(Colour) { return colourNames; }

// One member of each sort the codec treats differently: a required number, an optional text and an
// enumeration with a default. The defaulted comparison lets a round trip be checked as a whole.
struct Sample {
    double size = 0;
    std::optional<QString> label;
    Colour colour = Colour::red;
    friend bool operator==(const Sample&, const Sample&) = default;
};

// The writer finds this function by argument-dependent lookup when a Sample is passed to set() or
// toJsonValue(), so it must stay in the namespace of Sample.
void encode(JsonWriter& out, const Sample& sample)
{
    out.set("size", sample.size);
    out.set("label", sample.label);
    out.set("colour", sample.colour);
}

// Only size is required. A missing label stays empty and a missing colour becomes red, so {"size":
// 1} is already a complete Sample.
Sample decodeSample(const JsonReader& in)
{
    return Sample{in.number("size"), in.optionalString("label"), in.enumerationOr("colour", Colour::red)};
}

// A missing key and a key holding null are told apart by the kind of error, though both fail.
TEST(JsonReaderTest, RequiredKeyMissingOrNullFails)
{
    EXPECT_EQ(decodingFailure(json(R"({"other": 1})"), [](const JsonReader& in) { in.number("size"); }), ErrorKind::keyNotFound);
    EXPECT_EQ(decodingFailure(json(R"({"size": null})"), [](const JsonReader& in) { in.number("size"); }), ErrorKind::valueNotFound);
}

TEST(JsonReaderTest, WrongJsonTypesFailInsteadOfReadingDefaults)
{
    struct Case {
        const char* text;
        std::function<void(const JsonReader&)> read;
    };
    // A default or an optional covers only an absent or null key: numberOr with "x" and
    // optionalString with 5 fail like the strict readers. Nothing is converted either, so true is
    // no number and 1 is no boolean. The last case asks an array for a key.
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
        EXPECT_EQ(decodingFailure(json(c.text), c.read), ErrorKind::typeMismatch);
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
    // contains() answers whether there is a value to read, so a key holding null counts as absent.
    EXPECT_FALSE(in.contains("a"));
    EXPECT_TRUE(in.contains("c"));
}

TEST(JsonReaderTest, EnumerationsMatchExactlyAndCaseSensitively)
{
    EXPECT_EQ(JsonReader(json(R"({"v": "darkBlue"})")).enumeration<Colour>("v"), Colour::darkBlue);
    for (const char* text : {R"({"v": "DarkBlue"})", R"({"v": "darkblue"})", R"({"v": " red"})", R"({"v": ""})"}) {
        SCOPED_TRACE(text);
        // The value is a text as expected but names no enumerator, hence dataCorrupted and not
        // typeMismatch. Blanks are not trimmed.
        EXPECT_EQ(decodingFailure(json(text), [](const JsonReader& in) { in.enumeration<Colour>("v"); }), ErrorKind::dataCorrupted);
    }
}

// Values under unknown keys may have any shape, here an array with a nested null, without
// disturbing the members that are read.
TEST(JsonReaderTest, UnknownKeysAreIgnored)
{
    const Sample sample = decodeSample(JsonReader(json(R"({"size": 4, "extra": [1, {"x": null}], "colour": "red"})")));
    EXPECT_EQ(sample, (Sample{4.0, std::nullopt, Colour::red}));
}

// What counts is the value, not the spelling: 3.0 is integral and reads as 3, while 2.5 is not
// rounded and 1e30 is not cut down to the range.
TEST(JsonReaderTest, IntegersAcceptOnlyIntegralNumbersInRange)
{
    EXPECT_EQ(JsonReader(json(R"({"v": 42})")).integer("v"), 42);
    EXPECT_EQ(JsonReader(json(R"({"v": 3.0})")).integer("v"), 3);
    EXPECT_EQ(JsonReader(json(R"({"v": -9223372036854775807})")).integer("v"), -9223372036854775807LL);
    EXPECT_EQ(JsonReader(json(R"({"v": 0})")).integer("v"), 0);
    EXPECT_EQ(JsonReader(json(R"({"v": 1})")).integer("v"), 1);
    for (const char* text : {R"({"v": 2.5})", R"({"v": 1e30})", R"({"v": -1e300})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodingFailure(json(text), [](const JsonReader& in) { in.integer("v"); }), ErrorKind::dataCorrupted);
    }
}

// QUuid::fromString also takes other spellings, such as one in braces, so the reader has to be
// stricter than Qt. The rejected texts have braces, no hyphens, a leading blank, and the right
// length but a G, which is no hexadecimal digit.
TEST(JsonReaderTest, UuidsAcceptOnlyThe36CharacterForm)
{
    const QUuid expected = QUuid::fromString(QStringLiteral("6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d"));
    EXPECT_EQ(JsonReader(json(R"({"v": "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"})")).uuid("v"), expected);
    EXPECT_EQ(JsonReader(json(R"({"v": "6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d"})")).uuid("v"), expected);
    for (const char* text : {R"({"v": "{6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D}"})",
             R"({"v": "6F2D1C5E0B7A4C8E9A1D3E5F7A9B1C2D"})", R"({"v": " 6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"})",
             R"({"v": "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2G"})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodingFailure(json(text), [](const JsonReader& in) { in.uuid("v"); }), ErrorKind::dataCorrupted);
    }
}

// Keys that are not in the given list are not counted, so "note" does no harm beside "fade". The
// failing texts hold two case names, none in an empty object, and none beside an unknown key.
TEST(JsonReaderTest, CaseKeyCountsOnlyCaseNames)
{
    EXPECT_EQ(JsonReader(json(R"({"fade": {}, "note": 1})")).caseKey({"fade", "stop"}), QStringLiteral("fade"));
    for (const char* text : {R"({"fade": {}, "stop": {}})", R"({})", R"({"note": 1})"}) {
        SCOPED_TRACE(text);
        try {
            JsonReader(json(text)).caseKey({"fade", "stop"});
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), QStringLiteral("Invalid number of keys found, expected one."));
        }
    }
}

TEST(JsonReaderTest, ErrorsNameTheirCodingPath)
{
    try {
        // The first element decodes, the second has a text for its size. The path joins the key of
        // the array, the index counted from zero and the key inside the element.
        JsonReader(json(R"({"items": [{"size": 1}, {"size": "x"}]})")).array("items", decodeSample);
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.codingPath(), QStringLiteral("items[1].size"));
        EXPECT_EQ(error.description(), QStringLiteral("Die Daten konnten nicht gelesen werden, da sie nicht das korrekte "
                                                      "Format haben. Betroffenes Feld: „items[1].size“."));
    }
    // A missing key is the failing field itself.
    try {
        JsonReader(json(R"({"items": [{"size": 1}, {}]})")).array("items", decodeSample);
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::keyNotFound);
        EXPECT_EQ(error.description(),
            QStringLiteral("Die Daten konnten nicht gelesen werden, da sie fehlen. Betroffenes Feld: „items[1].size“."));
    }
}

// Surrogates must come in pairs: a text with half of one is no valid JSON
// text of characters, nor is one whose bytes are no UTF-8.
TEST(JsonReaderTest, TextThatIsNotJsonIsDataCorrupted)
{
    // Half a surrogate pair appears in three escaped forms: alone, before a plain letter, and
    // before an escape that is no second half. The bytes ED A0 BD are the same half written as if
    // it were UTF-8. C3 announces a second byte that does not come, and FF occurs nowhere in
    // UTF-8, here inside a key.
    for (const char* text : {"", "{", "not json", "{\"a\": 1,}", R"({"k":"\ud83d"})", R"({"k":"\ud83dx"})",
             R"({"k":"\ud83d\u0041"})", "{\"k\":\"\xED\xA0\xBD\"}", "{\"k\":\"\xC3\"}", "{\"\xFF\":1}"}) {
        SCOPED_TRACE(text);
        try {
            JsonReader::parse(QByteArray(text));
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::dataCorrupted);
        }
    }
}

// Integers are read from their digits, so that one past the 64-bit range is an
// error rather than a wrapped or rounded value.
TEST(JsonReaderTest, IntegersOutsideThe64BitRangeAreDataCorrupted)
{
    struct Case {
        const char* text;
        std::optional<qint64> value; // none: fails
    };
    // The outermost 64-bit values are accepted and their neighbours one further out are refused.
    // 18446744073709551616 is 2^64 and would wrap to 0 if only its low 64 bits were kept. 9.3e18
    // lies just past the largest value, about 9.22e18. 1e-400 is too small for a double and reads
    // as 0, which is integral.
    const Case cases[] = {
        {R"({"v": 9223372036854775807})", std::numeric_limits<qint64>::max()},
        {R"({"v": -9223372036854775808})", std::numeric_limits<qint64>::min()},
        {R"({"v": 9007199254740993})", 9007199254740993LL}, // not a double
        {R"({"v": -0})", 0},
        {R"({"v": 1e3})", 1000},
        {R"({"v": 9223372036854775808})", std::nullopt},
        {R"({"v": -9223372036854775809})", std::nullopt},
        {R"({"v": 18446744073709551616})", std::nullopt},
        {R"({"v": 123456789012345678901234567890})", std::nullopt},
        {R"({"v": 9.3e18})", std::nullopt},
        {R"({"v": 1e-400})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonReader in(test::parsed(c.text));
        if (c.value) {
            EXPECT_EQ(in.integer("v"), *c.value);
        } else {
            EXPECT_EQ(decodingFailure(test::parsed(c.text), [](const JsonReader& in) { in.integer("v"); }),
                ErrorKind::dataCorrupted);
        }
    }
    // The same digits read as a double are fine.
    EXPECT_EQ(JsonReader(test::parsed(R"({"v": 18446744073709551616})")).number("v"), 18446744073709551616.0);
}

TEST(JsonReaderTest, HostileTextIsDataCorruptedNeverACrash)
{
    // Nesting this deep would exhaust the stack of a parser that recursed without a limit. Arrays
    // and objects are both tried, since either can nest.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObjects = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i) {
            text += R"({"a":)";
        }
        text += "1";
        text += std::string(100000, '}');
        return text;
    }();
    // Zero bytes need an explicit length: without the 5 the array would end at the zero and hold a
    // valid empty object.
    const QByteArray cases[] = {
        QByteArray::fromStdString(deep),
        QByteArray::fromStdString(deepObjects),
        QByteArray(R"({"v": 1e400})"), // past the range of a double
        QByteArray(R"({"v": -1e999})"),
        QByteArray(R"({"v": NaN})"),
        QByteArray(R"({"v": Infinity})"),
        QByteArray("{\"v\": \"\xff\"}"), // not UTF-8
        QByteArray("{}\0{}", 5), // a zero byte ends nothing
        QByteArray(R"(42)"), // not a document
        QByteArray(R"("text")"),
        QByteArray(R"({"a": 1} {"b": 2})"),
        QByteArray(R"({'a': 1})"),
        QByteArray(R"({"a": 1 // comment
})"),
    };
    for (const QByteArray& text : cases) {
        // Only the start of the text goes into the trace, since the nested ones run to hundreds of
        // thousands of characters.
        SCOPED_TRACE(text.left(40).toStdString());
        try {
            JsonReader::parse(text);
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::dataCorrupted);
        }
    }
    // Nesting up to the limit is fine.
    const int depth = JsonReader::maxDepth;
    // As many brackets as the limit allows must still parse; the outermost array then holds one
    // element, the next array.
    const QByteArray limit = QByteArray(depth, '[') + QByteArray(depth, ']');
    EXPECT_EQ(JsonReader(JsonReader::parse(limit)).size(), 1);
}

// The escapes come after eight million plain characters, so a fast path for plain text must still
// notice them at the very end. The embedded zero shows that lengths, not terminators, decide where
// a text ends.
TEST(JsonReaderTest, HugeStringsAndEscapesReadBackExactly)
{
    QString huge(8 * 1024 * 1024, QLatin1Char('x'));
    huge += QStringLiteral("ä😀\"\\\n");
    huge += QChar(0); // a zero inside a text is only a character
    huge += QLatin1Char('y');
    JsonWriter out;
    out.set("text", huge);
    const QByteArray bytes = jsonBytesPretty(out);
    EXPECT_EQ(JsonReader(JsonReader::parse(bytes)).string("text"), huge);
}

// Texts are read from the parsed bytes where they stand as they are, and
// unescaped apart where they do not: wherever a text stands (inside a
// document, at its very end, in bytes borrowed from elsewhere), with or
// without escapes, it reads back as written.
TEST(JsonReaderTest, TextsReadBackExactlyWithAndWithoutEscapes)
{
    struct Case {
        const char* json;
        QString text; // of the key "k", or of the value itself when it is no object
    };
    const Case cases[] = {
        {R"({"k":"plain"})", QStringLiteral("plain")},
        {R"({"k":""})", QString()},
        {"{\"k\":\"gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80\"}", QStringLiteral("größe 😀")},
        {R"({"k":"a\"b\\c\/d"})", QStringLiteral("a\"b\\c/d")},
        {R"({"k":"\n\t\r\b\f"})", QStringLiteral("\n\t\r\b\f")},
        {R"({"k":"\u00e4\ud83d\ude00x"})", QStringLiteral("ä😀x")},
        {R"({"k":"\u0000"})", QString(QChar(0))},
        {R"({"k":"\"k\""})", QStringLiteral("\"k\"")}, // the same bytes stand just before it
        {R"({"k":"x\\"})", QStringLiteral("x\\")},
        {R"({"\u006b":"escaped key"})", QStringLiteral("escaped key")},
        {R"({"k":"first","k":"a\nsecond"})", QStringLiteral("a\nsecond")},
        {R"(["k","bare"])", QStringLiteral("bare")},
        {R"("at the end")", QStringLiteral("at the end")},
        {R"("at the \"end\"")", QStringLiteral("at the \"end\"")},
        {R"("")", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Bytes borrowed only for the parse: the reader must not need them later.
        QByteArray borrowed(c.json);
        // The first character of the JSON tells where the text stands: under the key k in an
        // object, at index 1 in an array, or as the value itself.
        const auto read = [&c](const JsonReader& in) {
            if (c.json[0] == '{') {
                return in.string("k");
            }
            return c.json[0] == '[' ? in.at(1).toString() : in.toString();
        };
        if (c.json[0] == '"') {
            // A bare text is no document; it is read as a value built in memory.
            EXPECT_EQ(read(JsonReader(QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0))), c.text);
            continue;
        }
        // An optional, so that the reader can be made inside the inner block and outlive the view
        // it was parsed from.
        std::optional<JsonReader> in;
        {
            // fromRawData does not copy, so the view points straight into the bytes of borrowed.
            const QByteArray view = QByteArray::fromRawData(borrowed.constData(), borrowed.size());
            in.emplace(JsonReader::parse(view));
        }
        // Overwrites the very bytes that were parsed. A reader that still pointed at them would
        // now return # characters instead of the text.
        borrowed.fill('#');
        EXPECT_EQ(read(*in), c.text);
    }
}

// Numbers are read from their digits where they stand: followed by a brace,
// a bracket, a comma, blanks, or nothing at all.
TEST(JsonReaderTest, NumbersReadBackWhereverTheyStand)
{
    struct Case {
        QByteArray json;
        double value;
    };
    // The number 12 stands before a brace, a bracket and a line break, so reading one character
    // too many or too few would show. The last case is the largest finite double.
    const Case cases[] = {
        {R"({"k":12})", 12.0},
        {R"({"k": -0.5e-3 })", -0.0005},
        {R"({"k":1,"j":2})", 1.0},
        {R"([7,12])", 12.0},
        {"[1,\n    12\n]", 12.0},
        {R"({"k":1.7976931348623157e308})", 1.7976931348623157e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const JsonReader in(JsonReader::parse(c.json));
        // As with the texts, an object is read by key and an array by its second element.
        EXPECT_EQ(c.json.startsWith('{') ? in.number("k") : in.at(1).toDouble(), c.value);
    }
    // A bare number ends its text.
    EXPECT_EQ(JsonReader(QJsonValue(4711)).toInt(), 4711);
    EXPECT_EQ(JsonReader(QJsonValue(-2.5)).toDouble(), -2.5);
    EXPECT_TRUE(JsonReader(QJsonValue(true)).toBool());
    EXPECT_FALSE(JsonReader(QJsonValue(false)).toBool());
}


TEST(JsonReaderTest, OfEqualKeysTheLaterCountsAndKeysAreSorted)
{
    // keys() lists "a" although contains() denies it, because null hides the value but not the
    // key. The repeated "b" appears once, and the order is sorted, not that of the text.
    const JsonReader in(test::parsed(R"({"b": 1, "a": null, "b": 2})"));
    EXPECT_EQ(in.integer("b"), 2);
    EXPECT_FALSE(in.contains("a"));
    EXPECT_FALSE(in.contains("c"));
    EXPECT_EQ(in.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A case key with a null payload still counts as that case.
    EXPECT_EQ(JsonReader(test::parsed(R"({"fade": null})")).caseKey({"fade", "stop"}), QStringLiteral("fade"));
    // Keys beyond ASCII are found whichever form of text asks.
    const JsonReader german(test::parsed(R"({"größe": 3})"));
    // A QString is UTF-16 and the view below is UTF-8; both must match the same key, ö and ß
    // included.
    EXPECT_EQ(german.integer(QStringLiteral("größe")), 3);
    EXPECT_EQ(german.integer(QUtf8StringView("größe")), 3);
}

TEST(JsonWriterTest, OptionalsAreLeftOutNeverNull)
{
    // The empty label leaves no key behind at all. QJsonObject sorts its keys, so colour comes
    // before size here although encode sets size first.
    const QJsonObject written = toJsonValue(Sample{2.0, std::nullopt, Colour::darkBlue}).toObject();
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("colour"), QStringLiteral("size")}));
    EXPECT_EQ(written.value(QStringLiteral("colour")).toString(), QStringLiteral("darkBlue"));
}

// JSON has no spelling for NaN or infinity, so the writer throws instead of putting down something
// else, both when set directly and from inside a record's encoder.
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
    // The lower-case text comes out in capitals: UUIDs are written in upper case whatever form
    // they were read from.
    out.setUnlabelledCase("cue", QUuid::fromString(QStringLiteral("6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d")));
    EXPECT_EQ(jsonBytesCompact(out.value()), QByteArray(R"({"cue":{"_0":"6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"}})"));
}

// The whole way of a value: encode, bytes, parse, decodeSample. 12.25 is exact in binary and the
// label needs characters beyond ASCII.
TEST(JsonWriterTest, RoundTripKeepsTheValue)
{
    const Sample sample{12.25, QStringLiteral("Grüße „x“"), Colour::darkBlue};
    const QByteArray bytes = jsonBytesPretty(toJsonValue(sample));
    EXPECT_EQ(decodeSample(JsonReader(JsonReader::parse(bytes))), sample);
}

// The project file is written by our own writer; its bytes must stay exactly
// those QJsonDocument writes, or files would change on every save.
TEST(JsonWriterTest, BytesAreThoseOfQJsonDocument)
{
    // Characters on which JSON writers tend to differ: short escapes, control characters with and
    // without one, a line separator, a character outside the basic plane, a byte order mark, and
    // halves of surrogate pairs standing alone. These halves are no valid text, so they can only
    // be added one QChar at a time.
    QString awkward = QStringLiteral("ä\"\\/\n\r\t\b\f\u007F\u2028😀\uFEFF");
    awkward += QChar(0x01);
    awkward += QChar(0x1F);
    awkward += QChar(0xD800); // lone surrogates
    awkward += QLatin1Char('x');
    awkward += QChar(0xDC00);
    JsonWriter out;
    out.set("text", awkward);
    out.set("empty", QString());
    out.set("integers", std::vector<qint64>{0, -1, 42, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()});
    // The values run from the smallest positive double to the largest and cross the sizes where
    // plain digits give way to an exponent. Negative zero is among them, since its sign is easily
    // lost.
    out.set("numbers",
        std::vector<double>{0.0, -0.0, 0.1, 1e-4, 1e-3, 0.5, 5.0, 100.0, 1e4, 1e5, 120000.0, 1200000.0, 1.2e7, 1e15, 1e16,
            123456789012345678.0, 9007199254740993.0, 1e21, 1.5e300, 5e-324, -2.5, -1e-7,
            std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()});
    out.set("flags", std::vector<bool>{true, false});
    out.set("nothing", std::vector<QString>());
    out.setJson("null", QJsonValue(QJsonValue::Null));
    // The keys are out of order on purpose and mix capitals, an underscore, a digit and a letter
    // beyond ASCII, because members are written in sorted order and the sorting must agree with
    // Qt's.
    out.setJson("nested", json(R"({"z": {}, "a": [[], {"b": 1}], "B": 2, "_0": 3, "ä": 4, "ab": 5, "a": 6})"));
    out.setJson("big", QJsonValue(qint64(9007199254740993LL)));
    out.setJson("Z", QJsonValue(1e16));
    out.set("text", QStringLiteral("replaced")); // the later value counts
    out.set("text2", awkward);

    // The comparison goes through a QJsonObject made from the same writer, so Qt writes the very
    // values the writer holds.
    const QJsonObject object = out.value().toObject();
    EXPECT_EQ(jsonBytesPretty(out), QJsonDocument(object).toJson(QJsonDocument::Indented));
    EXPECT_EQ(object.value(QStringLiteral("text")).toString(), QStringLiteral("replaced"));
}

// Records as the project's encoders write them: nested records, arrays of
// records, a payload case set over earlier members, a value that is no object.
struct StreamedPair {
    double first = 0;
    double second = 0;
};

// A whole value arrives after a member was already set, so a writer on a buffer has to cope with
// an object it has begun and an array that takes its place.
void encode(JsonWriter& out, const StreamedPair& pair)
{
    out.set("ignored", 1);
    out.setValue(QJsonArray{pair.first, pair.second});
}

struct StreamedLoop {};

// The case is set over a count that came before it, which checks that both kinds of writer treat
// the earlier member alike.
void encode(JsonWriter& out, const StreamedLoop&)
{
    out.set("count", 3);
    out.setCase("loop", QJsonObject());
}

struct StreamedEmpty {};

// Sets nothing, so the writers must agree on what a record without members looks like.
void encode(JsonWriter&, const StreamedEmpty&) {}

// Brings the awkward shapes together in one record: a record nested in an optional, arrays of
// records, a value that is an array, and arrays within an array.
struct StreamedShow {
    std::vector<Sample> samples;
    std::optional<Sample> chosen;
    std::vector<StreamedPair> pairs;
    StreamedLoop mode;
    StreamedEmpty nothing;
    std::vector<std::vector<qint64>> table;
};

// The keys are set out of alphabetical order and zone is set twice, so a streaming writer cannot
// simply leave the members where they were first written.
void encode(JsonWriter& out, const StreamedShow& show)
{
    out.set("samples", show.samples);
    out.set("zone", QStringLiteral("Halle 3"));
    out.set("chosen", show.chosen);
    out.set("pairs", show.pairs);
    out.set("mode", show.mode);
    out.set("nothing", show.nothing);
    out.setUnlabelledCase("cue", QStringLiteral("7"));
    out.set("table", show.table);
    out.set("zone", QStringLiteral("Halle 4")); // the later value counts
}

// What a writer on a buffer leaves there, with the final line break of a file.
template <class F>
QByteArray streamedBytes(F&& write)
{
    // The writer works on this array by reference, so it is declared first and read only after
    // finish().
    QByteArray bytes;
    JsonWriter out(bytes);
    write(out);
    out.finish();
    // The built form ends in a line break, as indented QJsonDocument text does. The streaming
    // writer leaves that to its caller, so without this line the two would differ by one byte.
    bytes.push_back('\n');
    return bytes;
}

// Runs the same function on a writer in memory, which makes it the yardstick for streamedBytes.
template <class F>
QByteArray builtBytes(F&& write)
{
    JsonWriter out;
    write(out);
    return jsonBytesPretty(out);
}

// A file written straight into its buffer must have the very bytes of one
// built in memory first, whatever order the keys are set in.
TEST(JsonWriterTest, WritingIntoABufferGivesTheBytesOfTheBuiltValue)
{
    // The two samples differ in whether they have a label, and the table holds an empty row before
    // a filled one, so empty and filled arrays stand side by side.
    const StreamedShow show{{Sample{1.5, QStringLiteral("a"), Colour::darkBlue}, Sample{-2, std::nullopt, Colour::red}},
        Sample{3, QStringLiteral("ä"), Colour::red}, {StreamedPair{0.25, 4}}, {}, {}, {{}, {1, 2}}};
    const QString big(3 << 20, QLatin1Char('x')); // past the size that is sorted through a copy
    // From simple to demanding: a writer nothing is set on, a full record, a record that replaces
    // itself by an array, records in an array with a default one beside a filled one, and large
    // texts set out of order.
    const std::function<void(JsonWriter&)> cases[] = {
        [](JsonWriter&) {},
        [&show](JsonWriter& out) { encode(out, show); },
        [](JsonWriter& out) { encode(out, StreamedPair{1, 2}); },
        [&show](JsonWriter& out) {
            out.set("shows", std::vector<StreamedShow>{show, StreamedShow{}});
            out.set("empty", std::vector<StreamedShow>());
        },
        [&big, &show](JsonWriter& out) {
            // Written in sorted order the keys must read a, b, big, m, z, with z holding 2. The
            // megabytes in big and m therefore have to change places with small neighbours.
            out.set("z", 1);
            out.set("big", big);
            out.set("a", show.samples.front());
            out.set("m", big.left(1 << 20));
            out.set("z", 2);
            out.set("b", std::vector<QString>{big.left(7)});
        },
    };
    // The same function feeds both writers, so a difference can come only from the way they write.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(streamedBytes(cases[i]), builtBytes(cases[i]));
    }
}

// The first sample is sound and the second fails while earlier output already stands in the
// buffer. The path names the keys but no index: items.size, where the reader would say
// items[1].size.
TEST(JsonWriterTest, WritingIntoABufferFailsOnNonFiniteNumbersWithTheirPath)
{
    try {
        streamedBytes([](JsonWriter& out) {
            out.set("items", std::vector<Sample>{Sample{}, Sample{std::nan(""), std::nullopt, Colour::red}});
        });
        ADD_FAILURE();
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.codingPath(), QStringLiteral("items.size"));
    }
}

TEST(JsonWriterTest, RandomNumbersAreWrittenAsQJsonDocumentWritesThem)
{
    // A fixed seed gives the same numbers on the next run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    std::vector<double> numbers;
    for (int i = 0; i < 20000; ++i) {
        double value = 0.0;
        // Four kinds of number take turns, because random bit patterns alone would hardly produce
        // the short and round values at which the choice of digits and exponent gets delicate.
        switch (i % 4) {
        case 0: { // any finite bit pattern
            const quint64 bits = random();
            // Copying the bytes is the well-defined way to read an integer's bits as a double; a
            // cast would convert the number instead.
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) {
                // The writer throws on NaN and infinity, so such patterns are dropped and the list
                // ends up a little short of 20000.
                continue;
            }
            break;
        }
        case 1: // integral values with trailing zeros
            value = static_cast<double>(random() % 1000) * std::pow(10.0, static_cast<double>(random() % 20));
            break;
        case 2: // short decimals around the values a show holds
            // The cast to a signed type must come before the subtraction, which would otherwise
            // wrap in unsigned arithmetic. The results run from -1000 to 1000 in steps of a
            // thousandth.
            value = static_cast<double>(static_cast<qint64>(random() % 2000001) - 1000000) / 1000.0;
            break;
        default: // small and large magnitudes
            // Scales a whole number below a million by a power of two with an exponent from -100
            // to 99.
            value = std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 200) - 100);
        }
        numbers.push_back(value);
    }
    JsonWriter out;
    out.set("numbers", numbers);
    EXPECT_EQ(jsonBytesPretty(out), QJsonDocument(out.value().toObject()).toJson(QJsonDocument::Indented));
}

} // namespace
} // namespace vorlane
