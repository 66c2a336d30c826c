/*
 * Builds the server's frames and reads the tablet's with a state machine fed by arriving bytes.
 * append() alternates between collecting a header and consuming a payload; startPayload() and
 * finishFrame() make the transitions. All progress lives in members, so a frame may be split at
 * any byte between two calls. Data payloads are only counted, while control payloads are unmasked
 * and kept until their frame is complete. end() stops the reader for good, after which append()
 * returns no events.
 */
#include "Remote/WebSocketFrames.h"

#include <QCryptographicHash>

#include <algorithm>

namespace vorlane {

namespace {

// Bit 0x8 separates control frames from data frames; the reader tests that bit instead of
// comparing opcodes.
constexpr int opContinuation = 0x0;
constexpr int opText = 0x1;
constexpr int opBinary = 0x2;
constexpr int opClose = 0x8;
constexpr int opPing = 0x9;
constexpr int opPong = 0xA;
// The largest length the 7-bit field holds directly, since 126 and 127 announce an extended
// length.
constexpr qsizetype maxControlPayload = 125;

QByteArray frame(int opcode, QByteArrayView payload)
{
    QByteArray bytes;
    const auto size = quint64(payload.size());
    // The header takes at most 10 bytes: two fixed ones and eight of extended length.
    bytes.reserve(payload.size() + 10);
    bytes.append(char(0x80 | opcode));
    // The shortest form that fits is used, high byte first: 125 is a single byte, 300 becomes 126,
    // 0x01, 0x2C, and 65536 becomes 127 with eight bytes.
    if (size < 126) {
        bytes.append(char(size));
    } else if (size <= 0xFFFF) {
        bytes.append(char(126));
        bytes.append(char(size >> 8));
        bytes.append(char(size & 0xFF));
    } else {
        bytes.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            bytes.append(char((size >> shift) & 0xFF));
        }
    }
    bytes.append(payload);
    return bytes;
}

// A code of 0, which finishFrame() uses for a payload too short to hold one, fails here as well.
bool isSendableCloseCode(quint16 code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

} // namespace

QByteArray WebSocketFrames::text(QByteArrayView utf8)
{
    return frame(opText, utf8);
}

QByteArray WebSocketFrames::ping(QByteArrayView payload)
{
    // A longer payload is cut, because a control frame must not use an extended length.
    return frame(opPing, payload.first(std::min(payload.size(), maxControlPayload)));
}

QByteArray WebSocketFrames::pong(QByteArrayView payload)
{
    return frame(opPong, payload.first(std::min(payload.size(), maxControlPayload)));
}

QByteArray WebSocketFrames::close(quint16 code)
{
    const char payload[2] = {char(code >> 8), char(code & 0xFF)};
    return frame(opClose, QByteArrayView(payload, 2));
}

QByteArray WebSocketFrames::acceptKey(QByteArrayView clientKey)
{
    // The key is hashed as the text the client sent, not decoded first. The appended constant is
    // fixed by the protocol.
    QByteArray keyed = clientKey.toByteArray();
    keyed.append("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    return QCryptographicHash::hash(keyed, QCryptographicHash::Sha1).toBase64();
}

std::vector<WebSocketFrameReader::Event> WebSocketFrameReader::append(QByteArrayView bytes)
{
    std::vector<Event> events;
    qsizetype at = 0;
    while (at < bytes.size() && !m_hasEnded) {
        if (!m_inPayload) {
            // Bytes enter the header singly, because its length is known only after the second one
            // and payload bytes must not slip in.
            m_header.append(bytes[at++]);
            // Checked once, as soon as both fixed bytes are there, so a bad frame is refused
            // before its length or mask arrives.
            if (m_header.size() == 2) {
                const auto first = quint8(m_header[0]);
                const auto second = quint8(m_header[1]);
                m_isFinal = (first & 0x80) != 0;
                m_opcode = first & 0x0F;
                const bool isControl = (m_opcode & 0x8) != 0;
                const bool isKnown = m_opcode == opContinuation || m_opcode == opText || m_opcode == opBinary
                    || m_opcode == opClose || m_opcode == opPing || m_opcode == opPong;
                // Control frames are exempt from the order check: a ping may come between two
                // fragments of a message.
                const bool outOfOrder = (m_opcode == opContinuation && !m_inMessage)
                    || ((m_opcode == opText || m_opcode == opBinary) && m_inMessage);
                // A client that does not mask lets a script steer what
                // proxies on the way see; such a peer is not a tablet.
                const bool isMasked = (second & 0x80) != 0;
                if ((first & 0x70) != 0 || !isKnown || outOfOrder || !isMasked
                    || (isControl && (!m_isFinal || (second & 0x7F) > maxControlPayload))) {
                    end(events, Event::Kind::violation, WebSocketFrames::protocolError);
                    break;
                }
            }
            if (headerComplete()) {
                startPayload(events);
            }
            continue;
        }
        const auto take = qsizetype(std::min<quint64>(m_payloadLeft, quint64(bytes.size() - at)));
        if (m_opcode & 0x8) {
            for (qsizetype i = 0; i < take; ++i) {
                // The mask position counts from the start of the payload, not of this chunk: after
                // 3 bytes in an earlier call, the next byte uses m_mask[3].
                m_control.append(char(bytes[at + i] ^ m_mask[(m_payloadRead + quint64(i)) % 4]));
            }
        }
        at += take;
        m_payloadRead += quint64(take);
        m_payloadLeft -= quint64(take);
        if (m_payloadLeft == 0) {
            finishFrame(events);
        }
    }
    return events;
}

bool WebSocketFrameReader::headerComplete()
{
    if (m_header.size() < 2) {
        return false;
    }
    const int length = quint8(m_header[1]) & 0x7F;
    const qsizetype extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    // Two fixed bytes, the extended length and four mask bytes: 6, 8 or 14 in all. Testing for
    // equality is enough because append() asks after each byte.
    return m_header.size() == 2 + extended + 4;
}

void WebSocketFrameReader::startPayload(std::vector<Event>& events)
{
    const int length = quint8(m_header[1]) & 0x7F;
    quint64 size = quint64(length);
    qsizetype maskAt = 2;
    if (length == 126 || length == 127) {
        const int extended = length == 126 ? 2 : 8;
        size = 0;
        for (int i = 0; i < extended; ++i) {
            size = (size << 8) | quint8(m_header[2 + i]);
        }
        maskAt += extended;
        // The top bit must be clear; with it set, the size would turn negative as a qint64.
        if (size >> 63) {
            end(events, Event::Kind::violation, WebSocketFrames::protocolError);
            return;
        }
    }
    if (!(m_opcode & 0x8)) {
        // Subtracting avoids the overflow that adding a huge size could cause. With a limit of
        // 1000 and 900 bytes counted, a fragment of 101 is refused before its payload is read.
        if (size > quint64(m_maxMessageSize - m_messageSize)) {
            end(events, Event::Kind::violation, WebSocketFrames::messageTooBig);
            return;
        }
        m_messageSize += qint64(size);
    }
    std::copy_n(m_header.constData() + maskAt, 4, m_mask);
    m_header.clear();
    m_control.clear();
    m_inPayload = true;
    m_payloadLeft = size;
    m_payloadRead = 0;
    // An empty payload brings no byte that would lead append() to finish the frame, so it is
    // finished here.
    if (size == 0) {
        finishFrame(events);
    }
}

void WebSocketFrameReader::finishFrame(std::vector<Event>& events)
{
    m_inPayload = false;
    switch (m_opcode) {
    case opPing:
        events.push_back({Event::Kind::ping, m_control, 0});
        break;
    case opPong:
        events.push_back({Event::Kind::pong, {}, 0});
        break;
    case opClose:
        if (m_control.isEmpty()) {
            end(events, Event::Kind::close, WebSocketFrames::normalClosure);
        } else {
            const quint16 code
                = m_control.size() < 2 ? 0 : quint16((quint8(m_control[0]) << 8) | quint8(m_control[1]));
            if (isSendableCloseCode(code)) {
                end(events, Event::Kind::close, code);
            } else {
                end(events, Event::Kind::violation, WebSocketFrames::protocolError);
            }
        }
        break;
    default:
        // Only the final fragment resets the count, so the size limit runs over the whole message.
        // Control frames leave both message fields alone.
        if (m_isFinal) {
            m_inMessage = false;
            m_messageSize = 0;
            events.push_back({Event::Kind::message, {}, 0});
        } else {
            m_inMessage = true;
        }
        break;
    }
    m_control.clear();
}

void WebSocketFrameReader::end(std::vector<Event>& events, Event::Kind kind, quint16 code)
{
    m_hasEnded = true;
    m_header.clear();
    m_control.clear();
    events.push_back({kind, {}, code});
}

} // namespace vorlane
