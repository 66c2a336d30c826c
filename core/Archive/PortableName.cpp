#include "Archive/PortableName.h"

#include "Foundation/FileName.h"

#include <QSet>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <array>
#include <utility>
#include <vector>

namespace vorlane::PortableName {
namespace {

// Longer "extensions" are rather part of the name ("Bericht.Entwurf-vom-Montag").
constexpr int maxExtensionBytes = 16;

const QString fallbackBase = QStringLiteral("Datei");

constexpr std::array<const char*, 22> reservedNames = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4",
    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool isForbidden(char32_t scalar)
{
    switch (scalar) {
    case U'<':
    case U'>':
    case U':':
    case U'"':
    case U'/':
    case U'\\':
    case U'|':
    case U'?':
    case U'*':
        return true;
    default:
        return scalar < 0x20 || scalar == 0x7F;
    }
}

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is written as U+FFFD
        }
    }
    return bytes;
}

// Positions where user-perceived characters begin, and the text's end.
std::vector<qsizetype> graphemeBoundaries(const QString& text)
{
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
        boundaries.push_back(at);
    }
    if (boundaries.empty() || boundaries.back() != text.size()) {
        boundaries.push_back(text.size());
    }
    return boundaries;
}

bool isWhitespaceCharacter(QStringView character)
{
    // A user-perceived character counts as white space when its first scalar does,
    // so a space carrying combining marks goes as a whole.
    if (character.isEmpty()) {
        return false;
    }
    char32_t first = character[0].unicode();
    if (character[0].isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate()) {
        first = QChar::surrogateToUcs4(character[0], character[1]);
    }
    return QChar::isSpace(first);
}

// Removes dots and white space from the end, then white space from the start.
// Dots at the start stay: they are dealt with as hidden-file marks.
QString trimmed(const QString& text)
{
    const std::vector<qsizetype> bounds = graphemeBoundaries(text);
    std::size_t end = bounds.size() - 1;
    while (end > 0) {
        const QStringView last = QStringView(text).sliced(bounds[end - 1], bounds[end] - bounds[end - 1]);
        if (last != u"." && !isWhitespaceCharacter(last)) {
            break;
        }
        --end;
    }
    std::size_t start = 0;
    while (start < end
        && isWhitespaceCharacter(QStringView(text).sliced(bounds[start], bounds[start + 1] - bounds[start]))) {
        ++start;
    }
    return text.sliced(bounds[start], bounds[end] - bounds[start]);
}

struct Parts {
    QString base;
    QString ext; // empty: no extension
};

// The extension follows the last dot when that dot does not begin the name and
// what follows it is 1 to 16 bytes long.
Parts split(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot <= 0) {
        return {text, {}};
    }
    const QStringView ext = QStringView(text).sliced(dot + 1);
    if (ext.isEmpty() || utf8Length(ext) > maxExtensionBytes) {
        return {text, {}};
    }
    return {text.first(dot), ext.toString()};
}

// Device names of Windows stay reserved whatever follows their first dot.
bool isReserved(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    const QString stem = (dot < 0 ? text : text.first(dot)).toUpper();
    for (const char* name : reservedNames) {
        if (stem == QLatin1StringView(name)) {
            return true;
        }
    }
    return false;
}

// The base cut at whole user-perceived characters so that base and tail fit.
QString cutToFit(const QString& base, qsizetype tailBytes)
{
    const std::vector<qsizetype> bounds = graphemeBoundaries(base);
    qsizetype bytes = tailBytes;
    std::size_t kept = 0;
    while (kept + 1 < bounds.size()) {
        const qsizetype next = utf8Length(QStringView(base).sliced(bounds[kept], bounds[kept + 1] - bounds[kept]));
        if (bytes + next > maxBytes) {
            break;
        }
        bytes += next;
        ++kept;
    }
    return base.first(bounds[kept]);
}

QString fitted(const QString& base, const QString& ext, const QString& suffix)
{
    const QString tail = ext.isEmpty() ? suffix : suffix + u'.' + ext;
    const qsizetype tailBytes = utf8Length(tail);
    QString result = trimmed(cutToFit(base, tailBytes));
    if (result.isEmpty() || isReserved(result)) {
        // "Datei" in front can make it long again; it stays neither empty nor reserved.
        result = trimmed(cutToFit(fallbackBase + result, tailBytes));
    }
    return result + tail;
}

// One pass of the rules. Cutting a long name can leave its last dot close
// enough to the end to count as an extension separator with white space or a dot
// before it, which a second pass would remove; component() repeats the pass until
// nothing changes, so that its results pass isPortable().
QString portableOnce(const QString& text)
{
    QString visible = text;
    visible.removeIf([](QChar unit) { return isInvisibleFormat(unit.unicode()); });
    QString name = visible.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name[i];
        // The forbidden scalars are all in the BMP; surrogates never match them.
        if (!unit.isSurrogate() && isForbidden(unit.unicode())) {
            name[i] = u'_';
        }
    }
    Parts parts = split(trimmed(name));
    if (parts.base.startsWith(u'.')) {
        parts.base[0] = u'_';
    }
    if (isReserved(parts.base)) {
        parts.base.prepend(u'_');
    }
    return fitted(parts.base, parts.ext, {});
}

} // namespace

QString component(const QString& text)
{
    QString name = portableOnce(text);
    // Every further pass only removes characters; two are the most ever needed.
    for (int pass = 0; pass < 8; ++pass) {
        QString again = portableOnce(name);
        if (again == name) {
            break;
        }
        name = std::move(again);
    }
    return name;
}

QString comparisonKey(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

QStringList uniqueComponents(const QStringList& texts)
{
    QSet<QString> used;
    QStringList results;
    results.reserve(texts.size());
    for (const QString& text : texts) {
        QString candidate = component(text);
        const Parts parts = split(candidate);
        for (qint64 n = 2; used.contains(comparisonKey(candidate)); ++n) {
            // A shortened base can expose a dot as an extension separator again.
            candidate = component(fitted(parts.base, parts.ext, u'-' + QString::number(n)));
        }
        used.insert(comparisonKey(candidate));
        results.append(candidate);
    }
    return results;
}

bool isPortable(const QString& text)
{
    return !text.isEmpty() && component(text) == text.normalized(QString::NormalizationForm_C);
}

} // namespace vorlane::PortableName
