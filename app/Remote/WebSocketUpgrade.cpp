/*
 * Reads the header block of a WebSocket upgrade request out of the raw bytes, then judges it.
 * inspect() is called with everything received from the start of the connection until its kind is
 * no longer incomplete. Its stored method and headers then feed fault(), which decides whether
 * switching is possible, and acceptKey(), which derives the answer's key from the same header.
 * Nothing is consumed here: headerSize tells the caller where the request ends.
 */
#include "Remote/WebSocketUpgrade.h"

#include "Foundation/Text.h"
#include "Remote/HTTPRequest.h"
#include "Remote/WebSocketFrames.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace vorlane {

namespace {

constexpr QByteArrayView headerEndMarker("\r\n\r\n");

WebSocketUpgrade invalid()
{
    return WebSocketUpgrade{WebSocketUpgrade::Kind::invalid, {}, {}, 0};
}

// A comma-separated header value holds the token, in any letter case.
bool listsToken(const QHash<QString, QString>& headers, const QString& name, QLatin1StringView token)
{
    // A missing header gives an empty item, which matches no token. "keep-alive, Upgrade" matches
    // "upgrade" through its second item.
    const QStringList items = headers.value(name).split(u',');
    return std::any_of(items.cbegin(), items.cend(),
        [token](const QString& item) { return trimmedBlanks(item).compare(token, Qt::CaseInsensitive) == 0; });
}

} // namespace

WebSocketUpgrade WebSocketUpgrade::inspect(QByteArrayView received, qsizetype* searchFrom)
{
    const QByteArrayView searchable = received.first(std::min(received.size(), HTTPRequest::maxSize));
    const qsizetype from = searchFrom ? std::min(*searchFrom, searchable.size()) : 0;
    const qsizetype marker = searchable.indexOf(headerEndMarker, from);
    if (marker < 0) {
        // Exactly maxSize bytes without a blank line still count as incomplete; one more byte
        // makes the request invalid.
        if (received.size() > HTTPRequest::maxSize) {
            return invalid();
        }
        // With 100 bytes scanned, the next search starts at 97, since up to three bytes of the
        // marker may already be here.
        if (searchFrom) {
            // The marker may straddle what has arrived and what follows.
            *searchFrom = std::max<qsizetype>(0, searchable.size() - (headerEndMarker.size() - 1));
        }
        return {};
    }

    const QByteArrayView block = searchable.first(marker);
    if (!block.isValidUtf8()) {
        return invalid();
    }
    // An initial byte order mark is kept as a character, so it becomes part of the method and
    // fault() rejects it as not GET.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(block);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 3 || !words[2].startsWith(QLatin1StringView("HTTP/1."))) {
        return invalid();
    }

    // For "GET / HTTP/1.1", one header "A: b" and the blank line, the marker is at 20 and
    // headerSize is 24.
    WebSocketUpgrade result{Kind::complete, words[0], {}, marker + headerEndMarker.size()};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) {
            return invalid();
        }
        const QString name = line.first(colon).toLower();
        if (!result.headers.contains(name)) {
            result.headers.insert(name, trimmedBlanks(QStringView(line).sliced(colon + 1)).toString());
        }
    }
    return result;
}

WebSocketUpgrade::Fault WebSocketUpgrade::fault() const
{
    // A missing key decodes to zero bytes and fails the length check below, as does one of any
    // length but 16.
    const QByteArray::FromBase64Result key = QByteArray::fromBase64Encoding(
        headers.value(QStringLiteral("sec-websocket-key")).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const bool asksToSwitch = listsToken(headers, QStringLiteral("upgrade"), QLatin1StringView("websocket"))
        && listsToken(headers, QStringLiteral("connection"), QLatin1StringView("upgrade"));
    if (method != QLatin1StringView("GET") || !asksToSwitch || !key || key.decoded.size() != 16) {
        return Fault::malformed;
    }
    if (headers.value(QStringLiteral("sec-websocket-version")) != QLatin1StringView("13")) {
        return Fault::wrongVersion;
    }
    return Fault::none;
}

QByteArray WebSocketUpgrade::acceptKey() const
{
    return WebSocketFrames::acceptKey(headers.value(QStringLiteral("sec-websocket-key")).toLatin1());
}

} // namespace vorlane
