#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace vorlane {

// What the bytes received so far on the WebSocket port say about the upgrade
// request: whether its header block is whole, malformed, or which headers it
// carries. The server looks at them before the WebSocket library sees them, so
// that a tablet without a paired token never gets the protocol switch.
struct WebSocketUpgrade {
    enum class Kind {
        incomplete, // the blank line has not arrived yet
        invalid, // no request line, a header line without a colon, no UTF-8, or
                 // no blank line within the first HTTPRequest::maxSize bytes
        complete,
    };

    // What stands in the way of switching a complete upgrade request.
    enum class Fault {
        none,
        malformed, // not GET, no "Upgrade: websocket", no "Connection: Upgrade", no 16-byte key
        wrongVersion, // a protocol version other than 13
    };

    Kind kind = Kind::incomplete;
    QString method; // as sent
    // Names lower-cased, values trimmed of blanks. Of several lines with the
    // same name the first counts: the upgrade is judged by the header a
    // lenient reader would take, not by a later one smuggled in after it.
    QHash<QString, QString> headers;
    qsizetype headerSize = 0; // bytes through the blank line

    // The bytes from the start of the connection; more may follow. `searchFrom`
    // is where the blank line may begin at the earliest: the caller keeps it
    // between calls so that a request arriving in pieces is scanned once.
    static WebSocketUpgrade inspect(QByteArrayView received, qsizetype* searchFrom = nullptr);

    // Of a complete request: whether it asks for the protocol switch the
    // server speaks. Malformed wins over a wrong version.
    Fault fault() const;
    // The Sec-WebSocket-Accept value of the answer.
    QByteArray acceptKey() const;
};

} // namespace vorlane
