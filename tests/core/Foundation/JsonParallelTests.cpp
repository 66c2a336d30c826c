/*
 * Checks that decoding the elements of a JSON array in parallel gives what decoding them in order
 * would give: the values in their places and, on failure, the error of the earliest bad element.
 * The documents are built so that an element's number equals its index, which makes a misplaced
 * one visible.
 */
#include "Foundation/JsonParallel.h"

#include "Foundation/Json.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorlane {
namespace {

// A JSON array of objects {"n": i}, with a text in place of the number at the
// given indices.
JsonDocument numbersWithTextsAt(int count, const std::set<int>& texts)
{
    QByteArray text = "{\"items\": [";
    for (int i = 0; i < count; ++i) {
        text += i ? "," : "";
        text += texts.count(i) ? QByteArray("{\"n\": \"x\"}") : "{\"n\": " + QByteArray::number(i) + "}";
    }
    text += "]}";
    return JsonReader::parse(text);
}

// Decodes one element. A text in place of the number makes integer() throw, which is how the tests
// plant failures at chosen indices.
qint64 decodeNumber(const JsonReader& in)
{
    return in.integer("n");
}

TEST(JsonParallelTest, DecodesEveryElementInItsPlace)
{
    // No elements at all, fewer than the 1000 handed over below, one and a half times as many, and
    // ten times as many.
    for (const int count : {0, 5, 1500, 10000}) {
        SCOPED_TRACE(count);
        const JsonDocument document = numbersWithTextsAt(count, {});
        const std::vector<qint64> decoded = decodeElementsInParallel(JsonReader(document)["items"], decodeNumber, 1000);
        ASSERT_EQ(decoded.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(decoded[size_t(i)], i);
        }
    }
}

// First means lowest index, not first in time: with failures at 3, 5000 and 9999 the path must
// read items[3].n, even if another slice fails sooner.
TEST(JsonParallelTest, TheErrorIsThatOfTheFirstElementThatFails)
{
    struct Case {
        std::set<int> texts;
        const char* path;
    };
    // Failures in one slice, in several, and only in the last one.
    for (const Case& c : {Case{{7000, 9000}, "items[7000].n"}, Case{{9999, 3, 5000}, "items[3].n"},
             Case{{9999}, "items[9999].n"}}) {
        SCOPED_TRACE(c.path);
        const JsonDocument document = numbersWithTextsAt(10000, c.texts);
        try {
            decodeElementsInParallel(JsonReader(document)["items"], decodeNumber, 1000);
            // Reached only if nothing was thrown, so a decode that wrongly succeeds fails the
            // test.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.codingPath(), QString::fromLatin1(c.path));
        }
    }
}

// An object has no elements to divide, so the call must throw rather than return an empty vector.
TEST(JsonParallelTest, ANonArrayFailsAsInOrder)
{
    const JsonDocument document = JsonReader::parse("{\"items\": {\"n\": 1}}");
    EXPECT_THROW(decodeElementsInParallel(JsonReader(document)["items"], decodeNumber), DecodingError);
}

} // namespace
} // namespace vorlane
