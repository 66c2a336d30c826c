/*
 * Answers from a map of lengths and compares a local file's stamp on each query to notice a
 * changed file. On a difference length() calls request(), which starts a pool task; finish()
 * stores the result, and noteChange() queues the signal that makes callers ask again. A generation
 * number ties each result to the request that started it.
 */
#include "Playback/MediaLengths.h"

#include "Foundation/Tr.h"
#include "Playback/MediaLengthProbe.h"

namespace vorlane {

QString describe(MediaLengthState state)
{
    switch (state) {
    case MediaLengthState::unreadable:
        return vtr("Länge nicht lesbar");
    case MediaLengthState::missing:
        return vtr("Medium fehlt");
    case MediaLengthState::unknown:
    case MediaLengthState::measuring:
    case MediaLengthState::known:
        break;
    }
    return QString();
}

MediaLengths::MediaLengths(Loader load, QObject* parent)
    : QObject(parent), m_load(load ? std::move(load) : Loader(&MediaLengthProbe::measure)), m_pool(*this)
{
}

MediaLengths::~MediaLengths() = default;

std::optional<double> MediaLengths::length(const std::optional<QUrl>& file)
{
    if (!file) {
        return std::nullopt;
    }
    const auto known = m_lengths.constFind(*file);
    if (!file->isLocalFile()) {
        return known == m_lengths.cend() ? std::nullopt : std::optional<double>(*known);
    }
    const std::optional<FileStamp> stamp = FileStamp::of(file->toLocalFile());
    auto entry = m_requested.find(*file);
    if (entry == m_requested.end()) {
        // A new entry without a stamp still goes on to request(), which is where it becomes
        // missing.
        entry = m_requested.insert(*file, Entry{});
        if (known != m_lengths.cend() && stamp) {
            // A length set from outside stands for the file as it is now.
            entry->stamp = stamp;
            entry->state = MediaLengthState::known;
            return *known;
        }
    } else if (entry->stamp == stamp) {
        // The same version is not requested again, whether it is still being measured or has
        // failed. Two absent stamps are equal as well, so a missing file is not reported on every
        // query.
        return known == m_lengths.cend() ? std::nullopt : std::optional<double>(*known);
    }
    request(*file, *entry, stamp);
    return std::nullopt;
}

MediaLengthState MediaLengths::state(const QUrl& file) const
{
    if (m_lengths.contains(file)) {
        return MediaLengthState::known;
    }
    const auto entry = m_requested.constFind(file);
    // A length taken away by setLengths is no longer known.
    if (entry == m_requested.cend() || entry->state == MediaLengthState::known) {
        return MediaLengthState::unknown;
    }
    return entry->state;
}

void MediaLengths::setLengths(QHash<QUrl, double> lengths)
{
    if (lengths == m_lengths) {
        return;
    }
    m_lengths = std::move(lengths);
    ++m_revision;
    Q_EMIT lengthsChanged();
}

void MediaLengths::request(const QUrl& file, Entry& entry, const std::optional<FileStamp>& stamp)
{
    // Whatever was known or under way belongs to another version of the file.
    entry.task.cancel();
    entry.stamp = stamp;
    // A result of the cancelled task may still arrive; finish() drops it because its number no
    // longer matches.
    entry.generation = m_nextGeneration++;
    forgetLength(file);
    if (!stamp) {
        if (entry.state != MediaLengthState::missing) {
            entry.state = MediaLengthState::missing;
            noteChange();
        }
        return;
    }
    const MediaLengthState before = entry.state;
    entry.state = MediaLengthState::measuring;
    // Going from unknown to measuring changes nothing a view shows, so only leaving a failure is
    // noted here. A dropped length was already noted by forgetLength().
    if (before == MediaLengthState::unreadable || before == MediaLengthState::missing) {
        noteChange();
    }
    ++m_measurementCount;
    // Copied by value, because the entry can move when the hash grows; finish() looks it up again
    // by URL.
    const quint64 generation = entry.generation;
    entry.task = m_pool.start<std::optional<double>>(
        [load = m_load, file](const CancelToken& token) { return load(file, token); },
        [this, file, generation](std::optional<double> seconds) { finish(file, generation, seconds); });
}

void MediaLengths::finish(const QUrl& file, quint64 generation, std::optional<double> seconds)
{
    const auto entry = m_requested.find(file);
    if (entry == m_requested.end() || entry->generation != generation) {
        return;
    }
    entry->task = MediaTask();
    if (seconds) {
        entry->state = MediaLengthState::known;
        m_lengths.insert(file, *seconds);
    } else {
        // A file that went while it was measured is missing, not broken.
        entry->state = FileStamp::of(file.toLocalFile()) ? MediaLengthState::unreadable : MediaLengthState::missing;
    }
    noteChange();
}

void MediaLengths::forgetLength(const QUrl& file)
{
    if (m_lengths.remove(file) > 0) {
        noteChange();
    }
}

void MediaLengths::noteChange()
{
    // Three changes in one turn raise the revision by three but queue one signal.
    ++m_revision;
    // Callers ask for lengths while they compile; a change reported inside
    // that call would compile them again from within.
    if (m_isChangePending) {
        return;
    }
    m_isChangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a change made by a listener queues another one.
            m_isChangePending = false;
            Q_EMIT lengthsChanged();
        },
        Qt::QueuedConnection);
}

} // namespace vorlane
