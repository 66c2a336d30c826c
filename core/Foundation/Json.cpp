#include "Foundation/Json.h"

#include "Foundation/Tr.h"
#include "Foundation/Uuid.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <string_view>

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
    const QString reason = m_kind == Kind::keyNotFound || m_kind == Kind::valueNotFound
        ? vtr("Die Daten konnten nicht gelesen werden, da sie fehlen.")
        : vtr("Die Daten konnten nicht gelesen werden, da sie nicht das korrekte Format haben.");
    // Without the field, nobody can find the fault in a file of thousands of lines.
    if (m_codingPath.isEmpty()) {
        return reason;
    }
    return reason + QLatin1Char(' ') + vtr("Betroffenes Feld: „%1“.").arg(m_codingPath);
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
        // The missing key is the failing field, so the path names it.
        throw DecodingError(DecodingError::Kind::keyNotFound, JsonReader(QJsonValue(), this, key, -1).codingPath(),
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

namespace {

std::string utf8Key(QAnyStringView key)
{
    return key.visit([](auto view) -> std::string {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            return std::string(view.data(), static_cast<size_t>(view.size()));
        } else if constexpr (std::is_same_v<decltype(view), QLatin1StringView>) {
            if (isAscii(QUtf8StringView(view.data(), view.size()))) {
                return std::string(view.data(), static_cast<size_t>(view.size()));
            }
            return QString(view).toUtf8().toStdString();
        } else {
            return view.toUtf8().toStdString();
        }
    });
}

// The order QJsonObject keeps its keys in: UTF-16 code units. UTF-8 bytes give
// the same order up to the first byte where either key leaves ASCII.
bool keyLess(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto left = static_cast<unsigned char>(a[i]);
        const auto right = static_cast<unsigned char>(b[i]);
        if (left == right) {
            continue;
        }
        if (left < 0x80 && right < 0x80) {
            return left < right;
        }
        return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
            < QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    }
    return a.size() < b.size();
}

void appendIndent(std::string& out, int level)
{
    out.append(static_cast<size_t>(4 * level), ' ');
}

const char hexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, char16_t unit)
{
    const char escape[6] = {'\\', 'u', hexDigits[(unit >> 12) & 0xF], hexDigits[(unit >> 8) & 0xF],
        hexDigits[(unit >> 4) & 0xF], hexDigits[unit & 0xF]};
    out.append(escape, 6);
}

// The escaping QJsonDocument applies: quote and backslash, the short forms of
// five control characters, \u00xx for the other ones and for lone surrogates;
// everything else as UTF-8.
void appendString(std::string& out, const QString& text)
{
    out.push_back('"');
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            switch (unit) {
            case u'"':
                out.append("\\\"", 2);
                break;
            case u'\\':
                out.append("\\\\", 2);
                break;
            case u'\b':
                out.append("\\b", 2);
                break;
            case u'\f':
                out.append("\\f", 2);
                break;
            case u'\n':
                out.append("\\n", 2);
                break;
            case u'\r':
                out.append("\\r", 2);
                break;
            case u'\t':
                out.append("\\t", 2);
                break;
            default:
                if (unit < 0x20) {
                    appendUnicodeEscape(out, unit);
                } else {
                    out.push_back(static_cast<char>(unit));
                }
            }
        } else if (unit < 0x800) {
            const char bytes[2] = {static_cast<char>(0xC0 | (unit >> 6)), static_cast<char>(0x80 | (unit & 0x3F))};
            out.append(bytes, 2);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t point = QChar::surrogateToUcs4(unit, units[++i]);
            const char bytes[4] = {static_cast<char>(0xF0 | (point >> 18)), static_cast<char>(0x80 | ((point >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((point >> 6) & 0x3F)), static_cast<char>(0x80 | (point & 0x3F))};
            out.append(bytes, 4);
        } else if (QChar::isSurrogate(unit)) {
            appendUnicodeEscape(out, unit);
        } else {
            const char bytes[3] = {static_cast<char>(0xE0 | (unit >> 12)), static_cast<char>(0x80 | ((unit >> 6) & 0x3F)),
                static_cast<char>(0x80 | (unit & 0x3F))};
            out.append(bytes, 3);
        }
    }
    out.push_back('"');
}

void appendInteger(std::string& out, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

// QJsonValue keeps a whole number of at most 2^53 as an integer (so -0 loses
// its sign). Any other double is written with the shortest digits that read
// back as the same value, in fixed form (padded with zeros, never the exact
// binary value's digits) or exponent form with at least two exponent digits,
// whichever is shorter, fixed on a tie.
void appendDouble(std::string& out, double value)
{
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    if (std::abs(value) <= exactIntegers && std::trunc(value) == value) {
        appendInteger(out, static_cast<qint64>(value));
        return;
    }
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') {
            digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    const int count = static_cast<int>(digits.size());

    std::string fixed;
    if (exponent >= count - 1) {
        fixed = digits + std::string(static_cast<size_t>(exponent - count + 1), '0');
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + '.' + digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    std::string scientific = digits.substr(0, 1);
    if (count > 1) {
        scientific += '.' + digits.substr(1);
    }
    scientific += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) {
        scientific += '0';
    }
    scientific += std::to_string(magnitude);

    if (negative) {
        out.push_back('-');
    }
    out.append(fixed.size() <= scientific.size() ? fixed : scientific);
}

using MemberOrder = QVarLengthArray<const JsonNode::Member*, 32>;

// The members sorted by key; of equal keys only the one set last.
MemberOrder sortedMembers(const std::vector<JsonNode::Member>& members)
{
    MemberOrder order;
    order.reserve(static_cast<qsizetype>(members.size()));
    for (const JsonNode::Member& member : members) {
        order.append(&member);
    }
    const auto less = [](const JsonNode::Member* a, const JsonNode::Member* b) { return keyLess(a->key, b->key); };
    if (order.size() <= 32) {
        // Records are small; an insertion sort is stable and needs no buffer.
        for (qsizetype i = 1; i < order.size(); ++i) {
            const JsonNode::Member* member = order[i];
            qsizetype j = i;
            for (; j > 0 && less(member, order[j - 1]); --j) {
                order[j] = order[j - 1];
            }
            order[j] = member;
        }
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
    qsizetype kept = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && order[i + 1]->key == order[i]->key) {
            continue;
        }
        order[kept++] = order[i];
    }
    order.resize(kept);
    return order;
}

void writeObject(std::string& out, const std::vector<JsonNode::Member>& members, bool pretty, int level)
{
    const MemberOrder order = sortedMembers(members);
    out.append(pretty ? "{\n" : "{");
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (pretty) {
            appendIndent(out, level + 1);
        }
        out.push_back('"');
        out.append(order[i]->key);
        out.append(pretty ? "\": " : "\":");
        order[i]->value.write(out, pretty, level + 1);
        if (i + 1 < order.size()) {
            out.append(pretty ? ",\n" : ",");
        } else if (pretty) {
            out.push_back('\n');
        }
    }
    if (pretty) {
        appendIndent(out, level);
    }
    out.push_back('}');
}

QJsonObject toJsonObject(const std::vector<JsonNode::Member>& members)
{
    QJsonObject object;
    for (const JsonNode::Member& member : members) {
        object.insert(
            QString::fromUtf8(member.key.data(), static_cast<qsizetype>(member.key.size())), member.value.toJsonValue());
    }
    return object;
}

} // namespace

JsonNode JsonNode::boolean(bool value)
{
    JsonNode node;
    node.m_type = Type::boolean;
    node.m_boolean = value;
    return node;
}

JsonNode JsonNode::integer(qint64 value)
{
    JsonNode node;
    node.m_type = Type::integer;
    node.m_integer = value;
    return node;
}

JsonNode JsonNode::number(double value)
{
    jsonNumber(value); // throws for NaN and infinities
    JsonNode node;
    node.m_type = Type::number;
    node.m_number = value;
    return node;
}

JsonNode JsonNode::string(QString value)
{
    JsonNode node;
    node.m_type = Type::string;
    node.m_content = std::move(value);
    return node;
}

JsonNode JsonNode::array(std::vector<JsonNode> elements)
{
    JsonNode node;
    node.m_type = Type::array;
    node.m_content = std::move(elements);
    return node;
}

JsonNode JsonNode::object(std::vector<Member> members)
{
    JsonNode node;
    node.m_type = Type::object;
    node.m_content = std::move(members);
    return node;
}

JsonNode JsonNode::fromJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return boolean(value.toBool());
    case QJsonValue::Double:
        // QJsonValue keeps integers apart from doubles and writes them differently.
        if (value.toVariant().typeId() == QMetaType::LongLong) {
            return integer(value.toInteger());
        }
        return number(value.toDouble());
    case QJsonValue::String:
        return string(value.toString());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        std::vector<JsonNode> elements;
        elements.reserve(static_cast<size_t>(array.size()));
        for (const QJsonValue& element : array) {
            elements.push_back(fromJsonValue(element));
        }
        return JsonNode::array(std::move(elements));
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        std::vector<Member> members;
        members.reserve(static_cast<size_t>(object.size()));
        for (auto it = object.begin(); it != object.end(); ++it) {
            members.push_back(Member{it.key().toUtf8().toStdString(), fromJsonValue(it.value())});
        }
        return JsonNode::object(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JsonNode();
}

QJsonValue JsonNode::toJsonValue() const
{
    switch (m_type) {
    case Type::null:
        return QJsonValue(QJsonValue::Null);
    case Type::boolean:
        return QJsonValue(m_boolean);
    case Type::integer:
        return QJsonValue(m_integer);
    case Type::number:
        return QJsonValue(m_number);
    case Type::string:
        return QJsonValue(std::get<QString>(m_content));
    case Type::array: {
        QJsonArray array;
        for (const JsonNode& element : std::get<std::vector<JsonNode>>(m_content)) {
            array.append(element.toJsonValue());
        }
        return array;
    }
    case Type::object:
        return toJsonObject(std::get<std::vector<Member>>(m_content));
    }
    return QJsonValue();
}

void JsonNode::write(std::string& out, bool pretty, int level) const
{
    switch (m_type) {
    case Type::null:
        out.append("null");
        return;
    case Type::boolean:
        out.append(m_boolean ? "true" : "false");
        return;
    case Type::integer:
        appendInteger(out, m_integer);
        return;
    case Type::number:
        appendDouble(out, m_number);
        return;
    case Type::string:
        appendString(out, std::get<QString>(m_content));
        return;
    case Type::array: {
        const auto& elements = std::get<std::vector<JsonNode>>(m_content);
        out.append(pretty ? "[\n" : "[");
        for (size_t i = 0; i < elements.size(); ++i) {
            if (pretty) {
                appendIndent(out, level + 1);
            }
            elements[i].write(out, pretty, level + 1);
            if (i + 1 < elements.size()) {
                out.append(pretty ? ",\n" : ",");
            } else if (pretty) {
                out.push_back('\n');
            }
        }
        if (pretty) {
            appendIndent(out, level);
        }
        out.push_back(']');
        return;
    }
    case Type::object:
        writeObject(out, std::get<std::vector<Member>>(m_content), pretty, level);
        return;
    }
}

void JsonWriter::setJson(QAnyStringView key, const QJsonValue& value)
{
    setNode(key, JsonNode::fromJsonValue(value));
}

void JsonWriter::setNode(QAnyStringView key, JsonNode node)
{
    if (m_members.empty()) {
        m_members.reserve(8);
    }
    m_members.push_back(JsonNode::Member{utf8Key(key), std::move(node)});
}

EncodingError JsonWriter::atKey(QAnyStringView key, const EncodingError& error)
{
    const QString path = error.codingPath().isEmpty() ? key.toString() : key.toString() + QLatin1Char('.') + error.codingPath();
    return EncodingError(path, error.debugDescription());
}

void JsonWriter::setValue(const QJsonValue& value)
{
    m_value = JsonNode::fromJsonValue(value);
}

void JsonWriter::setCase(QAnyStringView caseName, const QJsonValue& payload)
{
    m_members.clear();
    setJson(caseName, payload);
}

void JsonWriter::setCase(QAnyStringView caseName, JsonWriter payload)
{
    m_members.clear();
    setNode(caseName, std::move(payload).node());
}

QJsonValue JsonWriter::value() const
{
    if (m_value) {
        return m_value->toJsonValue();
    }
    return toJsonObject(m_members);
}

JsonNode JsonWriter::node() const&
{
    if (m_value) {
        return *m_value;
    }
    return JsonNode::object(m_members);
}

JsonNode JsonWriter::node() &&
{
    if (m_value) {
        return std::move(*m_value);
    }
    return JsonNode::object(std::move(m_members));
}

QByteArray jsonBytesPretty(const QJsonValue& value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Indented);
}

QByteArray jsonBytesPretty(const JsonWriter& writer)
{
    std::string out;
    if (writer.m_value) {
        writer.m_value->write(out, true);
    } else {
        writeObject(out, writer.m_members, true, 0);
    }
    out.push_back('\n');
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray jsonBytesCompact(const QJsonValue& value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Compact);
}

} // namespace vorlane
