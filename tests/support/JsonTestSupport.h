#pragma once

#include "Foundation/Json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <gtest/gtest.h>

namespace vorlane::test {

// Parses a JSON text written in a test as Qt reads it, to compare with written
// values or to decode; fails the test on a typo.
inline QJsonValue json(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Parses a JSON text with the application's own reader, numbers kept as written.
inline JsonDocument parsed(const char* text)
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
