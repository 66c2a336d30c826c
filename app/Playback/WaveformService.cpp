/*
 * Looks for a waveform in memory, then in the cache folder, and only then starts a computation on
 * the pool, whose result finish() stores and hands on. The cache file's name is fixed before the
 * computation and travels with it, so a medium that changes while it is decoded is stored under
 * its earlier stamp.
 */
#include "Playback/WaveformService.h"

#include "Playback/WaveformCache.h"
#include "Playback/WaveformExtractor.h"

namespace vorlane {

WaveformService::WaveformService(QString cacheFolder, Compute compute, QObject* parent)
    : QObject(parent), m_cacheFolder(std::move(cacheFolder)),
      m_compute(compute ? std::move(compute) : Compute(&WaveformExtractor::extract)), m_pool(*this)
{
}

WaveformService::~WaveformService() = default;

MediaTask WaveformService::waveform(const QUrl& file, QObject* receiver, Done done)
{
    if (const auto known = m_memory.constFind(file); known != m_memory.cend()) {
        done(*known);
        return MediaTask();
    }
    const std::optional<QString> cacheFile = WaveformCache::cacheFile(m_cacheFolder, file);
    if (cacheFile) {
        if (std::optional<Waveform> stored = WaveformCache::read(*cacheFile)) {
            m_memory.insert(file, *stored);
            done(std::move(stored));
            return MediaTask();
        }
    }
    QPointer<QObject> target(receiver);
    return m_pool.start<std::optional<Waveform>>(
        [compute = m_compute, file](const CancelToken& token) { return compute(file, token); },
        [this, file, cacheFile, target, done = std::move(done)](std::optional<Waveform> waveform) {
            finish(file, cacheFile, std::move(waveform), target, done);
        });
}

void WaveformService::finish(const QUrl& file, const std::optional<QString>& cacheFile,
    std::optional<Waveform> waveform, const QPointer<QObject>& receiver, const Done& done)
{
    // A missing result is not remembered, so a file without sound is computed again on each
    // request.
    if (waveform) {
        if (cacheFile) {
            // A failed write only means computing again in a later run.
            WaveformCache::write(*waveform, *cacheFile);
        }
        m_memory.insert(file, *waveform);
    }
    // Checked only after storing: the waveform is kept even when its receiver has gone.
    if (receiver) {
        done(std::move(waveform));
    }
}

} // namespace vorlane
