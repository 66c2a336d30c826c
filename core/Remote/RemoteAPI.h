#pragma once

#include "Foundation/Clock.h"
#include "Foundation/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace vorlane {

// What every remote body shares: the interface version and the one form of
// dates. Bodies are compact JSON with sorted keys (jsonBytesCompact of
// toJsonValue), identifiers as upper-case texts, absent fields left out.
namespace RemoteAPI {

// The interface version: in every state and in the answer to a pairing.
inline constexpr int version = 1;

// The moment in UTC with whole seconds (rounded down) and the zone letter,
// "2024-03-04T08:00:00Z". Throws EncodingError for a moment that is not
// finite or lies outside the years 1 to 9999.
QString dateText(Instant moment);
// Reads exactly the form that dateText writes; none for anything else.
std::optional<Instant> parseDate(QStringView text);

// A date field of a remote record, written and read in that form.
void setDate(JsonWriter& out, QAnyStringView key, Instant moment);
Instant date(const JsonReader& in); // throws DecodingError

// The compact JSON of a remote value; none when it cannot be written.
template <class T>
std::optional<QByteArray> encoded(const T& value)
{
    try {
        return jsonBytesCompact(toJsonValue(value));
    } catch (const EncodingError&) {
        return std::nullopt;
    }
}

} // namespace RemoteAPI
} // namespace vorlane
