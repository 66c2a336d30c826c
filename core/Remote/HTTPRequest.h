#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace vorlane {

// One request of the remote tablet: the small subset of HTTP/1.1 it speaks,
// one request per connection.
struct HTTPRequest {
    // The largest header block that is waited for (its blank line included) and
    // the largest accepted content length, in bytes.
    static constexpr qsizetype maxSize = 0x10000;

    struct ParseResult;

    QString method; // as sent, case kept
    QString path; // the request target before its first "?", not decoded
    QHash<QString, QString> headers; // names lower-cased, values trimmed; a later line wins
    QByteArray body;

    // Parses the bytes received so far on one connection, from the start of the
    // buffer. Never throws and never reads past the buffer. A connection that
    // receives in chunks uses HTTPRequestParser, which does not read the same
    // bytes twice.
    static ParseResult parse(QByteArrayView data);

    // The token of an "authorization" header of the bearer scheme (the scheme
    // word in any case, the token as sent, trimmed; possibly empty), else none.
    std::optional<QString> bearerToken() const;

    friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

struct HTTPRequest::ParseResult {
    // A whole request; `consumed` counts the bytes from the start of the buffer
    // through the end of the body. Bytes beyond it are not part of the request.
    struct Complete {
        HTTPRequest request;
        qsizetype consumed = 0;
        friend bool operator==(const Complete&, const Complete&) = default;
    };
    // More bytes are needed.
    struct Incomplete {
        friend bool operator==(const Incomplete&, const Incomplete&) = default;
    };
    // The bytes can never become a valid request.
    struct Invalid {
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };

    std::variant<Complete, Incomplete, Invalid> payload = Incomplete{};

    const Complete* complete() const { return std::get_if<Complete>(&payload); }
    bool isIncomplete() const { return std::holds_alternative<Incomplete>(payload); }
    bool isInvalid() const { return std::holds_alternative<Invalid>(payload); }

    friend bool operator==(const ParseResult&, const ParseResult&) = default;
};

// Reads one request from the bytes of one connection as they arrive. Every
// byte is examined once: the search for the end of the header block resumes
// where the last chunk left it, and the header block is parsed once, so a
// client that trickles its request byte by byte costs linear time. Once the
// result is complete or invalid it no longer changes and further bytes are
// not kept.
class HTTPRequestParser {
public:
    // Appends a received chunk and returns the result for everything received
    // so far; the same result as HTTPRequest::parse of the whole buffer.
    const HTTPRequest::ParseResult& append(QByteArrayView chunk);

    const HTTPRequest::ParseResult& result() const { return m_result; }
    // The request without its body while the header block is whole and the
    // body is still incomplete; none before and after.
    const HTTPRequest* head() const { return m_head ? &m_head->request : nullptr; }

private:
    struct Head {
        HTTPRequest request; // without body
        qsizetype headerEnd = 0; // offset of the first body byte
        qsizetype contentLength = 0;
    };

    const HTTPRequest::ParseResult& finish(HTTPRequest::ParseResult result);

    QByteArray m_buffer;
    qsizetype m_searchFrom = 0;
    std::optional<Head> m_head;
    HTTPRequest::ParseResult m_result;
};

} // namespace vorlane
