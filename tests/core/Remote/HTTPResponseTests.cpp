/*
 * Checks how a response becomes the bytes sent to the client. A response holds a status, a body
 * and a content type; error() and json() fill them, and serialized() puts the status line and the
 * headers in front of the body. Length and reason phrase are derived while serializing. Most
 * expectations are whole byte strings, so a change in header order or spacing shows up.
 */
#include "Remote/HTTPResponse.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorlane {
namespace {

TEST(HTTPResponseTest, ErrorSerializesByteForByte)
{
    // The length of 28 is 10 bytes up to the message, 16 for the message and 2 to close.
    const HTTPResponse response = HTTPResponse::error(404, QStringLiteral("Unbekannter Pfad"));
    EXPECT_EQ(response.serialized(),
        QByteArray("HTTP/1.1 404 Not Found\r\n"
                   "Content-Type: application/json; charset=utf-8\r\n"
                   "Content-Length: 28\r\n"
                   "Connection: close\r\n"
                   "\r\n"
                   R"({"error":"Unbekannter Pfad"})"));
}

TEST(HTTPResponseTest, ContentLengthCountsUtf8Bytes)
{
    const HTTPResponse response = HTTPResponse::error(401, QStringLiteral("Gerät nicht gekoppelt"));
    // The ä is spliced in from an ordinary literal because a raw string does not read escapes. It
    // takes two bytes, so the body has 33 characters but a length of 34.
    const QByteArray body = QByteArray(R"({"error":"Ger)") + "\xC3\xA4" + R"(t nicht gekoppelt"})";
    EXPECT_EQ(response.body, body);
    EXPECT_EQ(response.serialized(),
        "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST(HTTPResponseTest, ReasonPhrases)
{
    // A status without a phrase of its own becomes "Error", even a successful one such as 201.
    const std::pair<int, const char*> cases[] = {
        {200, "OK"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {429, "Too Many Requests"},
        {418, "Error"},
        {500, "Error"},
        {201, "Error"},
    };
    for (const auto& [status, phrase] : cases) {
        SCOPED_TRACE(status);
        EXPECT_EQ(reasonPhrase(status), QLatin1StringView(phrase));
        EXPECT_TRUE(HTTPResponse{status}.serialized().startsWith(
            "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase + "\r\n"));
    }
}

TEST(HTTPResponseTest, JsonIsCompactWithSortedKeys)
{
    // The keys are given out of order, so the expected bytes show that they are sorted.
    const QJsonObject value{{QStringLiteral("token"), QStringLiteral("ab")}, {QStringLiteral("apiVersion"), 1},
        {QStringLiteral("deviceID"), QStringLiteral("X")}};
    const HTTPResponse response = HTTPResponse::json(QJsonValue(value), 200);
    EXPECT_EQ(response.body, QByteArray(R"({"apiVersion":1,"deviceID":"X","token":"ab"})"));
    EXPECT_EQ(response.contentType, QStringLiteral("application/json; charset=utf-8"));
}

TEST(HTTPResponseTest, UnwritableJsonKeepsStatusWithEmptyBody)
{
    // NaN has no form in JSON. The valid 1.0 beside it is not written either: the body stays empty
    // and the status is kept.
    const std::vector<double> values{1.0, std::numeric_limits<double>::quiet_NaN()};
    const HTTPResponse response = HTTPResponse::json(values, 200);
    EXPECT_EQ(response, HTTPResponse{200});
    EXPECT_EQ(response.serialized(),
        QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 0\r\n"
                   "Connection: close\r\n\r\n"));
}

TEST(HTTPResponseTest, OtherContentTypeAndBinaryBody)
{
    // The size is given because the NUL inside would otherwise end the text after one byte.
    const HTTPResponse response{500, QByteArray("a\0b", 3), QStringLiteral("text/plain")};
    // 89 is 86 bytes of head plus the 3 of the body; it has to be adjusted whenever a header in
    // this text changes.
    EXPECT_EQ(response.serialized(),
        QByteArray("HTTP/1.1 500 Error\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nConnection: close\r\n\r\na\0b", 89));
}

} // namespace
} // namespace vorlane
