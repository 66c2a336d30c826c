#pragma once

#include "Remote/RemoteAPI.h"

#include <QByteArray>
#include <QString>

namespace vorlane {

// One answer to the remote tablet. The connection is closed after it.
struct HTTPResponse {
    int status = 200;
    QByteArray body;
    QString contentType = QStringLiteral("application/json; charset=utf-8");

    // The value as compact JSON with sorted keys. A value that cannot be
    // written (a non-finite number) gives an empty body with the same status.
    template <class T>
    static HTTPResponse json(const T& value, int status);
    // {"error": message}: the form of every refusal of the remote interface.
    static HTTPResponse error(int status, const QString& message);

    // The bytes on the wire: status line, Content-Type, Content-Length,
    // "Connection: close", a blank line and the body. No other header.
    QByteArray serialized() const;

    friend bool operator==(const HTTPResponse&, const HTTPResponse&) = default;
};

// "OK", "Not Found" …; "Error" for every status without a phrase of its own.
QString reasonPhrase(int status);

template <class T>
HTTPResponse HTTPResponse::json(const T& value, int status)
{
    return HTTPResponse{status, RemoteAPI::encoded(value).value_or(QByteArray())};
}

} // namespace vorlane
