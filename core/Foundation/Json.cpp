#include "Foundation/Json.h"

#include "Foundation/Tr.h"
#include "Foundation/Uuid.h"

#include <QJsonDocument>
#include <QVarLengthArray>
#include <QVariant>

// SSE2 is part of every x86-64 processor; it speeds up skipping whitespace.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include <cmath>

#include <sys/mman.h>

namespace vorlane {

namespace detail {

// One value of a parsed document. Texts (strings, keys and the digits of
// numbers) are read where they stand in the parsed bytes; only a text with
// escapes, which differs from its bytes, is kept unescaped in the tree's own
// buffer. The members of an object (key, value, key, value, …) and the
// elements of an array lie next to each other in the element buffer. Eight
// bytes a value, and no second copy of the texts, keep large projects small:
// the tree of a project file holds less than half the file's size.
struct JsonElement {
    enum class Type : quint8 { null, boolean, number, string, array, object };
    // Sizes and offsets have 30 bits: no parsed source is larger than this,
    // and no text, count or offset inside one reaches it.
    static constexpr size_t sourceLimit = size_t(1) << 30;

    static JsonElement make(Type type, size_t size = 0, size_t offset = 0, bool isUnescaped = false)
    {
        JsonElement element;
        element.typeBits = quint64(type);
        element.isUnescaped = isUnescaped;
        element.size = size;
        element.offset = offset;
        return element;
    }
    Type type() const { return Type(typeBits); }
    bool boolean() const { return size != 0; }

    quint64 typeBits : 3 = 0;
    quint64 isUnescaped : 1 = 0; // the text is in the tree's buffer, not in the source
    quint64 size : 30 = 0; // bytes of text; elements of an array; members of an object; a boolean's value
    quint64 offset : 30 = 0; // into the source or the buffer, or of the first child in the elements
};
static_assert(sizeof(JsonElement) == 8);

// The values of a tree, in one mapping of their greatest possible size taken
// from the system: only the pages written are ever resident, and the whole of
// it goes back to the system with the tree. From the heap, a buffer of a few
// dozen MiB would stay behind as free heap memory of the thread that parsed.
class JsonElementBuffer {
public:
    JsonElementBuffer() = default;
    explicit JsonElementBuffer(size_t capacity)
    {
        if (capacity == 0) {
            return;
        }
        void* pages = ::mmap(nullptr, capacity * sizeof(JsonElement), PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pages == MAP_FAILED) {
            throw std::bad_alloc();
        }
        // Large pages where the system gives them on request, as for the heap:
        // a fault per 2 MiB instead of per 4 KiB while the tree is written.
        ::madvise(pages, capacity * sizeof(JsonElement), MADV_HUGEPAGE);
        m_data = static_cast<JsonElement*>(pages);
        m_capacity = capacity;
    }
    ~JsonElementBuffer()
    {
        if (m_data) {
            ::munmap(m_data, m_capacity * sizeof(JsonElement));
        }
    }
    JsonElementBuffer(const JsonElementBuffer&) = delete;
    JsonElementBuffer& operator=(const JsonElementBuffer&) = delete;
    JsonElementBuffer& operator=(JsonElementBuffer&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_size, other.m_size);
        return *this;
    }

    const JsonElement* data() const { return m_data; }
    size_t size() const { return m_size; }
    // False when the elements do not fit (which the bound of the parse rules out).
    bool append(const JsonElement* first, size_t count)
    {
        if (count > m_capacity - m_size) {
            return false;
        }
        std::copy(first, first + count, m_data + m_size);
        m_size += count;
        return true;
    }

private:
    JsonElement* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

struct JsonTree {
    QByteArray source; // shared with whoever parsed it, never copied
    JsonElementBuffer elements;
    std::string unescaped;
    JsonElement root;

    std::string_view textOf(const JsonElement& element) const
    {
        const char* base = element.isUnescaped ? unescaped.data() : source.constData();
        return std::string_view(base + element.offset, element.size);
    }
    const JsonElement* children(const JsonElement& element) const { return elements.data() + element.offset; }
};

} // namespace detail

namespace {

using detail::JsonElement;
using detail::JsonElementBuffer;
using detail::JsonTree;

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

const char* typeName(const JsonElement* value)
{
    switch (value->type()) {
    case JsonElement::Type::null:
        return "null";
    case JsonElement::Type::boolean:
        return "Bool";
    case JsonElement::Type::number:
        return "Number";
    case JsonElement::Type::string:
        return "String";
    case JsonElement::Type::array:
        return "Array";
    case JsonElement::Type::object:
        return "Dictionary";
    }
    return "unknown";
}

DecodingError corrupted(const QString& description)
{
    return DecodingError(DecodingError::Kind::dataCorrupted, QString(),
        QStringLiteral("The given data was not valid JSON. (%1)").arg(description));
}

// The value of a number's text; none when it is too large for a double. A
// number too small for one reads as zero, as every JSON reader does.
std::optional<double> doubleOf(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    if (error == std::errc::result_out_of_range) {
        const size_t e = text.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-') {
            return text.front() == '-' ? -0.0 : 0.0;
        }
    }
    return std::nullopt;
}

bool isIntegerText(std::string_view text)
{
    return text.find_first_of(".eE") == std::string_view::npos;
}

using JsonStream = rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream>;

// Builds the tree from the parser's events. Containers are collected on a
// stack and moved into the element buffer when they close, so that the
// children of each one end up next to each other. Iterative all the way:
// deep nesting costs memory, never the call stack.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    TreeBuilder(JsonTree& tree, const JsonStream& stream)
        : m_tree(tree)
        , m_stream(stream)
        , m_source(tree.source.constData())
        , m_sourceSize(size_t(tree.source.size()))
    {
        // The element buffer is taken once at its greatest size instead of
        // growing: every regrowth copies the whole buffer into fresh pages,
        // and the pages of a fresh process are dear. The size costs address
        // space only; what is never written is never paged in.
        m_tree.elements = JsonElementBuffer(elementBound(m_source, m_sourceSize));
        m_stack.reserve(256);
    }

    bool Null() { return push(JsonElement{}); }
    bool Bool(bool value) { return push(JsonElement::make(JsonElement::Type::boolean, value ? 1 : 0)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view digits(text, length);
        // Only an exponent or hundreds of digits can leave the range of a double.
        if ((length > 300 || digits.find_first_of("eE") != std::string_view::npos) && !doubleOf(digits)) {
            m_error = QStringLiteral("Number %1 is too large").arg(QString::fromLatin1(text, length));
            return false;
        }
        // The stream stands on the byte after the digits.
        return pushText(JsonElement::Type::number, text, length, 1);
    }
    // The stream stands on the byte after the closing quote.
    bool String(const char* text, rapidjson::SizeType length, bool) { return pushText(JsonElement::Type::string, text, length, 2); }
    bool Key(const char* text, rapidjson::SizeType length, bool) { return pushText(JsonElement::Type::string, text, length, 2); }
    bool StartObject() { return open(); }
    bool StartArray() { return open(); }
    bool EndObject(rapidjson::SizeType count) { return close(JsonElement::Type::object, count, 2 * size_t(count)); }
    bool EndArray(rapidjson::SizeType count) { return close(JsonElement::Type::array, count, count); }

    const QString& error() const { return m_error; }

private:
    bool push(const JsonElement& element)
    {
        if (m_depth == 0) {
            m_tree.root = element;
        } else {
            m_stack.push_back(element);
        }
        return true;
    }
    // Where the text stands in the source when it is the same bytes there
    // (no escapes): the bytes ending `after` before the stream's position
    // (one fewer at the end of the source, where the stream does not move on).
    std::optional<size_t> sourceOffset(const char* text, size_t length, size_t after) const
    {
        const size_t position = m_stream.Tell();
        for (const size_t back : {after, after - 1}) {
            if (position < back + length) {
                continue;
            }
            const size_t end = position - back;
            if (end <= m_sourceSize && std::memcmp(m_source + end - length, text, length) == 0) {
                return end - length;
            }
        }
        return std::nullopt;
    }
    bool pushText(JsonElement::Type type, const char* text, rapidjson::SizeType length, size_t after)
    {
        if (const std::optional<size_t> offset = sourceOffset(text, length, after)) {
            return push(JsonElement::make(type, length, *offset));
        }
        // Unescaped texts are shorter than their source: every offset fits.
        const size_t offset = m_tree.unescaped.size();
        m_tree.unescaped.append(text, length);
        return push(JsonElement::make(type, length, offset, true));
    }
    bool open()
    {
        if (++m_depth > JsonReader::maxDepth) {
            m_error = QStringLiteral("Nested deeper than %1 levels").arg(JsonReader::maxDepth);
            return false;
        }
        return true;
    }
    bool close(JsonElement::Type type, quint32 count, size_t children)
    {
        // No more elements than half the source's bytes: every offset fits.
        const size_t first = m_tree.elements.size();
        if (!m_tree.elements.append(m_stack.data() + (m_stack.size() - children), children)) {
            m_error = QStringLiteral("Document too large");
            return false;
        }
        m_stack.resize(m_stack.size() - children);
        --m_depth;
        return push(JsonElement::make(type, count, first));
    }

    // Every key follows a ':' with its value, and every element of an array
    // but the first follows a ','; so no document has more children than
    // this. Nor has it more than one for every two bytes ("0," or "\"\":0,"),
    // which keeps text that is no JSON, a run of colons, from reserving more
    // than a valid document of its size would need.
    static size_t elementBound(const char* source, size_t size)
    {
        size_t bound = 0;
        for (size_t i = 0; i < size; ++i) {
            const char c = source[i];
            bound += c == ':' ? 2 : (c == ',' || c == '[') ? 1 : 0;
        }
        return std::min(bound, size / 2 + 1);
    }

    JsonTree& m_tree;
    const JsonStream& m_stream;
    const char* m_source;
    size_t m_sourceSize;
    std::vector<JsonElement> m_stack;
    int m_depth = 0;
    QString m_error;
};

// Parses any JSON value, also a bare number or text at the top. The tree
// keeps the bytes (shared, not copied) and reads its texts from them.
std::shared_ptr<const JsonTree> parseTree(const QByteArray& source)
{
    auto tree = std::make_shared<JsonTree>();
    // Bytes borrowed from elsewhere (fromRawData) may go before the tree does.
    tree->source = source;
    if (!tree->source.data_ptr().isMutable()) {
        tree->source = QByteArray(source.constData(), source.size());
    }
    const size_t size = size_t(tree->source.size());
    if (size > JsonElement::sourceLimit) {
        throw corrupted(QStringLiteral("Document too large"));
    }
    rapidjson::MemoryStream bytes(tree->source.constData(), size);
    JsonStream stream(bytes);
    TreeBuilder builder(*tree, stream);
    rapidjson::Reader reader;
    constexpr unsigned flags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, builder);
    if (!result) {
        const QString what = builder.error().isEmpty()
            ? QString::fromLatin1(rapidjson::GetParseError_En(result.Code()))
            : builder.error();
        throw corrupted(QStringLiteral("%1 at offset %2").arg(what).arg(result.Offset()));
    }
    // The parser takes a zero byte for the end of its input.
    if (bytes.Tell() != size) {
        throw corrupted(QStringLiteral("Unexpected zero byte at offset %1").arg(bytes.Tell()));
    }
    return tree;
}

// UTF-8 of a key, compared byte for byte with the document's keys.
template <class F>
decltype(auto) withUtf8Key(QAnyStringView key, F&& use)
{
    return key.visit([&](auto view) -> decltype(auto) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            return use(std::string_view(view.data(), static_cast<size_t>(view.size())));
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            if (isAscii(QUtf8StringView(view.data(), view.size()))) {
                return use(std::string_view(view.data(), static_cast<size_t>(view.size())));
            }
            const QByteArray utf8 = QString(view).toUtf8();
            return use(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
        } else {
            const QByteArray utf8 = view.toUtf8();
            return use(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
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

JsonReader::JsonReader(JsonDocument document)
    : m_document(std::move(document.m_tree))
{
    if (!m_document) {
        m_document = std::make_shared<const JsonTree>();
    }
    m_tree = m_document.get();
    m_value = &m_tree->root;
}

JsonReader::JsonReader(const QJsonValue& value)
{
    QByteArray text;
    JsonNode::fromJsonValue(value).write(text, false);
    m_document = parseTree(text);
    m_tree = m_document.get();
    m_value = &m_tree->root;
}

JsonReader::JsonReader(
    const JsonTree* tree, const JsonElement* value, const JsonReader* parent, QAnyStringView key, qsizetype index)
    : m_tree(tree)
    , m_value(value)
    , m_parent(parent)
    , m_key(key)
    , m_index(index)
{
}

// The document shares the bytes (no copy) and reads its texts from them;
// more than 1 GiB of them is refused as too large.
JsonDocument JsonReader::parse(const QByteArray& bytes)
{
    std::shared_ptr<const JsonTree> tree = parseTree(bytes);
    if (tree->root.type() != JsonElement::Type::object && tree->root.type() != JsonElement::Type::array) {
        throw corrupted(QStringLiteral("The top level is neither an object nor an array"));
    }
    return JsonDocument(std::move(tree));
}

QString JsonReader::codingPath() const
{
    QStringList parts;
    for (const JsonReader* reader = this; reader && reader->m_parent; reader = reader->m_parent) {
        if (reader->m_index >= 0) {
            parts.prepend(QStringLiteral("[%1]").arg(reader->m_index));
        } else {
            parts.prepend(QLatin1Char('.') + reader->m_key.toString());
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

bool JsonReader::isNull() const
{
    return m_value->type() == JsonElement::Type::null;
}

double JsonReader::toDouble() const
{
    if (m_value->type() != JsonElement::Type::number) {
        typeMismatch("Double");
    }
    const std::string_view text = m_tree->textOf(*m_value);
    if (const std::optional<double> value = doubleOf(text)) {
        return *value;
    }
    fail(DecodingError::Kind::dataCorrupted,
        QStringLiteral("Parsed JSON number <%1> does not fit in Double.").arg(QLatin1StringView(text)));
}

qint64 JsonReader::toInt() const
{
    if (m_value->type() != JsonElement::Type::number) {
        typeMismatch("Int");
    }
    // Read from the number's own digits: a double would round integers past
    // 2^53 and could not tell one past the 64-bit range.
    const std::string_view text = m_tree->textOf(*m_value);
    if (isIntegerText(text)) {
        qint64 value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) {
            return value;
        }
    } else if (const std::optional<double> value = doubleOf(text)) {
        // 2^63 itself is out of range; -2^63 is in.
        constexpr double limit = 9223372036854775808.0;
        if (std::trunc(*value) == *value && *value >= -limit && *value < limit) {
            return static_cast<qint64>(*value);
        }
    }
    fail(DecodingError::Kind::dataCorrupted,
        QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(QLatin1StringView(text)));
}

bool JsonReader::toBool() const
{
    if (m_value->type() != JsonElement::Type::boolean) {
        typeMismatch("Bool");
    }
    return m_value->boolean();
}

QString JsonReader::toString() const
{
    if (m_value->type() != JsonElement::Type::string) {
        typeMismatch("String");
    }
    const std::string_view text = m_tree->textOf(*m_value);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QUuid JsonReader::toUuid() const
{
    const QString text = toString();
    if (const auto id = parseUuid(text)) {
        return *id;
    }
    fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

const JsonElement* JsonReader::requireObject() const
{
    if (m_value->type() != JsonElement::Type::object) {
        typeMismatch("Dictionary<String, Any>");
    }
    return m_value;
}

const JsonElement* JsonReader::requireArray() const
{
    if (m_value->type() != JsonElement::Type::array) {
        typeMismatch("Array<Any>");
    }
    return m_value;
}

const JsonElement* JsonReader::member(QAnyStringView key) const
{
    const JsonElement* object = requireObject();
    const JsonElement* members = m_tree->children(*object);
    return withUtf8Key(key, [&](std::string_view wanted) -> const JsonElement* {
        // Backwards: of equal keys the later one counts.
        for (size_t i = object->size; i-- > 0;) {
            if (m_tree->textOf(members[2 * i]) == wanted) {
                return &members[2 * i + 1];
            }
        }
        return nullptr;
    });
}

bool JsonReader::contains(QAnyStringView key) const
{
    const JsonElement* found = member(key);
    return found && found->type() != JsonElement::Type::null;
}

JsonReader JsonReader::operator[](QAnyStringView key) const
{
    const JsonElement* found = member(key);
    if (!found) {
        // The missing key is the failing field, so the path names it.
        throw DecodingError(DecodingError::Kind::keyNotFound,
            JsonReader(m_tree, nullptr, this, key, -1).codingPath(),
            QStringLiteral("No value associated with key \"%1\".").arg(key.toString()));
    }
    return JsonReader(m_tree, found, this, key, -1);
}

std::optional<JsonReader> JsonReader::optional(QAnyStringView key) const
{
    const JsonElement* found = member(key);
    if (!found || found->type() == JsonElement::Type::null) {
        return std::nullopt;
    }
    return JsonReader(m_tree, found, this, key, -1);
}

QStringList JsonReader::keys() const
{
    const JsonElement* object = requireObject();
    const JsonElement* members = m_tree->children(*object);
    QStringList result;
    result.reserve(qsizetype(object->size));
    for (size_t i = 0; i < object->size; ++i) {
        const std::string_view text = m_tree->textOf(members[2 * i]);
        result.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    result.sort();
    result.removeDuplicates();
    return result;
}

qsizetype JsonReader::size() const
{
    return qsizetype(requireArray()->size);
}

JsonReader JsonReader::element(qsizetype index) const
{
    return JsonReader(m_tree, m_tree->children(*m_value) + index, this, QAnyStringView(), index);
}

JsonReader JsonReader::at(qsizetype index) const
{
    if (index < 0 || index >= size()) {
        fail(DecodingError::Kind::valueNotFound, QStringLiteral("Unkeyed container is at end."));
    }
    return element(index);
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
    QString found;
    int count = 0;
    for (const char* name : caseNames) {
        // A case key counts even with a null payload.
        if (member(QLatin1StringView(name))) {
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

void appendIndent(QByteArray& out, int level)
{
    out.append(4 * level, ' ');
}

const char hexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(QByteArray& out, char16_t unit)
{
    const char escape[6] = {'\\', 'u', hexDigits[(unit >> 12) & 0xF], hexDigits[(unit >> 8) & 0xF],
        hexDigits[(unit >> 4) & 0xF], hexDigits[unit & 0xF]};
    out.append(escape, 6);
}

// The escaping QJsonDocument applies: quote and backslash, the short forms of
// five control characters, \u00xx for the other ones and for lone surrogates;
// everything else as UTF-8.
void appendString(QByteArray& out, const QString& text)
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

void appendInteger(QByteArray& out, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// QJsonValue keeps a whole number of at most 2^53 as an integer (so -0 loses
// its sign). Any other double is written with the shortest digits that read
// back as the same value, in fixed form (padded with zeros, never the exact
// binary value's digits) or exponent form with at least two exponent digits,
// whichever is shorter, fixed on a tie.
void appendDouble(QByteArray& out, double value)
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
    const std::string& shorter = fixed.size() <= scientific.size() ? fixed : scientific;
    out.append(shorter.data(), static_cast<qsizetype>(shorter.size()));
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

void writeObject(QByteArray& out, const std::vector<JsonNode::Member>& members, bool pretty, int level)
{
    const MemberOrder order = sortedMembers(members);
    out.append(pretty ? "{\n" : "{");
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (pretty) {
            appendIndent(out, level + 1);
        }
        out.push_back('"');
        out.append(order[i]->key.data(), static_cast<qsizetype>(order[i]->key.size()));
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

void JsonNode::write(QByteArray& out, bool pretty, int level) const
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
    if (m_out) {
        beginMember(key);
        node.write(*m_out, true, m_level + 1);
        endMember();
        return;
    }
    if (m_members.empty()) {
        m_members.reserve(8);
    }
    m_members.push_back(JsonNode::Member{utf8Key(key), std::move(node)});
}

JsonWriter::JsonWriter(QByteArray& out, int level)
    : m_out(&out)
    , m_level(level)
    , m_start(out.size())
{
}

// A member goes into the buffer as its line and ",\n"; finish() drops the
// last separator once the order is known.
void JsonWriter::beginMember(QAnyStringView key)
{
    if (!m_isOpen) {
        m_out->truncate(m_start);
        m_out->append("{\n");
        m_isOpen = true;
        m_isStreamedValue = false;
    }
    const StreamedMember& member = m_streamed.emplace_back(StreamedMember{utf8Key(key), m_out->size(), -1});
    appendIndent(*m_out, m_level + 1);
    m_out->push_back('"');
    m_out->append(member.key.data(), static_cast<qsizetype>(member.key.size()));
    m_out->append("\": ");
}

void JsonWriter::endMember()
{
    m_out->append(",\n");
    m_streamed.back().end = m_out->size();
}

void JsonWriter::restart()
{
    m_out->truncate(m_start);
    m_streamed.clear();
    m_isOpen = false;
    m_isStreamedValue = false;
}

namespace {

// Moves [middle, last) in front of [first, middle) through a buffer of the
// smaller part only, so that sorting the members of a whole project file
// never holds a second copy of it.
void rotateBytes(char* first, char* middle, char* last)
{
    const size_t front = static_cast<size_t>(middle - first);
    const size_t back = static_cast<size_t>(last - middle);
    if (front == 0 || back == 0) {
        return;
    }
    if (back <= front) {
        const std::string moved(middle, back);
        std::memmove(first + back, first, front);
        std::memcpy(first, moved.data(), back);
    } else {
        const std::string moved(first, front);
        std::memmove(first, middle, back);
        std::memcpy(first + back, moved.data(), front);
    }
}

// Puts the streamed members, which lie one after another up to the end of the
// buffer, in key order; of equal keys only the one set last stays.
void arrangeMembers(QByteArray& out, const std::vector<JsonWriter::StreamedMember>& members)
{
    std::vector<size_t> order(members.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
        [&members](size_t a, size_t b) { return keyLess(members[a].key, members[b].key); });
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && members[order[i + 1]].key == members[order[i]].key) {
            continue;
        }
        order[kept++] = order[i];
    }
    order.resize(kept);
    bool isInPlace = kept == members.size();
    for (size_t i = 0; isInPlace && i < kept; ++i) {
        isInPlace = order[i] == i;
    }
    if (isInPlace) {
        return;
    }
    const qsizetype regionStart = members.front().begin;
    const qsizetype regionSize = out.size() - regionStart;
    constexpr qsizetype copiedRegionLimit = 1 << 20;
    constexpr size_t rotatedMemberLimit = 64;
    if (regionSize <= copiedRegionLimit || members.size() > rotatedMemberLimit) {
        // Records are small: a copy of the region is the quickest way.
        const std::string region(out.constData() + regionStart, static_cast<size_t>(regionSize));
        out.truncate(regionStart);
        for (const size_t index : order) {
            const JsonWriter::StreamedMember& member = members[index];
            out.append(region.data() + (member.begin - regionStart), member.end - member.begin);
        }
        return;
    }
    // A large object with few members (the project itself): each member in
    // turn is rotated to the front of what is still unsorted.
    std::vector<qsizetype> begins(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        begins[i] = members[i].begin;
    }
    char* data = out.data();
    qsizetype cursor = regionStart;
    for (const size_t index : order) {
        const qsizetype length = members[index].end - members[index].begin;
        const qsizetype begin = begins[index];
        rotateBytes(data + cursor, data + begin, data + begin + length);
        for (qsizetype& other : begins) {
            if (other >= cursor && other < begin) {
                other += length;
            }
        }
        begins[index] = cursor;
        cursor += length;
    }
    out.truncate(cursor);
}

} // namespace

void JsonWriter::finish()
{
    if (!m_out || m_isStreamedValue) {
        return;
    }
    if (m_streamed.empty()) {
        restart();
        m_out->append("{\n");
        appendIndent(*m_out, m_level);
        m_out->push_back('}');
        return;
    }
    arrangeMembers(*m_out, m_streamed);
    m_out->chop(2); // the last ",\n"
    m_out->push_back('\n');
    appendIndent(*m_out, m_level);
    m_out->push_back('}');
    m_streamed.clear();
    m_isOpen = false;
}

EncodingError JsonWriter::atKey(QAnyStringView key, const EncodingError& error)
{
    const QString path = error.codingPath().isEmpty() ? key.toString() : key.toString() + QLatin1Char('.') + error.codingPath();
    return EncodingError(path, error.debugDescription());
}

void JsonWriter::setValue(const QJsonValue& value)
{
    if (m_out) {
        restart();
        JsonNode::fromJsonValue(value).write(*m_out, true, m_level);
        m_isStreamedValue = true;
        return;
    }
    m_value = JsonNode::fromJsonValue(value);
}

void JsonWriter::setCase(QAnyStringView caseName, const QJsonValue& payload)
{
    if (m_out) {
        restart();
    }
    m_members.clear();
    setJson(caseName, payload);
}

void JsonWriter::setCase(QAnyStringView caseName, JsonWriter payload)
{
    if (m_out) {
        restart();
    }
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
    // One buffer that grows in place (a large QByteArray is reallocated by
    // remapping its pages), handed out without a copy.
    QByteArray out;
    if (writer.m_value) {
        writer.m_value->write(out, true);
    } else {
        writeObject(out, writer.m_members, true, 0);
    }
    out.push_back('\n');
    return out;
}

QByteArray jsonBytesCompact(const QJsonValue& value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Compact);
}

} // namespace vorlane
