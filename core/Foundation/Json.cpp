#include "Foundation/Json.h"

#include "Foundation/Tr.h"
#include "Foundation/Uuid.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace vorlane {

namespace {

QString keyText(QAnyStringView key)
{
    return key.toString();
}

const char* typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "Bool";
    case QJsonValue::Double:
        return "Number";
    case QJsonValue::String:
        return "String";
    case QJsonValue::Array:
        return "Array";
    case QJsonValue::Object:
        return "Dictionary";
    case QJsonValue::Undefined:
        return "undefined";
    }
    return "unknown";
}

// Keys in the code are ASCII literals and take the fast path.
bool isAscii(QUtf8StringView view)
{
    for (const char c : view) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

QJsonValue lookup(const QJsonObject& object, QAnyStringView key)
{
    return key.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            if (!isAscii(view)) {
                return object.value(QString::fromUtf8(view.data(), view.size()));
            }
            return object.value(QLatin1StringView(view.data(), view.size()));
        } else {
            return object.value(view);
        }
    });
}

} // namespace

DecodingError::DecodingError(Kind kind, QString codingPath, QString debugDescription)
    : m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription))
{
}

QString DecodingError::description() const
{
    switch (m_kind) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        return vtr("Die Daten konnten nicht gelesen werden, da sie fehlen.");
    case Kind::typeMismatch:
    case Kind::dataCorrupted:
        break;
    }
    return vtr("Die Daten konnten nicht gelesen werden, da sie nicht das korrekte Format haben.");
}

EncodingError::EncodingError(QString codingPath, QString debugDescription)
    : m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription))
{
}

QString EncodingError::description() const
{
    return vtr("Die Daten konnten nicht geschrieben werden, da sie einen ungültigen Wert enthalten.");
}

JsonReader::JsonReader(QJsonValue value)
    : m_value(std::move(value))
{
}

JsonReader::JsonReader(QJsonValue value, const JsonReader* parent, QAnyStringView key, qsizetype index)
    : m_value(std::move(value))
    , m_parent(parent)
    , m_key(key)
    , m_index(index)
{
}

QJsonValue JsonReader::parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
            QStringLiteral("The given data was not valid JSON. (%1 at offset %2)")
                .arg(error.errorString())
                .arg(error.offset));
    }
    if (document.isObject()) {
        return document.object();
    }
    return document.array();
}

QString JsonReader::codingPath() const
{
    QStringList parts;
    for (const JsonReader* reader = this; reader && reader->m_parent; reader = reader->m_parent) {
        if (reader->m_index >= 0) {
            parts.prepend(QStringLiteral("[%1]").arg(reader->m_index));
        } else {
            parts.prepend(QLatin1Char('.') + keyText(reader->m_key));
        }
    }
    QString path = parts.join(QString());
    if (path.startsWith(QLatin1Char('.'))) {
        path.remove(0, 1);
    }
    return path;
}

void JsonReader::fail(DecodingError::Kind kind, const QString& debugDescription) const
{
    throw DecodingError(kind, codingPath(), debugDescription);
}

void JsonReader::typeMismatch(const char* expected) const
{
    if (isNull()) {
        fail(DecodingError::Kind::valueNotFound,
            QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1StringView(expected)));
    }
    fail(DecodingError::Kind::typeMismatch,
        QStringLiteral("Expected to decode %1 but found %2 instead.")
            .arg(QLatin1StringView(expected), QLatin1StringView(typeName(m_value))));
}

double JsonReader::toDouble() const
{
    if (!m_value.isDouble()) {
        typeMismatch("Double");
    }
    return m_value.toDouble();
}

qint64 JsonReader::toInt() const
{
    if (!m_value.isDouble()) {
        typeMismatch("Int");
    }
    // toInteger gives its default when the number is not integral or out of range;
    // two different defaults tell that apart from a real 0 or 1.
    const qint64 first = m_value.toInteger(0);
    const qint64 second = m_value.toInteger(1);
    if (first != second) {
        fail(DecodingError::Kind::dataCorrupted,
            QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(m_value.toDouble()));
    }
    return first;
}

bool JsonReader::toBool() const
{
    if (!m_value.isBool()) {
        typeMismatch("Bool");
    }
    return m_value.toBool();
}

QString JsonReader::toString() const
{
    if (!m_value.isString()) {
        typeMismatch("String");
    }
    return m_value.toString();
}

QUuid JsonReader::toUuid() const
{
    const QString text = toString();
    if (const auto id = parseUuid(text)) {
        return *id;
    }
    fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

QJsonObject JsonReader::requireObject() const
{
    if (!m_value.isObject()) {
        typeMismatch("Dictionary<String, Any>");
    }
    return m_value.toObject();
}

QJsonArray JsonReader::requireArray() const
{
    if (!m_value.isArray()) {
        typeMismatch("Array<Any>");
    }
    return m_value.toArray();
}

bool JsonReader::contains(QAnyStringView key) const
{
    const QJsonValue member = lookup(requireObject(), key);
    return !member.isUndefined() && !member.isNull();
}

JsonReader JsonReader::operator[](QAnyStringView key) const
{
    const QJsonObject object = requireObject();
    const QJsonValue member = lookup(object, key);
    if (member.isUndefined()) {
        fail(DecodingError::Kind::keyNotFound,
            QStringLiteral("No value associated with key \"%1\".").arg(keyText(key)));
    }
    return JsonReader(member, this, key, -1);
}

std::optional<JsonReader> JsonReader::optional(QAnyStringView key) const
{
    const QJsonValue member = lookup(requireObject(), key);
    if (member.isUndefined() || member.isNull()) {
        return std::nullopt;
    }
    return JsonReader(member, this, key, -1);
}

QStringList JsonReader::keys() const
{
    return requireObject().keys();
}

qsizetype JsonReader::size() const
{
    return requireArray().size();
}

JsonReader JsonReader::at(qsizetype index) const
{
    const QJsonArray array = requireArray();
    if (index < 0 || index >= array.size()) {
        fail(DecodingError::Kind::valueNotFound, QStringLiteral("Unkeyed container is at end."));
    }
    return JsonReader(array.at(index), this, QAnyStringView(), index);
}

double JsonReader::numberOr(QAnyStringView key, double fallback) const
{
    const auto member = optional(key);
    return member ? member->toDouble() : fallback;
}

qint64 JsonReader::integerOr(QAnyStringView key, qint64 fallback) const
{
    const auto member = optional(key);
    return member ? member->toInt() : fallback;
}

bool JsonReader::booleanOr(QAnyStringView key, bool fallback) const
{
    const auto member = optional(key);
    return member ? member->toBool() : fallback;
}

QString JsonReader::stringOr(QAnyStringView key, const QString& fallback) const
{
    const auto member = optional(key);
    return member ? member->toString() : fallback;
}

std::optional<double> JsonReader::optionalNumber(QAnyStringView key) const
{
    const auto member = optional(key);
    return member ? std::optional<double>(member->toDouble()) : std::nullopt;
}

std::optional<qint64> JsonReader::optionalInteger(QAnyStringView key) const
{
    const auto member = optional(key);
    return member ? std::optional<qint64>(member->toInt()) : std::nullopt;
}

std::optional<bool> JsonReader::optionalBoolean(QAnyStringView key) const
{
    const auto member = optional(key);
    return member ? std::optional<bool>(member->toBool()) : std::nullopt;
}

std::optional<QString> JsonReader::optionalString(QAnyStringView key) const
{
    const auto member = optional(key);
    return member ? std::optional<QString>(member->toString()) : std::nullopt;
}

std::optional<QUuid> JsonReader::optionalUuid(QAnyStringView key) const
{
    const auto member = optional(key);
    return member ? std::optional<QUuid>(member->toUuid()) : std::nullopt;
}

QString JsonReader::caseKey(std::initializer_list<const char*> caseNames) const
{
    const QJsonObject object = requireObject();
    QString found;
    int count = 0;
    for (const char* name : caseNames) {
        if (object.contains(QLatin1StringView(name))) {
            found = QString::fromLatin1(name);
            ++count;
        }
    }
    if (count != 1) {
        fail(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
    }
    return found;
}

QJsonValue jsonNumber(double value)
{
    if (!std::isfinite(value)) {
        throw EncodingError(QString(),
            QStringLiteral("Unable to encode Double.%1 directly in JSON.")
                .arg(std::isnan(value) ? QStringLiteral("nan") : QStringLiteral("infinity")));
    }
    return QJsonValue(value);
}

void JsonWriter::setJson(QAnyStringView key, const QJsonValue& value)
{
    key.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            if (isAscii(view)) {
                m_object.insert(QLatin1StringView(view.data(), view.size()), value);
            } else {
                m_object.insert(QString::fromUtf8(view.data(), view.size()), value);
            }
        } else {
            m_object.insert(view, value);
        }
    });
}

EncodingError JsonWriter::atKey(QAnyStringView key, const EncodingError& error)
{
    const QString path = error.codingPath().isEmpty() ? key.toString() : key.toString() + QLatin1Char('.') + error.codingPath();
    return EncodingError(path, error.debugDescription());
}

void JsonWriter::setValue(const QJsonValue& value)
{
    m_value = value;
}

void JsonWriter::setCase(QAnyStringView caseName, const QJsonValue& payload)
{
    m_object = QJsonObject();
    setJson(caseName, payload);
}

QJsonValue JsonWriter::value() const
{
    if (m_value) {
        return *m_value;
    }
    return m_object;
}

QByteArray jsonBytesPretty(const QJsonValue& value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Indented);
}

QByteArray jsonBytesCompact(const QJsonValue& value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Compact);
}

} // namespace vorlane
