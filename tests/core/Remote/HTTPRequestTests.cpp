/*
 * Checks an HTTP/1.x request parser that yields a complete request, an incomplete state or an
 * invalid one. One table of byte buffers serves two tests: parsed whole, and fed byte by byte to
 * HTTPRequestParser, which must agree with the whole parse at each prefix. Further tests cover the
 * forms of Content-Length, the size limits, arbitrary chunks, the finality of a decided result and
 * the reading of the bearer token.
 */
#include "Remote/HTTPRequest.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorlane {
namespace {

using Headers = QHash<QString, QString>;

// The parts of a complete request. consumed counts the bytes from the start of the buffer to the
// end of the body and leaves out whatever follows.
struct Expected {
    QString method;
    QString path;
    Headers headers;
    QByteArray body;
    qsizetype consumed = 0;
};

// When request is set, isInvalid is not looked at.
struct ParseCase {
    const char* name;
    QByteArray bytes;
    std::optional<Expected> request; // none: see kind
    bool isInvalid = false; // without a request: invalid, else incomplete
};

// Stops at the first NUL, so a case that needs a zero byte cannot be built with it.
QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

// A failed ASSERT leaves just this function, so the caller goes on to its next case. Without a
// request both flags are checked, so a result cannot pass as invalid and incomplete at once.
void expectResult(const HTTPRequest::ParseResult& result, const ParseCase& c)
{
    if (c.request) {
        const auto* complete = result.complete();
        ASSERT_NE(complete, nullptr);
        EXPECT_EQ(complete->request.method, c.request->method);
        EXPECT_EQ(complete->request.path, c.request->path);
        EXPECT_EQ(complete->request.headers, c.request->headers);
        EXPECT_EQ(complete->request.body, c.request->body);
        EXPECT_EQ(complete->consumed, c.request->consumed);
    } else {
        EXPECT_EQ(result.isInvalid(), c.isInvalid);
        EXPECT_EQ(result.isIncomplete(), !c.isInvalid);
    }
}

const QString kState = QStringLiteral("/state");

std::vector<ParseCase> parseCases()
{
    const auto request = [](QString method, QString path, Headers headers, QByteArray body, qsizetype consumed) {
        return std::optional<Expected>(Expected{std::move(method), std::move(path), std::move(headers), std::move(body), consumed});
    };
    // Merely an empty optional. Rows that add true after it expect an invalid request, rows that
    // stop there an incomplete one.
    const auto incomplete = std::optional<Expected>();
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    // The last number of request() is the consumed count. The plain GET has 19 bytes of request
    // line and 4 for its end and the blank line, 23 in all. With Content-Length: 12 the head takes
    // 43 bytes and the body 12, so 55 are consumed and the rest of the buffer is left over. A
    // buffer without its blank line is incomplete, however much of it is readable.
    return {
        {"empty buffer", QByteArray(), incomplete},
        {"request line not ended", bytes("GET /state HTTP/1.1\r\n"), incomplete},
        {"marker not yet whole", bytes("GET /state HTTP/1.1\r\n\r"), incomplete},
        {"plain GET", bytes("GET /state HTTP/1.1\r\n\r\n"), request(get, kState, {}, {}, 23)},
        {"extra blanks between words", bytes("  GET   /state    HTTP/1.1  \r\n\r\n"), request(get, kState, {}, {}, 32)},
        {"HTTP/1.0 passes", bytes("GET /state HTTP/1.0\r\n\r\n"), request(get, kState, {}, {}, 23)},
        {"method case kept", bytes("get /state HTTP/1.1\r\n\r\n"), request(QStringLiteral("get"), kState, {}, {}, 23)},
        {"two words", bytes("GET HTTP/1.1\r\n\r\n"), incomplete, true},
        {"four words", bytes("GET /state now HTTP/1.1\r\n\r\n"), incomplete, true},
        {"tab is no separator", bytes("GET\t/state HTTP/1.1\r\n\r\n"), incomplete, true},
        {"HTTP/2", bytes("GET /state HTTP/2\r\n\r\n"), incomplete, true},
        {"version in lower case", bytes("GET /state http/1.1\r\n\r\n"), incomplete, true},
        {"blank line only", bytes("\r\n\r\n"), incomplete, true},
        {"query cut, escapes and fragment kept", bytes("GET /st%41te#x?a=1?b HTTP/1.1\r\n\r\n"),
            request(get, QStringLiteral("/st%41te#x"), {}, {}, 33)},
        {"headers: names lower-cased, values trimmed of blanks and tabs",
            bytes("GET /state HTTP/1.1\r\nAuthorization: \t Bearer abc \t\r\nX-Empty:\r\nOrigin: http://example.test\r\n\r\n"),
            request(get, kState,
                {{QStringLiteral("authorization"), QStringLiteral("Bearer abc")}, {QStringLiteral("x-empty"), QString()},
                    {QStringLiteral("origin"), QStringLiteral("http://example.test")}},
                {}, 93)},
        {"value splits at the first colon", bytes("GET / HTTP/1.1\r\nHost: a:7520\r\n\r\n"),
            request(get, QStringLiteral("/"), {{QStringLiteral("host"), QStringLiteral("a:7520")}}, {}, 32)},
        {"name not trimmed", bytes("GET / HTTP/1.1\r\n Content-Length : 3\r\n\r\nabc"),
            request(get, QStringLiteral("/"), {{QStringLiteral(" content-length "), QStringLiteral("3")}}, {}, 39)},
        {"later header wins", bytes("GET / HTTP/1.1\r\nX-A: 1\r\nx-a: 2\r\n\r\n"),
            request(get, QStringLiteral("/"), {{QStringLiteral("x-a"), QStringLiteral("2")}}, {}, 34)},
        {"header line without colon", bytes("GET /state HTTP/1.1\r\nHost: a\r\nbroken\r\n\r\n"), incomplete, true},
        {"bare LF is no line end", bytes("GET / HTTP/1.1\r\nA: b\nC: d\r\n\r\n"),
            request(get, QStringLiteral("/"), {{QStringLiteral("a"), QStringLiteral("b\nC: d")}}, {}, 29)},
        {"bare LF in the request line", bytes("GET / HTTP/1.1\nHost: a\r\n\r\n"), incomplete, true},
        {"UTF-8 header value", bytes("GET / HTTP/1.1\r\nX-Name: Ger\xC3\xA4t\r\n\r\n"),
            request(get, QStringLiteral("/"), {{QStringLiteral("x-name"), QStringLiteral("Gerät")}}, {}, 34)},
        {"invalid UTF-8 byte", bytes("GET / HTTP/1.1\r\nX-Name: Ger\xE4t\r\n\r\n"), incomplete, true},
        {"overlong UTF-8", bytes("GET /\xC0\xAF HTTP/1.1\r\n\r\n"), incomplete, true},
        {"UTF-8 surrogate", bytes("GET /\xED\xA0\x80 HTTP/1.1\r\n\r\n"), incomplete, true},
        {"UTF-8 cut before the marker", bytes("GET / HTTP/1.1\r\nX: \xC3\r\n\r\n"), incomplete, true},
        {"body bytes need not be UTF-8", bytes("POST /pair HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xFF\xFE"),
            request(post, QStringLiteral("/pair"), {{QStringLiteral("content-length"), QStringLiteral("2")}}, bytes("\xFF\xFE"), 44)},
        {"body short of its length", bytes("POST /pair HTTP/1.1\r\nContent-Length: 12\r\n\r\n12345"), incomplete},
        {"bytes beyond the body ignored", bytes("POST /pair HTTP/1.1\r\nContent-Length: 12\r\n\r\n123456789012345678XY"),
            request(post, QStringLiteral("/pair"), {{QStringLiteral("content-length"), QStringLiteral("12")}}, bytes("123456789012"), 55)},
        {"no length: following bytes are no body", bytes("POST /go HTTP/1.1\r\n\r\n{}"), request(post, QStringLiteral("/go"), {}, {}, 21)},
        {"later content length counts", bytes("POST /go HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"),
            request(post, QStringLiteral("/go"), {{QStringLiteral("content-length"), QStringLiteral("2")}}, bytes("ab"), 61)},
    };
}

TEST(HTTPRequestTest, ParsesWholeBuffers)
{
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        // The whole buffer arrives at once here; the next test feeds the same cases in pieces.
        expectResult(HTTPRequest::parse(c.bytes), c);
    }
}

// Every prefix parsed in one piece must agree with the same bytes fed one by
// one: the resumed marker search may miss nothing that straddles two chunks.
TEST(HTTPRequestTest, ByteByByteAgreesWithWholeBufferAtEveryPrefix)
{
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        HTTPRequestParser parser;
        // n is the length of the prefix seen so far, and the byte at n - 1 is the one just added.
        // Bytes that follow a complete request are fed too and must leave the result as it is.
        for (qsizetype n = 1; n <= c.bytes.size(); ++n) {
            const HTTPRequest::ParseResult expected = HTTPRequest::parse(c.bytes.first(n));
            EXPECT_EQ(parser.append(c.bytes.sliced(n - 1, 1)), expected) << "after " << n << " bytes";
        }
        // For the empty buffer the loop does not run, so this also checks that a parser which was
        // given nothing reports incomplete.
        expectResult(parser.result(), c);
    }
}

// Accepted are ASCII digits with at most one sign, as long as the value lies between 0 and 65536.
// An empty value counts as 0, and so does -0. Signs alone, lists, hex, exponents and digits of
// other scripts are refused.
TEST(HTTPRequestTest, ContentLengthForms)
{
    struct Case {
        const char* value;
        std::optional<qsizetype> length; // none: invalid
    };
    const Case cases[] = {
        {"", 0},
        {"5", 5},
        {"+5", 5},
        {"-0", 0},
        {"0005", 5},
        {"65536", 65536},
        {"65537", std::nullopt},
        {"-1", std::nullopt},
        {"-9223372036854775808", std::nullopt},
        {"9223372036854775807", std::nullopt},
        // Malformed or out of range: no length at all, so the request is refused.
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"5a", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"5 5", std::nullopt},
        {"12, 12", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"\xD9\xA5", std::nullopt}, // ARABIC-INDIC DIGIT FIVE
        {"\xEF\xBC\x95", std::nullopt}, // FULLWIDTH DIGIT FIVE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starting from a QByteArray makes + join bytes, so the non-ASCII digits reach the parser
        // unchanged.
        const QByteArray head = QByteArray("POST /pair HTTP/1.1\r\nContent-Length: ") + c.value + "\r\n\r\n";
        // Longer than the largest accepted length, so a missing body can never be the cause of an
        // incomplete result.
        const QByteArray body(70000, 'x');
        const HTTPRequest::ParseResult result = HTTPRequest::parse(head + body);
        if (!c.length) {
            EXPECT_TRUE(result.isInvalid());
            // A refused length has no body to measure.
            continue;
        }
        ASSERT_NE(result.complete(), nullptr);
        EXPECT_EQ(result.complete()->request.body.size(), *c.length);
        // The surplus of the 70000 bytes must not be counted: for a length of 5 it is the head
        // plus 5.
        EXPECT_EQ(result.complete()->consumed, head.size() + *c.length);
        // A length of 0 has no shorter body, and first(-1) would be out of range.
        if (*c.length > 0) {
            // One byte short of the announced length has to mean waiting for more, not a shortened
            // body.
            EXPECT_TRUE(HTTPRequest::parse(head + body.first(*c.length - 1)).isIncomplete());
        }
    }
}

// A header block padded with a long header so that its blank line ends at `end`.
QByteArray headerBlockEndingAt(qsizetype end, const QByteArray& start = "GET /state HTTP/1.1\r\nX-Fill: ")
{
    // The 4 bytes taken off are the two line ends after the filler. For 65536 and the default
    // start of 29 bytes that leaves 65503 fill characters. end must be at least start.size() + 4,
    // or the block cannot end there.
    return start + QByteArray(end - start.size() - 4, 'a') + "\r\n\r\n";
}

TEST(HTTPRequestTest, SizeLimitOfTheHeaderBlock)
{
    // Without a blank line the parser waits as long as the limit is not passed, even if the bytes
    // could never form a request. One byte more and no blank line can end within the limit.
    EXPECT_TRUE(HTTPRequest::parse(QByteArray(65536, 'a')).isIncomplete());
    EXPECT_TRUE(HTTPRequest::parse(QByteArray(65537, 'a')).isInvalid());

    const QByteArray fits = headerBlockEndingAt(HTTPRequest::maxSize);
    // Ties maxSize to the number used in this test. A block that ends exactly on the limit is
    // still accepted.
    ASSERT_EQ(fits.size(), 65536);
    ASSERT_NE(HTTPRequest::parse(fits).complete(), nullptr);
    EXPECT_EQ(HTTPRequest::parse(fits).complete()->consumed, 65536);

    // A blank line that ends past the limit is refused whether it arrives in
    // the same chunk as the rest or after the limit was reached.
    const QByteArray tooLong = headerBlockEndingAt(HTTPRequest::maxSize + 1);
    EXPECT_TRUE(HTTPRequest::parse(tooLong).isInvalid());
    HTTPRequestParser parser;
    // Only the final LF is missing, so the block is not yet decided. The next byte completes the
    // blank line at 65537, one past the limit.
    EXPECT_TRUE(parser.append(tooLong.first(65536)).isIncomplete());
    EXPECT_TRUE(parser.append(tooLong.sliced(65536)).isInvalid());
}

TEST(HTTPRequestTest, ChunksSplitAnywhereGiveTheSameResult)
{
    // Header block and body each fill their own limit of 65536, which shows that the two are not
    // added up. The four bytes of the tail belong to neither.
    const QByteArray large = headerBlockEndingAt(HTTPRequest::maxSize, "PUT /x HTTP/1.1\r\nContent-Length: 65536\r\nX-Fill: ")
        + QByteArray(65536, 'b') + "tail";
    const HTTPRequest::ParseResult whole = HTTPRequest::parse(large);
    ASSERT_NE(whole.complete(), nullptr);
    EXPECT_EQ(whole.complete()->consumed, 2 * 65536);

    // The sizes move the cuts around the blank line that ends at 65536: 65535 separates its last
    // CR from the LF, and 4096 cuts right behind it (16 * 4096). The small ones split it in other
    // places.
    for (const qsizetype chunk : {1, 2, 3, 5, 4096, 65535}) {
        SCOPED_TRACE(chunk);
        HTTPRequestParser parser;
        for (qsizetype at = 0; at < large.size(); at += chunk) {
            // The last chunk is usually shorter than the others, and sliced() must not reach past
            // the end.
            parser.append(QByteArrayView(large).sliced(at, std::min(chunk, large.size() - at)));
        }
        // The result is read after the last chunk, so the tail has been appended too without
        // changing it.
        EXPECT_EQ(parser.result(), whole);
    }
}

TEST(HTTPRequestTest, DecidedResultNoLongerChanges)
{
    HTTPRequestParser parser;
    // Kept as a value of its own, so the comparison below is with the result as it was before the
    // second append.
    const HTTPRequest::ParseResult first = parser.append("GET /state HTTP/1.1\r\n\r\n");
    ASSERT_NE(first.complete(), nullptr);
    // The second request is not parsed: the parser still answers with the first one.
    EXPECT_EQ(parser.append("GET /other HTTP/1.1\r\n\r\n"), first);

    // A refusal is just as final: a well-formed request after it does not revive the parser.
    HTTPRequestParser refused;
    ASSERT_TRUE(refused.append("nonsense\r\n\r\n").isInvalid());
    EXPECT_TRUE(refused.append("GET /state HTTP/1.1\r\n\r\n").isInvalid());
}

TEST(HTTPRequestTest, BearerToken)
{
    struct Case {
        const char* name;
        std::optional<QString> authorization; // none: no header
        // None means that there is no bearer scheme, while an empty string means that the scheme
        // is there with nothing after it. The word must be followed by a blank; a tab or another
        // letter does not do.
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"no header", std::nullopt, std::nullopt},
        {"blanks around the token", QStringLiteral("Bearer  abc "), QStringLiteral("abc")},
        {"scheme in any case, token case kept", QStringLiteral("bEaReR XyZ"), QStringLiteral("XyZ")},
        {"tab after the token", QStringLiteral("BEARER t\t"), QStringLiteral("t")},
        {"empty token", QStringLiteral("Bearer   "), QString()},
        {"basic scheme", QStringLiteral("Basic abc"), std::nullopt},
        {"scheme word alone", QStringLiteral("Bearer"), std::nullopt},
        {"tab after the scheme word", QStringLiteral("Bearer\tabc"), std::nullopt},
        {"scheme inside a word", QStringLiteral("Bearerabc"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequest request{QStringLiteral("GET"), kState};
        if (c.authorization) {
            // The request is built by hand, so the name has to be in lower case, the form in which
            // parse() stores it.
            request.headers.insert(QStringLiteral("authorization"), *c.authorization);
        }
        EXPECT_EQ(request.bearerToken(), c.token);
    }

    // The whole path once: parse() lower-cases the header name and trims the value, then
    // bearerToken() drops the second blank after the scheme and keeps the case of the token.
    const auto parsed = HTTPRequest::parse("GET /state HTTP/1.1\r\nAUTHORIZATION: Bearer  0a1B \r\n\r\n");
    ASSERT_NE(parsed.complete(), nullptr);
    EXPECT_EQ(parsed.complete()->request.bearerToken(), QStringLiteral("0a1B"));
}

} // namespace
} // namespace vorlane
