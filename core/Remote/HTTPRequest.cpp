#include "Remote/HTTPRequest.h"

#include "Foundation/Text.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vorlane {

namespace {

constexpr QByteArrayView headerEndMarker("\r\n\r\n");

// An optional "+" or "-", then ASCII digits only, within the signed 64-bit
// range; empty means 0. Anything else is no length at all: taking it as 0
// would read the body as the next request, or leave it unread.
std::optional<qint64> contentLength(const QString& value)
{
    if (value.isEmpty()) {
        return 0;
    }
    QByteArray text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (i == 0 && (c == u'+' || c == u'-')) {
            if (c == u'-') {
                text.append('-');
            }
            continue;
        }
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        text.append(static_cast<char>(c));
    }
    const qsizetype digitsFrom = text.startsWith('-') ? 1 : 0;
    if (text.size() == digitsFrom) {
        return std::nullopt; // a sign alone
    }
    std::int64_t length = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), length);
    if (error != std::errc() || end != text.constData() + text.size()) {
        return std::nullopt;
    }
    return length;
}

struct ParsedHead {
    HTTPRequest request;
    qint64 contentLength = 0;
};

std::optional<ParsedHead> parseHead(QByteArrayView block)
{
    // QString::fromUtf8 replaces what it cannot decode; the header must be
    // valid UTF-8 as a whole, so check first. A leading byte order mark is kept
    // as sent rather than silently dropped.
    if (!block.isValidUtf8()) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(block);
    const QStringList lines = text.split(QStringLiteral("\r\n"));

    const QStringList words = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 3 || !words[2].startsWith(QLatin1StringView("HTTP/1."))) {
        return std::nullopt;
    }

    ParsedHead head;
    head.request.method = words[0];
    const qsizetype query = words[1].indexOf(u'?');
    head.request.path = query < 0 ? words[1] : words[1].first(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) {
            return std::nullopt;
        }
        // The name is not trimmed: "Content-Length : 5" names another header.
        head.request.headers.insert(line.first(colon).toLower(), trimmedBlanks(QStringView(line).sliced(colon + 1)).toString());
    }

    const std::optional<qint64> length = contentLength(head.request.headers.value(QStringLiteral("content-length")));
    if (!length || *length < 0 || *length > HTTPRequest::maxSize) {
        return std::nullopt;
    }
    head.contentLength = *length;
    return head;
}

} // namespace

HTTPRequest::ParseResult HTTPRequest::parse(QByteArrayView data)
{
    HTTPRequestParser parser;
    return parser.append(data);
}

std::optional<QString> HTTPRequest::bearerToken() const
{
    const auto found = headers.constFind(QStringLiteral("authorization"));
    if (found == headers.constEnd()) {
        return std::nullopt;
    }
    constexpr QLatin1StringView scheme("bearer ");
    if (!found->toLower().startsWith(scheme)) {
        return std::nullopt;
    }
    return trimmedBlanks(QStringView(*found).sliced(scheme.size())).toString();
}

const HTTPRequest::ParseResult& HTTPRequestParser::append(QByteArrayView chunk)
{
    if (!m_result.isIncomplete()) {
        return m_result;
    }
    m_buffer.append(chunk);

    if (!m_head) {
        // The blank line must end within the first maxSize bytes; a block that
        // ends later is refused however the bytes were split into chunks.
        const QByteArrayView searchable = QByteArrayView(m_buffer).first(std::min(m_buffer.size(), HTTPRequest::maxSize));
        const qsizetype marker = searchable.indexOf(headerEndMarker, m_searchFrom);
        if (marker < 0) {
            if (m_buffer.size() > HTTPRequest::maxSize) {
                return finish({HTTPRequest::ParseResult::Invalid{}});
            }
            // The marker may straddle this chunk and the next.
            m_searchFrom = std::max<qsizetype>(0, searchable.size() - (headerEndMarker.size() - 1));
            return m_result;
        }
        std::optional<ParsedHead> parsed = parseHead(searchable.first(marker));
        if (!parsed) {
            return finish({HTTPRequest::ParseResult::Invalid{}});
        }
        m_head = Head{std::move(parsed->request), marker + headerEndMarker.size(), parsed->contentLength};
    }

    const qsizetype end = m_head->headerEnd + m_head->contentLength;
    if (m_buffer.size() < end) {
        return m_result;
    }
    HTTPRequest request = std::move(m_head->request);
    request.body = m_buffer.sliced(m_head->headerEnd, m_head->contentLength);
    return finish({HTTPRequest::ParseResult::Complete{std::move(request), end}});
}

const HTTPRequest::ParseResult& HTTPRequestParser::finish(HTTPRequest::ParseResult result)
{
    m_result = std::move(result);
    m_head.reset();
    m_buffer = QByteArray();
    return m_result;
}

} // namespace vorlane
