#pragma once

#include "Foundation/Json.h"

#include <QByteArray>
#include <QJsonValue>

#include <gtest/gtest.h>

namespace vorlane::test {

// Parses a JSON text written in a test; fails the test on a typo.
inline JsonDocument json(const char* text)
{
    return JsonReader::parse(QByteArray(text));
}

template <class T>
QJsonValue written(const T& value)
{
    return toJsonValue(value);
}

// Decodes with the given decoder and returns the error kind, or none on success.
template <class Value, class F>
std::optional<DecodingError::Kind> decodingFailure(const Value& value, F&& decode)
{
    try {
        std::invoke(decode, JsonReader(value));
    } catch (const DecodingError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace vorlane::test
