#pragma once

#include "Foundation/Clamped.h"
#include "Foundation/Error.h"
#include "Foundation/RawEnum.h"
#include "Foundation/Uuid.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorlane {

// A value read from JSON did not fit the model. The kind and the path say where
// and why; description() is the German sentence shown to the user.
class DecodingError final : public Error {
public:
    enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };

    DecodingError(Kind kind, QString codingPath, QString debugDescription);

    Kind kind() const { return m_kind; }
    const QString& codingPath() const { return m_codingPath; }
    const QString& debugDescription() const { return m_debugDescription; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_codingPath;
    QString m_debugDescription;
};

// A value could not be written as JSON (a NaN or an infinity): JSON has no form
// for it, and writing null instead would make the file unreadable.
class EncodingError final : public Error {
public:
    EncodingError(QString codingPath, QString debugDescription);

    const QString& codingPath() const { return m_codingPath; }
    const QString& debugDescription() const { return m_debugDescription; }
    QString description() const override;

private:
    QString m_codingPath;
    QString m_debugDescription;
};

namespace detail {
struct JsonTree;
struct JsonElement;
} // namespace detail

// A parsed JSON text, immutable and cheap to copy (copies share the tree).
// Numbers keep their text, so that a reader can tell whether a number fits
// the type it is read as.
class JsonDocument {
public:
    JsonDocument() = default; // null

private:
    friend class JsonReader;
    explicit JsonDocument(std::shared_ptr<const detail::JsonTree> tree) : m_tree(std::move(tree)) {}
    std::shared_ptr<const detail::JsonTree> m_tree;
};

// Strict reading of one JSON value, knowing its coding path.
//
// Rules: a required key that is missing fails as keyNotFound, one that is null as
// valueNotFound; a value of the wrong JSON type fails as typeMismatch; an unknown
// enumeration text, a non-integral integer, an integer outside the 64-bit range
// or a malformed identifier as dataCorrupted. A defaulted key (…Or) that is
// absent or null takes its default; an optional key (optional…) that is absent
// or null gives none. Unknown keys are ignored; of two equal keys the later one
// counts.
//
// A child reader refers to its parent for the path and to the root for the
// document: use it only while the parent lives (the natural way of a decoder
// that reads top-down). Keys must outlive the readers made from them; string
// literals do.
class JsonReader {
public:
    explicit JsonReader(JsonDocument document);
    // Reads a value built in memory (tests, values already decoded by Qt).
    explicit JsonReader(const QJsonValue& value);

    // Parses bytes into a JSON document whose root is an object or an array;
    // anything else, text that is not JSON, nesting deeper than maxDepth and
    // numbers too large for a double fail as dataCorrupted.
    static JsonDocument parse(const QByteArray& bytes);
    static constexpr int maxDepth = 1024;

    QString codingPath() const;
    [[noreturn]] void fail(DecodingError::Kind kind, const QString& debugDescription) const;

    // Leaves.
    bool isNull() const;
    double toDouble() const;
    qint64 toInt() const;
    bool toBool() const;
    QString toString() const;
    QUuid toUuid() const;
    template <class E>
    E toEnum() const;

    // Objects.
    bool contains(QAnyStringView key) const; // present and not null
    JsonReader operator[](QAnyStringView key) const; // required
    std::optional<JsonReader> optional(QAnyStringView key) const; // absent or null: none
    QStringList keys() const; // sorted, each once

    // Arrays.
    qsizetype size() const;
    JsonReader at(qsizetype index) const;
    template <class F>
    auto elements(F&& decode) const;

    // Required members.
    double number(QAnyStringView key) const { return (*this)[key].toDouble(); }
    qint64 integer(QAnyStringView key) const { return (*this)[key].toInt(); }
    bool boolean(QAnyStringView key) const { return (*this)[key].toBool(); }
    QString string(QAnyStringView key) const { return (*this)[key].toString(); }
    QUuid uuid(QAnyStringView key) const { return (*this)[key].toUuid(); }
    template <class E>
    E enumeration(QAnyStringView key) const { return (*this)[key].template toEnum<E>(); }
    template <class F>
    auto object(QAnyStringView key, F&& decode) const { return std::invoke(decode, (*this)[key]); }
    template <class F>
    auto array(QAnyStringView key, F&& decode) const { return (*this)[key].elements(decode); }

    // Defaulted members: absent or null gives the fallback.
    double numberOr(QAnyStringView key, double fallback) const;
    qint64 integerOr(QAnyStringView key, qint64 fallback) const;
    bool booleanOr(QAnyStringView key, bool fallback) const;
    QString stringOr(QAnyStringView key, const QString& fallback) const;
    template <class E>
    E enumerationOr(QAnyStringView key, E fallback) const;
    template <class F, class T>
    T objectOr(QAnyStringView key, F&& decode, T fallback) const;
    template <class F>
    auto arrayOr(QAnyStringView key, F&& decode) const; // absent or null: empty

    // Optional members.
    std::optional<double> optionalNumber(QAnyStringView key) const;
    std::optional<qint64> optionalInteger(QAnyStringView key) const;
    std::optional<bool> optionalBoolean(QAnyStringView key) const;
    std::optional<QString> optionalString(QAnyStringView key) const;
    std::optional<QUuid> optionalUuid(QAnyStringView key) const;
    template <class E>
    std::optional<E> optionalEnumeration(QAnyStringView key) const;
    template <class F>
    auto optionalObject(QAnyStringView key, F&& decode) const;

    // Enumerations with payloads: an object of which exactly one key names a case.
    // Returns that key; otherwise fails as typeMismatch with
    // "Invalid number of keys found, expected one.".
    QString caseKey(std::initializer_list<const char*> caseNames) const;

private:
    JsonReader(const detail::JsonTree* tree, const detail::JsonElement* value, const JsonReader* parent, QAnyStringView key,
        qsizetype index);
    const detail::JsonElement* requireObject() const;
    const detail::JsonElement* requireArray() const;
    const detail::JsonElement* member(QAnyStringView key) const; // the object's last with the key; null when absent
    JsonReader element(qsizetype index) const; // unchecked
    [[noreturn]] void typeMismatch(const char* expected) const;

    std::shared_ptr<const detail::JsonTree> m_document; // root readers only
    const detail::JsonTree* m_tree = nullptr;
    const detail::JsonElement* m_value = nullptr;
    const JsonReader* m_parent = nullptr;
    QAnyStringView m_key;
    qsizetype m_index = -1;
};

class JsonWriter;

// A JSON value as the writer builds it. Cheaper to build than QJsonObject
// trees (keys are short UTF-8 strings, children are moved, not copied) and
// written straight to bytes, with keys sorted and laid out exactly as
// QJsonDocument writes them.
class JsonNode {
public:
    enum class Type : quint8 { null, boolean, integer, number, string, array, object };
    struct Member;

    JsonNode() = default;
    static JsonNode boolean(bool value);
    static JsonNode integer(qint64 value);
    static JsonNode number(double value); // throws EncodingError when not finite
    static JsonNode string(QString value);
    static JsonNode array(std::vector<JsonNode> elements);
    // Members in any order; of two with the same key the later one counts.
    static JsonNode object(std::vector<Member> members);
    static JsonNode fromJsonValue(const QJsonValue& value);

    Type type() const { return m_type; }
    QJsonValue toJsonValue() const;
    // Appends the value as QJsonDocument would write it (pretty: indented by
    // four blanks per level starting at `level`, no final line break).
    void write(QByteArray& out, bool pretty, int level = 0) const;

private:
    Type m_type = Type::null;
    union {
        bool m_boolean;
        qint64 m_integer;
        double m_number = 0.0;
    };
    std::variant<std::monostate, QString, std::vector<JsonNode>, std::vector<Member>> m_content;
};

struct JsonNode::Member {
    std::string key; // UTF-8
    JsonNode value;
};

// Values that become JSON directly; records provide
//   void encode(JsonWriter& out, const Record& value);
// which the writer finds by argument-dependent lookup.
template <class T>
JsonNode toJsonNode(const T& value);
template <class T>
QJsonValue toJsonValue(const T& value)
{
    return toJsonNode(value).toJsonValue();
}

// Writes one JSON value, by default an object. Optional fields are written only
// when present, never as null; non-finite numbers fail with EncodingError. A
// key set twice keeps the later value.
//
// A default writer builds its value in memory (value(), node()). A writer made
// on a buffer instead appends its value to it as it goes, pretty-printed at
// its indentation level, and finish() sorts its keys in place: a whole project
// file is written without a tree of it in memory. Records and arrays inside
// are written straight into the same buffer; after an EncodingError the
// buffer holds rubbish.
class JsonWriter {
public:
    JsonWriter() = default;
    explicit JsonWriter(QByteArray& out, int level = 0);
    // Completes the value in the buffer. Once, after the last set.
    void finish();

    template <class T>
    void set(QAnyStringView key, const T& value);
    template <class T>
    void set(QAnyStringView key, const std::optional<T>& value)
    {
        if (value) {
            set(key, *value);
        }
    }
    template <auto Lower, auto Upper, class T>
    void set(QAnyStringView key, const OptionalClamped<Lower, Upper, T>& value)
    {
        set(key, value.value());
    }
    void setJson(QAnyStringView key, const QJsonValue& value);
    void setNode(QAnyStringView key, JsonNode node);

    // Makes the written value something other than an object (an array, a text).
    void setValue(const QJsonValue& value);
    // Writes the one-key object of an enumeration case: {caseName: payload}.
    void setCase(QAnyStringView caseName, const QJsonValue& payload);
    void setCase(QAnyStringView caseName, JsonWriter payload);
    // Same, with an unlabelled payload: {caseName: {"_0": payload}}.
    template <class T>
    void setUnlabelledCase(QAnyStringView caseName, const T& payload);

    QJsonValue value() const;
    JsonNode node() const&;
    JsonNode node() &&;

    // A member written into the buffer: its bytes are [begin, end).
    struct StreamedMember {
        std::string key; // UTF-8
        qsizetype begin = 0;
        qsizetype end = 0;
    };

private:
    friend QByteArray jsonBytesPretty(const JsonWriter& writer);
    static EncodingError atKey(QAnyStringView key, const EncodingError& error);
    template <class T>
    static void stream(QByteArray& out, const T& value, int level);
    void beginMember(QAnyStringView key);
    void endMember();
    void restart();

    std::vector<JsonNode::Member> m_members;
    std::optional<JsonNode> m_value;
    QByteArray* m_out = nullptr; // null: built in memory
    int m_level = 0;
    qsizetype m_start = 0;
    bool m_isOpen = false; // the object's brace is written
    bool m_isStreamedValue = false; // setValue wrote something other than an object
    std::vector<StreamedMember> m_streamed;
};

// Pretty-printed with keys sorted in every object (the project file form).
QByteArray jsonBytesPretty(const QJsonValue& value);
// The same bytes, written straight from the writer without a QJsonDocument.
QByteArray jsonBytesPretty(const JsonWriter& writer);
// Compact.
QByteArray jsonBytesCompact(const QJsonValue& value);

// Checked conversion for numbers: non-finite values cannot be written.
QJsonValue jsonNumber(double value);

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsVector<QList<T>> : std::true_type {};
template <class T>
concept RawEnumeration = std::is_enum_v<T> && requires(T e) { rawNames(e); };
template <class T>
struct IsClamped : std::false_type {};
template <auto L, auto U, class V>
struct IsClamped<Clamped<L, U, V>> : std::true_type {};
// Values that toJsonNode turns into a JSON leaf, not through encode().
template <class T>
concept JsonLeaf = std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, QString>
    || std::is_same_v<T, QUuid> || std::is_same_v<T, QJsonValue> || RawEnumeration<T> || IsClamped<T>::value;
} // namespace detail

template <class T>
JsonNode toJsonNode(const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return JsonNode::boolean(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return JsonNode::number(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return JsonNode::integer(static_cast<qint64>(value));
    } else if constexpr (std::is_same_v<T, QString>) {
        return JsonNode::string(value);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return JsonNode::string(uuidText(value));
    } else if constexpr (std::is_same_v<T, QJsonValue>) {
        return JsonNode::fromJsonValue(value);
    } else if constexpr (detail::RawEnumeration<T>) {
        return JsonNode::string(toRaw(value));
    } else if constexpr (detail::IsClamped<T>::value) {
        return toJsonNode(value.value());
    } else if constexpr (detail::IsVector<T>::value) {
        std::vector<JsonNode> elements;
        elements.reserve(static_cast<size_t>(value.size()));
        for (const auto& element : value) {
            elements.push_back(toJsonNode(element));
        }
        return JsonNode::array(std::move(elements));
    } else {
        JsonWriter writer;
        encode(writer, value);
        return std::move(writer).node();
    }
}

template <class T>
void JsonWriter::stream(QByteArray& out, const T& value, int level)
{
    if constexpr (detail::JsonLeaf<T>) {
        toJsonNode(value).write(out, true, level);
    } else if constexpr (detail::IsVector<T>::value) {
        out.append("[\n");
        bool isFirst = true;
        for (const auto& element : value) {
            if (!isFirst) {
                out.append(",\n");
            }
            isFirst = false;
            out.append(4 * (level + 1), ' ');
            stream(out, element, level + 1);
        }
        if (!isFirst) {
            out.append('\n');
        }
        out.append(4 * level, ' ');
        out.append(']');
    } else {
        JsonWriter writer(out, level);
        encode(writer, value);
        writer.finish();
    }
}

template <class T>
void JsonWriter::set(QAnyStringView key, const T& value)
{
    try {
        if (m_out) {
            beginMember(key);
            stream(*m_out, value, m_level + 1);
            endMember();
        } else {
            setNode(key, toJsonNode(value));
        }
    } catch (const EncodingError& error) {
        throw atKey(key, error);
    }
}

template <class T>
void JsonWriter::setUnlabelledCase(QAnyStringView caseName, const T& payload)
{
    JsonWriter inner;
    inner.set("_0", payload);
    setCase(caseName, std::move(inner));
}

template <class E>
E JsonReader::toEnum() const
{
    const QString text = toString();
    if (const auto value = fromRaw<E>(text)) {
        return *value;
    }
    fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Cannot initialize from invalid raw value \"%1\"").arg(text));
}

template <class F>
auto JsonReader::elements(F&& decode) const
{
    const qsizetype count = size();
    using Element = std::decay_t<std::invoke_result_t<F, const JsonReader&>>;
    std::vector<Element> result;
    result.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const JsonReader item = element(i);
        result.push_back(std::invoke(decode, item));
    }
    return result;
}

template <class E>
E JsonReader::enumerationOr(QAnyStringView key, E fallback) const
{
    if (const auto member = optional(key)) {
        return member->template toEnum<E>();
    }
    return fallback;
}

template <class F, class T>
T JsonReader::objectOr(QAnyStringView key, F&& decode, T fallback) const
{
    if (const auto member = optional(key)) {
        return std::invoke(decode, *member);
    }
    return fallback;
}

template <class F>
auto JsonReader::arrayOr(QAnyStringView key, F&& decode) const
{
    using Element = std::decay_t<std::invoke_result_t<F, const JsonReader&>>;
    if (const auto member = optional(key)) {
        return member->elements(decode);
    }
    return std::vector<Element>();
}

template <class E>
std::optional<E> JsonReader::optionalEnumeration(QAnyStringView key) const
{
    if (const auto member = optional(key)) {
        return member->template toEnum<E>();
    }
    return std::nullopt;
}

template <class F>
auto JsonReader::optionalObject(QAnyStringView key, F&& decode) const
{
    using Result = std::decay_t<std::invoke_result_t<F, const JsonReader&>>;
    if (const auto member = optional(key)) {
        return std::optional<Result>(std::invoke(decode, *member));
    }
    return std::optional<Result>();
}

} // namespace vorlane
