/*
 * Feeds raw request bytes to WebSocketUpgrade::inspect and checks its verdict, the headers it
 * reads and the size it reports for the header block. A table covers whole, unfinished and broken
 * blocks, a second test reads the headers back, and a third grows one request byte by byte while
 * handing the same search position from call to call.
 */
#include "Remote/WebSocketUpgrade.h"

#include "Remote/HTTPRequest.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using Kind = WebSocketUpgrade::Kind;

TEST(WebSocketUpgradeTest, JudgesTheHeaderBlockOnly)
{
    struct Case {
        const char* name;
        QByteArray received;
        Kind kind;
    };
    // The last two rows pin the size limit. The request line with its line end takes 16 bytes, so
    // 16 + 65521 gives 65537 bytes, one too many, while 65536 bytes may still wait for their blank
    // line.
    const Case cases[] = {
        {"nothing yet", "", Kind::incomplete},
        {"no blank line yet", "GET / HTTP/1.1\r\nUpgrade: websocket\r\n", Kind::incomplete},
        {"whole", "GET / HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", Kind::complete},
        {"whole with a frame behind", "GET /x HTTP/1.0\r\nA: b\r\n\r\n\x81\x05hello", Kind::complete},
        {"line without colon", "GET / HTTP/1.1\r\nUpgrade websocket\r\n\r\n", Kind::invalid},
        {"two words", "GET /\r\n\r\n", Kind::invalid},
        {"HTTP/2", "GET / HTTP/2\r\n\r\n", Kind::invalid},
        {"not UTF-8", "GET / HTTP/1.1\r\nA: \xff\r\n\r\n", Kind::invalid},
        {"65537 bytes without blank line", "GET / HTTP/1.1\r\n" + QByteArray(65537 - 16, 'a'), Kind::invalid},
        {"65536 bytes without blank line", "GET / HTTP/1.1\r\n" + QByteArray(65536 - 16, 'a'), Kind::incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebSocketUpgrade::inspect(c.received).kind, c.kind);
    }
}

TEST(WebSocketUpgradeTest, FirstOfEqualNamesWinsAndNamesAreLowerCased)
{
    const WebSocketUpgrade upgrade = WebSocketUpgrade::inspect(
        "GET /events HTTP/1.1\r\nAuthorization:  Bearer first \t\r\nAUTHORIZATION: Bearer second\r\nHost: h\r\n\r\nrest");
    ASSERT_EQ(upgrade.kind, Kind::complete);
    // The two blanks before the value and the blank and tab behind it are gone; the second
    // Authorization line, in other case, did not replace the first.
    EXPECT_EQ(upgrade.headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer first"));
    EXPECT_EQ(upgrade.headers.value(QStringLiteral("host")), QStringLiteral("h"));
    EXPECT_EQ(upgrade.headers.size(), 2);
    // sizeof also counts the literal's closing zero byte, hence the - 1. The size ends right
    // behind the blank line, so "rest" is left to the caller.
    EXPECT_EQ(upgrade.headerSize, qsizetype(sizeof("GET /events HTTP/1.1\r\nAuthorization:  Bearer first \t\r\n"
                                                   "AUTHORIZATION: Bearer second\r\nHost: h\r\n\r\n")
                                            - 1));
}

TEST(WebSocketUpgradeTest, RequestArrivingByteByByteIsFoundOnceWhole)
{
    const QByteArray request = "GET / HTTP/1.1\r\nAuthorization: Bearer t\r\n\r\n";
    qsizetype searchFrom = 0;
    // Stops one short of the full size: the longest prefix tried lacks just the final line feed.
    for (qsizetype size = 1; size < request.size(); ++size) {
        ASSERT_EQ(WebSocketUpgrade::inspect(request.first(size), &searchFrom).kind, Kind::incomplete) << size;
        // A position beyond the received bytes would skip bytes that are still to come.
        EXPECT_LE(searchFrom, size);
    }
    // Goes on from the position the loop left behind, so a blank line that arrived split over
    // several calls must still be found.
    const WebSocketUpgrade whole = WebSocketUpgrade::inspect(request, &searchFrom);
    ASSERT_EQ(whole.kind, Kind::complete);
    EXPECT_EQ(whole.headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer t"));
}

} // namespace
} // namespace vorlane::test
