#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

namespace vorlane {

// The server's side of the WebSocket framing the tablets speak (protocol
// version 13): the frames the server writes, the key of its handshake answer,
// and a reader for what a tablet sends.
namespace WebSocketFrames {

// Close codes the server sends.
constexpr quint16 normalClosure = 1000;
constexpr quint16 goingAway = 1001;
constexpr quint16 protocolError = 1002;
constexpr quint16 policyViolation = 1008;
constexpr quint16 messageTooBig = 1009;

// Server frames are never masked and always final.
QByteArray text(QByteArrayView utf8);
QByteArray ping(QByteArrayView payload = {});
QByteArray pong(QByteArrayView payload);
QByteArray close(quint16 code);

// The Sec-WebSocket-Accept value for the client's Sec-WebSocket-Key.
QByteArray acceptKey(QByteArrayView clientKey);

} // namespace WebSocketFrames

// Reads a tablet's frames as the bytes arrive. The server ignores what tablets
// say, so the payload of data frames is skipped, never kept: memory stays at
// one frame header and one control payload (at most 125 bytes) whatever the
// tablet sends. The first violation ends reading; later bytes are ignored.
class WebSocketFrameReader {
public:
    struct Event {
        enum class Kind {
            ping, // payload: the ping's data, to be echoed in the pong
            pong,
            message, // a whole text or binary message arrived (content dropped)
            close, // code: the tablet's close code, or normalClosure when it gave none
            violation, // code: the close code that answers it
        };
        Kind kind = Kind::message;
        QByteArray payload;
        quint16 code = 0;
        friend bool operator==(const Event&, const Event&) = default;
    };

    // `maxMessageSize`: the most payload bytes one message may carry, over
    // all its fragments; more is a violation answered with messageTooBig.
    explicit WebSocketFrameReader(qint64 maxMessageSize) : m_maxMessageSize(maxMessageSize) {}

    // The events completed by `bytes`, in order. Unmasked frames, reserved
    // bits, unknown opcodes, fragmented or oversized control frames and
    // fragments out of order are protocol errors.
    std::vector<Event> append(QByteArrayView bytes);

    bool hasEnded() const { return m_hasEnded; }

private:
    bool headerComplete();
    void startPayload(std::vector<Event>& events);
    void finishFrame(std::vector<Event>& events);
    void end(std::vector<Event>& events, Event::Kind kind, quint16 code);

    qint64 m_maxMessageSize;
    QByteArray m_header; // the current frame's header while it arrives
    bool m_inPayload = false;
    bool m_isFinal = false;
    int m_opcode = 0;
    char m_mask[4] = {};
    quint64 m_payloadLeft = 0;
    quint64 m_payloadRead = 0;
    QByteArray m_control; // a control frame's payload, unmasked
    bool m_inMessage = false; // a fragmented message waits for its continuation
    qint64 m_messageSize = 0;
    bool m_hasEnded = false;
};

} // namespace vorlane
