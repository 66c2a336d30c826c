/*
 * Turns the peaks of a sound into a small JSON file and back, and works out which file belongs to
 * which medium. cacheFile() joins the medium's path, size and modification time into one text and
 * hashes it into a file name; read() and write() then work on that path through decode() and
 * encode(). Nothing is kept between calls. A change to the key text gives the same medium another
 * name, so files written before are no longer found.
 */
#include "Playback/WaveformCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <charconv>
#include <string>

namespace vorlane::WaveformCache {

namespace {

// At most 1199 peaks of at most 15 characters: anything bigger is no cache file
// of ours, and reading it on the main thread would only stall the window.
constexpr qint64 largestFile = 64 * 1024;

} // namespace

QString defaultFolder()
{
    // The generic location carries no application name, so the folder does not depend on how the
    // application is named at run time.
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty()) {
        caches = QDir::homePath() + QStringLiteral("/.cache");
    }
    return caches + QStringLiteral("/de.ostravelk.vorlane/Waveforms");
}

QString timeText(double seconds)
{
    // Plain shortest form would write 1.7e+09; the fixed form is the shortest
    // that reads back the same in positional notation.
    char text[400];
    // The largest double has 309 digits in this form and the smallest about 326 characters, so 400
    // are enough. No terminator is written: the end comes from written.ptr.
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    std::string result(text, written.ec == std::errc() ? written.ptr : text);
    if (result.find('.') == std::string::npos) {
        result += ".0";
    }
    return QString::fromLatin1(result.data(), qsizetype(result.size()));
}

QString keyText(const QString& path, qint64 size, double modificationTime)
{
    // A path may itself contain the separator, but size and time cannot, so the last two fields
    // stay unambiguous.
    return path + u'|' + QString::number(size) + u'|' + timeText(modificationTime);
}

QString cacheKey(const QString& keyText)
{
    return QString::fromLatin1(QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> cacheFile(const QString& folder, const QUrl& media)
{
    if (!media.isLocalFile()) {
        return std::nullopt;
    }
    const QString path = media.toLocalFile();
    // Stamped anew on each call, so a medium changed since the last call leads to another name.
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    if (!stamp) {
        return std::nullopt;
    }
    return folder + u'/' + cacheKey(keyText(path, stamp->size, stamp->modificationTime())) + QStringLiteral(".json");
}

QByteArray encode(const Waveform& waveform)
{
    QByteArray out("{\"peaks\":[");
    // Twelve bytes a peak is an estimate, not a limit; the array grows when the texts are longer.
    out.reserve(out.size() + qsizetype(waveform.peaks.size()) * 12 + 2);
    char number[32];
    bool isFirst = true;
    for (const float peak : waveform.peaks) {
        if (!isFirst) {
            out.append(',');
        }
        isFirst = false;
        // Peaks come from fabs and min(1, …): always finite, so always JSON.
        const std::to_chars_result written = std::to_chars(number, number + sizeof number, peak);
        out.append(number, written.ptr - number);
    }
    out.append("]}");
    return out;
}

std::optional<Waveform> decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    // A missing key gives an undefined value, which fails the array test below.
    const QJsonValue peaks = document.object().value(QLatin1StringView("peaks"));
    if (!peaks.isArray()) {
        return std::nullopt;
    }
    const QJsonArray list = peaks.toArray();
    Waveform waveform;
    waveform.peaks.reserve(std::size_t(list.size()));
    for (const QJsonValue& peak : list) {
        // One wrong element rejects the whole list, since leaving it out would shift the later
        // slices in time: [0.5,null] gives none, while [] gives a waveform without peaks.
        if (!peak.isDouble()) {
            return std::nullopt;
        }
        waveform.peaks.push_back(float(peak.toDouble()));
    }
    return waveform;
}

std::optional<Waveform> read(const QString& path)
{
    QFile file(path);
    // 1199 peaks of 15 characters and a comma come to about 19 KB, well below the limit of 65536
    // bytes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile) {
        return std::nullopt;
    }
    return decode(file.read(largestFile + 1));
}

bool write(const Waveform& waveform, const QString& path)
{
    // The save file puts its temporary file beside the target, so the folder has to exist before
    // it is opened.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = encode(waveform);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace vorlane::WaveformCache
