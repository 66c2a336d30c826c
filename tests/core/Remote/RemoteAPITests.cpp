/*
 * Checks the text form of dates in the remote API, in both directions. dateText() turns seconds
 * since 1970 into UTC text of fixed width and parseDate() accepts that form back; setDate() and
 * date() do the same for JSON fields and report failures as exceptions. Fractions are lost on
 * writing, so a round trip returns the whole second below.
 */
#include "Remote/RemoteAPI.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

TEST(RemoteAPITest, DatesAreUtcWithWholeSecondsRoundedDown)
{
    // Rounding goes down, not towards zero: -0.25 becomes the last second of 1969. The last two
    // rows are the first and the last second that can be written.
    const std::pair<double, const char*> cases[] = {
        {0.0, "1970-01-01T00:00:00Z"},
        {1'709'539'200.0, "2024-03-04T08:00:00Z"},
        {1'709'539'259.999, "2024-03-04T08:00:59Z"},
        {1'709'164'800.5, "2024-02-29T00:00:00Z"},
        {-0.25, "1969-12-31T23:59:59Z"},
        {-62'135'596'800.0, "0001-01-01T00:00:00Z"},
        {253'402'300'799.75, "9999-12-31T23:59:59Z"},
    };
    for (const auto& [moment, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RemoteAPI::dateText(moment), QLatin1StringView(text));
        EXPECT_EQ(RemoteAPI::parseDate(QString::fromLatin1(text)), std::floor(moment));
    }
}

TEST(RemoteAPITest, MomentsWithoutAFourDigitYearCannotBeWritten)
{
    // The finite values lie just outside the range. -62'135'596'800.5 would round down into year
    // 0, and 253'402'300'800.0 is the first second of year 10000.
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -62'135'596'800.5, 253'402'300'800.0, 1e300};
    for (const double moment : cases) {
        SCOPED_TRACE(moment);
        EXPECT_THROW(RemoteAPI::dateText(moment), EncodingError);
    }
}

TEST(RemoteAPITest, ReadsOnlyTheWrittenForm)
{
    // Besides the wrong shapes there are texts of the right shape that name no real moment: 30
    // February, 29 February in a year that is no leap year, hour 24, second 60. Year 0000 is
    // refused because dateText() cannot write it either.
    const char* const cases[] = {
        "",
        "2024-03-04",
        "2024-03-04T08:00:00",
        "2024-03-04T08:00:00z",
        "2024-03-04t08:00:00Z",
        "2024-03-04 08:00:00Z",
        "2024-03-04T08:00:00.5Z",
        "2024-03-04T08:00:00+01:00",
        "2024-03-04T08:00Z",
        " 2024-03-04T08:00:00Z",
        "2024-02-30T00:00:00Z",
        "2023-02-29T00:00:00Z",
        "2024-13-01T00:00:00Z",
        "2024-00-01T00:00:00Z",
        "2024-03-00T00:00:00Z",
        "2024-03-04T24:00:00Z",
        "2024-03-04T08:60:00Z",
        "2024-03-04T08:00:60Z",
        "0000-01-01T00:00:00Z",
        "+024-03-04T08:00:00Z",
        "2024-0x-04T08:00:00Z",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RemoteAPI::parseDate(QString::fromLatin1(text)), std::nullopt);
    }
}

TEST(RemoteAPITest, DateFieldsNameTheirKeyWhenTheyFail)
{
    JsonWriter out;
    RemoteAPI::setDate(out, "date", 0.0);
    EXPECT_EQ(jsonBytesCompact(out.value()), QByteArray(R"({"date":"1970-01-01T00:00:00Z"})"));

    // Caught by hand because the path inside the exception is checked too, which EXPECT_THROW
    // would not allow.
    try {
        RemoteAPI::setDate(out, "startedAt", std::numeric_limits<double>::quiet_NaN());
        FAIL() << "a NaN date was written";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.codingPath(), QStringLiteral("startedAt"));
    }

    // A string, so the type is right and the content is what fails.
    const JsonReader in(QJsonValue(QStringLiteral("gestern")));
    try {
        RemoteAPI::date(in);
        FAIL() << "a malformed date was read";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    }
    // A number instead of a string is refused with the same exception type; its kind is left open
    // here.
    EXPECT_THROW(RemoteAPI::date(JsonReader(QJsonValue(5))), DecodingError);
}

} // namespace
} // namespace vorlane
