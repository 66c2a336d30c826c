/*
 * Checks the WebSocket framing of both directions byte by byte. Frames for sending are compared
 * with their exact bytes, while masked() builds client frames for a WebSocketFrameReader, which
 * turns appended bytes into events. A reader keeps partial frames and open fragments between
 * calls, and after a close or a violation it has ended and reports nothing more.
 */
#include "Remote/WebSocketFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::test {
namespace {

using Event = WebSocketFrameReader::Event;
using Kind = Event::Kind;

// Builds one client frame. The first byte holds the final flag (0x80) and the opcode, so 0x01
// opens a fragmented text and 0x80 ends it. Payloads must stay below 65,536 bytes, as the 64-bit
// length form is not built.
QByteArray masked(int firstByte, const QByteArray& payload)
{
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    QByteArray frame;
    frame.append(char(firstByte));
    if (payload.size() < 126) {
        frame.append(char(0x80 | payload.size()));
    } else {
        // 126 announces a 16-bit length, high byte first: 300 bytes give 0xFE, 0x01, 0x2C.
        frame.append(char(0x80 | 126));
        frame.append(char(payload.size() >> 8));
        frame.append(char(payload.size() & 0xFF));
    }
    frame.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i) {
        frame.append(char(payload[i] ^ mask[i % 4]));
    }
    return frame;
}

// The answer is the Base64 text of a SHA-1 hash over the nonce and the protocol's fixed GUID.
TEST(WebSocketFramesTest, AcceptKeyOfTheWellKnownSampleNonce)
{
    EXPECT_EQ(WebSocketFrames::acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketFramesTest, ServerFramesUseTheShortestLength)
{
    EXPECT_EQ(WebSocketFrames::text("hi"), QByteArray("\x81\x02hi"));
    EXPECT_EQ(WebSocketFrames::text(QByteArray(300, 'a')).left(4), QByteArray("\x81\x7e\x01\x2c"));
    // 70,000 is 0x11170 and does not fit into 16 bits, so 0x7f and eight length bytes follow. The
    // size is given because the literal contains zero bytes.
    EXPECT_EQ(WebSocketFrames::text(QByteArray(70'000, 'a')).left(10),
        QByteArray("\x81\x7f\x00\x00\x00\x00\x00\x01\x11\x70", 10));
    EXPECT_EQ(WebSocketFrames::close(1008), QByteArray("\x88\x02\x03\xf0"));
}

TEST(WebSocketFrameReaderTest, ReportsEveryFrameHoweverTheBytesAreSplit)
{
    // A text in three fragments with a ping in between, then a pong, a binary message and a close
    // with 0x03E9, which is 1001. A message is reported at its last fragment, so the ping comes
    // first; its event carries no contents.
    const QByteArray stream = masked(0x01, "Hal") + masked(0x89, "abc") + masked(0x00, QByteArray(300, 'l'))
        + masked(0x80, "o") + masked(0x8A, "") + masked(0x82, "x") + masked(0x88, QByteArray("\x03\xe9", 2));
    // The ping comes between the fragments of the first message.
    const std::vector<Event> expected = {
        {Kind::ping, "abc", 0},
        {Kind::message, {}, 0},
        {Kind::pong, {}, 0},
        {Kind::message, {}, 0},
        {Kind::close, {}, 1001},
    };
    // Single bytes split every header and length, 7 cuts at shifting places, and the full size
    // delivers everything in one call.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(7), stream.size()}) {
        SCOPED_TRACE(chunk);
        WebSocketFrameReader reader(0x10000);
        std::vector<Event> events;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            for (Event& event : reader.append(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)))) {
                events.push_back(std::move(event));
            }
        }
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(reader.hasEnded());
    }
}

// Each case runs against a limit of 1000 bytes. The two fragments of 600 fit one by one, but their
// sum of 1200 does not, so the limit holds for the whole message.
TEST(WebSocketFrameReaderTest, ViolationsEndReadingWithTheirCloseCode)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        quint16 code;
    };
    const Case cases[] = {
        {"unmasked", QByteArray("\x81\x01x", 3), WebSocketFrames::protocolError},
        {"reserved bit", masked(0xC1, "x"), WebSocketFrames::protocolError},
        {"unknown opcode", masked(0x83, "x"), WebSocketFrames::protocolError},
        {"fragmented ping", masked(0x09, "x"), WebSocketFrames::protocolError},
        {"ping of 126 bytes", masked(0x89, QByteArray(126, 'p')), WebSocketFrames::protocolError},
        {"continuation without a start", masked(0x80, "x"), WebSocketFrames::protocolError},
        {"new message inside a fragmented one", masked(0x01, "x") + masked(0x81, "y"), WebSocketFrames::protocolError},
        {"close with one byte", masked(0x88, "x"), WebSocketFrames::protocolError},
        {"close with code 1005", masked(0x88, QByteArray("\x03\xed", 2)), WebSocketFrames::protocolError},
        {"message over the limit in fragments", masked(0x01, QByteArray(600, 'a')) + masked(0x80, QByteArray(600, 'a')),
            WebSocketFrames::messageTooBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketFrameReader reader(1000);
        // A valid ping follows the bad bytes. The violation must still be the last event, so
        // nothing behind it is read, neither in this call nor in the next.
        const std::vector<Event> events = reader.append(c.bytes + masked(0x89, "after"));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), (Event{Kind::violation, {}, c.code}));
        EXPECT_TRUE(reader.hasEnded());
        EXPECT_TRUE(reader.append(masked(0x89, "more")).empty());
    }
}

} // namespace
} // namespace vorlane::test
