#pragma once

#include "Playback/FileStamp.h"
#include "Playback/Waveform.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The waveform cache on disk: one small JSON file {"peaks":[…]} per version
// of a media file, named by the SHA-256 digest of the file's path, size and
// modification time, so that a file that is replaced or touched gets a new
// name. Old files are never deleted. Plain code; main thread.
namespace vorlane::WaveformCache {

// "$XDG_CACHE_HOME/de.ostravelk.vorlane/Waveforms" (~/.cache when unset).
QString defaultFolder();

// A modification time as the shortest decimal text that reads back to the
// same double, always with a fractional part: 1700000000 → "1700000000.0".
QString timeText(double seconds);
// "<path>|<size>|<time text>".
QString keyText(const QString& path, qint64 size, double modificationTime);
// The SHA-256 digest of the key text's UTF-8 bytes in 64 lower-case hex digits.
QString cacheKey(const QString& keyText);
// The cache file of a local media file in `folder`; none when the URL is not
// a local file or the file cannot be stat'ed (it does not exist).
std::optional<QString> cacheFile(const QString& folder, const QUrl& media);

// {"peaks":[…]} without blanks, each peak as the shortest text of its float.
QByteArray encode(const Waveform& waveform);
// Strict: none unless the bytes are a JSON object whose "peaks" is an array of
// numbers (other keys are ignored).
std::optional<Waveform> decode(const QByteArray& bytes);

// Reads one cache file; none when it is missing, unreadable, corrupt or
// larger than any waveform can be.
std::optional<Waveform> read(const QString& path);
// Writes atomically, making the folder first; false on any failure (the
// waveform is then computed again in a later run).
bool write(const Waveform& waveform, const QString& path);

} // namespace vorlane::WaveformCache
