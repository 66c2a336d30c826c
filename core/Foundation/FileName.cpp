/*
 * Carries file names between raw bytes and QString without losing bytes that are not UTF-8, and
 * checks or cleans names from outside. fileNameFromNative() keeps such a byte as a lone surrogate
 * and nativeFileName() turns it back; existingFilePath() uses both to find the entry behind a path
 * with replacement characters. cleanedDisplayName() gives up the surrogates, so its result is for
 * showing, not for opening files.
 */
#include "Foundation/FileName.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace vorlane {

bool isSinglePathComponent(QStringView name) noexcept
{
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'/' || c == u'\0') {
            return false;
        }
    }
    return true;
}

namespace {

// The start of the low surrogates. Valid UTF-8 never decodes to a lone one, so an escape cannot
// collide with real text.
constexpr char16_t escapeBase = 0xDC00;

bool isEscape(char16_t unit)
{
    // ASCII bytes are valid UTF-8 by themselves, so only 0x80…0xFF are ever escaped: 0xE9 becomes
    // U+DCE9.
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at bytes[at], 0 when there is none.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end counts as invalid; this must come before the following bytes
    // are read.
    if (at + length > bytes.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool exists(const QByteArray& native)
{
    struct stat status {};
    // lstat() does not follow links, so a dangling symbolic link exists too. Every failure, also a
    // missing permission, counts as not existing.
    return ::lstat(native.constData(), &status) == 0;
}

} // namespace

QString fileNameFromNative(QByteArrayView bytes)
{
    const QByteArray owned = bytes.toByteArray();
    QString text = QFile::decodeName(owned);
    if (QFile::encodeName(text) == owned) {
        return text;
    }
    text.clear();
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            // Only one byte is consumed, so decoding picks up again at the very next one.
            text.append(QChar(char16_t(escapeBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
        } else {
            text.append(QString::fromUtf8(bytes.sliced(at, length)));
            at += length;
        }
    }
    return text;
}

QByteArray nativeFileName(QStringView path)
{
    // The low half of a real surrogate pair can match here as well; that merely leads to the loop
    // below, which tells the two apart.
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return isEscape(c.unicode()); })) {
        return QFile::encodeName(path.toString());
    }
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A high surrogate before it makes it half of a real character.
        if (isEscape(unit) && (i == 0 || !path[i - 1].isHighSurrogate())) {
            // The text collected since the last escape has to go out before the byte to keep the
            // order.
            bytes.append(path.sliced(start, i - start).toUtf8());
            bytes.append(char(unit - escapeBase));
            start = i + 1;
        }
    }
    bytes.append(path.sliced(start).toUtf8());
    return bytes;
}

QString existingFilePath(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter) || exists(nativeFileName(path))) {
        return path;
    }
    const QStringList components = path.split(u'/');
    QString resolved;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& component = components[i];
        const QString folder = resolved;
        resolved = i == 0 ? component : resolved + u'/' + component;
        // Components without a replacement character are taken as they are, and so is a name that
        // really contains one.
        if (!component.contains(QChar::ReplacementCharacter) || exists(nativeFileName(resolved))) {
            continue;
        }
        // An empty folder means the root for an absolute path, whose first component is empty, and
        // the current directory otherwise.
        DIR* directory = ::opendir(folder.isEmpty() ? (path.startsWith(u'/') ? "/" : ".") : nativeFileName(folder).constData());
        if (directory == nullptr) {
            return path;
        }
        QString match;
        int matches = 0;
        while (const dirent* entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            // The given component came from this same lossy decoding, so entries are compared in
            // that form and the match is then taken losslessly.
            if (QFile::decodeName(name) == component) {
                match = fileNameFromNative(name);
                ++matches;
            }
        }
        ::closedir(directory);
        // Several names can decode to the same text; picking one could open the wrong file.
        if (matches != 1) {
            return path;
        }
        resolved = i == 0 ? match : folder + u'/' + match;
    }
    return resolved;
}

bool isInvisibleFormat(char16_t unit) noexcept
{
    return (unit >= 0x80 && unit <= 0x9F) || unit == 0x061C || unit == 0x200E || unit == 0x200F
        || (unit >= 0x2028 && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

QString cleanedDisplayName(QStringView name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (isInvisibleFormat(unit)) {
            continue;
        }
        if (unit < 0x20 || unit == 0x7F) {
            cleaned.append(u' ');
        } else if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            cleaned.append(name[i]);
            // Takes the low half along, so that the next round does not see it as a lone
            // surrogate.
            cleaned.append(name[++i]);
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate stands for a byte that was no UTF-8 (see
            // nativeFileName); it cannot be shown.
            cleaned.append(QChar::ReplacementCharacter);
        } else {
            cleaned.append(name[i]);
        }
    }
    return cleaned;
}

} // namespace vorlane
