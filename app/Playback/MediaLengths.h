#pragma once

#include "Playback/FileStamp.h"
#include "Playback/MediaTaskPool.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorlane {

// Where the measuring of one media file stands.
enum class MediaLengthState {
    unknown, // never asked for
    measuring,
    known,
    unreadable, // measured, but the file gives no length (a still, a broken file)
    missing, // no file at that path
};

// The German text a view shows for a length that will not come: "Länge nicht
// lesbar", "Medium fehlt"; empty for the other states.
QString describe(MediaLengthState state);

// The process-wide cache of media durations by file URL. Answers at once from
// the cache; a file not measured yet is measured on a worker thread, and the
// answer arrives later through lengthsChanged(), so that whatever asked (the
// control window's compiled show, the cue list, the timeline) asks again.
//
// Each version of a file is measured once: asking again for a file whose size,
// modification time or identity changed since it was measured (replaced,
// touched, relinked, removed or come back) drops its old length and measures
// it anew. A failed measurement stays failed for that version: it is
// `unreadable`, or `missing` when there is no file. Only local files are
// measured; other URLs have no length unless one was set.
//
// Main thread only, except the loader.
class MediaLengths final : public QObject {
    Q_OBJECT
public:
    // Measures one file on a worker thread: its seconds, or none when it has no
    // length. Must be safe to run on several workers at once and should give
    // up soon after the token is cancelled.
    using Loader = std::function<std::optional<double>(const QUrl& file, const CancelToken& token)>;

    // The default loader is GStreamer's discoverer.
    explicit MediaLengths(Loader load = {}, QObject* parent = nullptr);
    ~MediaLengths() override;

    // The known length of a file; none for no URL, and for a file not (yet)
    // measured, which is then measured unless it is being measured already.
    // Costs one stat of the file; never emits inside the call.
    std::optional<double> length(const std::optional<QUrl>& file);
    // Where the file's measuring stands, without asking for it.
    MediaLengthState state(const QUrl& file) const;

    const QHash<QUrl, double>& lengths() const { return m_lengths; }
    // Emits at once when the map differs; an equal map notifies nobody.
    void setLengths(QHash<QUrl, double> lengths);

    // How many measurements were started since creation. For tests and
    // benchmarks.
    int measurementCount() const { return m_measurementCount; }
    // Counts every change of a length or a state at the moment it happens,
    // before lengthsChanged() tells of it: a view that notes it after asking
    // knows whether that signal brings anything it has not seen.
    quint64 revision() const { return m_revision; }

Q_SIGNALS:
    // A length arrived or went, or a measurement failed. Fires on a later turn
    // of the event loop, once for all changes made before it.
    void lengthsChanged();

private:
    struct Entry {
        std::optional<FileStamp> stamp; // at the start of the measuring
        MediaLengthState state = MediaLengthState::unknown;
        quint64 generation = 0;
        MediaTask task;
    };

    void request(const QUrl& file, Entry& entry, const std::optional<FileStamp>& stamp);
    void finish(const QUrl& file, quint64 generation, std::optional<double> seconds);
    void forgetLength(const QUrl& file);
    void noteChange();

    QHash<QUrl, double> m_lengths;
    QHash<QUrl, Entry> m_requested;
    Loader m_load;
    quint64 m_nextGeneration = 1;
    int m_measurementCount = 0;
    quint64 m_revision = 0;
    bool m_isChangePending = false;
    MediaTaskPool m_pool;
};

} // namespace vorlane
