/*
 * Builds JSON error answers and turns a response into the bytes to send. error() goes through
 * json() and so keeps the default content type, while serialized() takes the status line's text
 * from reasonPhrase().
 */
#include "Remote/HTTPResponse.h"

#include <QJsonObject>

namespace vorlane {

HTTPResponse HTTPResponse::error(int status, const QString& message)
{
    return json(QJsonValue(QJsonObject{{QStringLiteral("error"), message}}), status);
}

QByteArray HTTPResponse::serialized() const
{
    QByteArray bytes;
    // A 200 with the default content type puts 103 bytes plus the length's digits before the body,
    // so 128 spares a regrow.
    bytes.reserve(128 + body.size());
    bytes.append("HTTP/1.1 ")
        .append(QByteArray::number(status))
        .append(' ')
        .append(reasonPhrase(status).toUtf8())
        .append("\r\nContent-Type: ")
        .append(contentType.toUtf8())
        .append("\r\nContent-Length: ")
        .append(QByteArray::number(body.size()))
        .append("\r\nConnection: close\r\n\r\n")
        .append(body);
    return bytes;
}

QString reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 429:
        return QStringLiteral("Too Many Requests");
    default:
        return QStringLiteral("Error");
    }
}

} // namespace vorlane
