#pragma once

#include "Foundation/Clock.h"

#include <QString>
#include <QUuid>

namespace vorlane {
class JsonReader;
class JsonWriter;

// A tablet that may control the show. Its token is never kept: only the
// SHA-256 digest of the token, as 64 lower-case hexadecimal characters.
struct PairedDevice {
    QUuid id; // handed to the tablet at pairing
    QString name;
    QString tokenDigest;
    Instant pairedAt = 0.0;

    friend bool operator==(const PairedDevice&, const PairedDevice&) = default;
};

// Stored form: {"id", "name", "tokenDigest", "pairedAt"} with pairedAt in
// seconds since 2001-01-01 00:00 UTC. Reading also takes the older form that
// held the token itself under "token" and keeps only its digest.
void encode(JsonWriter& out, const PairedDevice& device);
PairedDevice decodePairedDevice(const JsonReader& in); // throws DecodingError

} // namespace vorlane
