/*
 * Loads web pages before they are shown and tells the engine when the ones it waits for have
 * settled. currentPages() lists the loading, visible and upcoming pages; sync() drops the cached
 * sources of other pages, loads what is missing and then deals with each loading step once.
 * Sources are matched by output, URL and folder, so one page on two outputs has two sources.
 */
#include "Playback/WebPagePreloader.h"

#include "Playback/CueEngine.h"

#include <QPointer>
#include <QTimer>

namespace vorlane {

namespace {

WebPageKey preloadKey(const std::optional<QUuid>& outputID, const PlayableMedium& item)
{
    // Built the same way for every list, so a source loaded for an upcoming page is found again
    // once that page is loading or visible.
    return WebPageKey{outputID, item.url, item.webFolder};
}

} // namespace

size_t qHash(const WebPageKey& key, size_t seed) noexcept
{
    // A missing output is hashed as the null ID, so whether there is one goes in as well to tell
    // the two apart; the 1 and 0 below do the same for the folder.
    seed = qHashMulti(seed, key.outputID.has_value(), key.outputID.value_or(QUuid()), key.url);
    return key.folder ? qHashMulti(seed, 1, *key.folder) : qHashMulti(seed, 0);
}

WebPagePreloadCache::~WebPagePreloadCache()
{
    keepOnly({});
}

WebPageSource* WebPagePreloadCache::find(const WebPageKey& key) const
{
    // The map is keyed by the hash alone. Different keys can share a hash, so the entries of a
    // bucket are compared in full.
    const auto bucket = m_sources.find(qHash(key));
    if (bucket == m_sources.end()) {
        return nullptr;
    }
    for (const auto& [stored, source] : bucket->second) {
        if (stored == key) {
            return source.get();
        }
    }
    return nullptr;
}

void WebPagePreloadCache::insert(const WebPageKey& key, std::unique_ptr<WebPageSource> source)
{
    // take() hands a source over without stopping it, so the replaced one is stopped here.
    if (std::unique_ptr<WebPageSource> previous = take(key)) {
        previous->stop();
    }
    m_sources[qHash(key)].emplace_back(key, std::move(source));
}

std::unique_ptr<WebPageSource> WebPagePreloadCache::take(const WebPageKey& key)
{
    const auto bucket = m_sources.find(qHash(key));
    if (bucket == m_sources.end()) {
        return nullptr;
    }
    auto& entries = bucket->second;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->first == key) {
            std::unique_ptr<WebPageSource> source = std::move(entry->second);
            entries.erase(entry);
            // Empty buckets are removed at once. The reference to the entries is dead after this,
            // so nothing may use it before the return.
            if (entries.empty()) {
                m_sources.erase(bucket);
            }
            return source;
        }
    }
    return nullptr;
}

void WebPagePreloadCache::keepOnly(const QSet<WebPageKey>& keys)
{
    // Sources are first moved out and stopped only after the loop, so whatever stop() sets off
    // meets a complete map and no iterator in use. They are destroyed when this list goes out of
    // scope.
    std::vector<std::unique_ptr<WebPageSource>> dropped;
    for (auto bucket = m_sources.begin(); bucket != m_sources.end();) {
        auto& entries = bucket->second;
        for (auto entry = entries.begin(); entry != entries.end();) {
            if (keys.contains(entry->first)) {
                ++entry;
            } else {
                dropped.push_back(std::move(entry->second));
                entry = entries.erase(entry);
            }
        }
        bucket = entries.empty() ? m_sources.erase(bucket) : std::next(bucket);
    }
    for (const auto& source : dropped) {
        source->stop();
    }
}

WebPageEngine::Pages CueEngineWebPages::currentPages() const
{
    Pages pages;
    const CueShow& show = m_engine.show();
    for (LoadingMedium& medium : m_engine.loadingMedia()) {
        // Stays empty when the show no longer has the cue; the page is listed all the same, so its
        // step is still answered.
        std::optional<QUuid> outputID;
        if (const std::optional<qsizetype> index = show.index(medium.cueID)) {
            outputID = show.cues[size_t(*index)].outputID;
        }
        pages.loading.push_back({outputID, std::move(medium)});
    }
    for (const OutputDefinition& output : show.outputs) {
        const OutputState state = m_engine.state(output.id);
        if (const CueFrame* frame = state.content.frame(); frame && frame->item.medium.kind == Medium::Kind::web) {
            pages.visible.push_back({output.id, frame->item});
        }
    }
    for (const OutputDefinition& output : show.outputs) {
        if (std::optional<PlayableMedium> next = m_engine.upcoming(output.id);
            next && next->medium.kind == Medium::Kind::web) {
            pages.upcoming.push_back({output.id, std::move(*next)});
        }
    }
    return pages;
}

void CueEngineWebPages::mediaIsReady(const QUuid& cueID, qint64 step)
{
    m_engine.mediaIsReady(cueID, step);
}

WebPagePreloader::WebPagePreloader(WebPageEngine& engine, WebPagePreloadCache& cache, SourceFactory makeSource,
    QObject* parent)
    : QObject(parent), m_engine(engine), m_cache(cache), m_makeSource(std::move(makeSource))
{
}

void WebPagePreloader::start()
{
    sync(m_engine.currentPages());
}

void WebPagePreloader::requestSync()
{
    if (m_isSyncPending) {
        return;
    }
    m_isSyncPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the sync, so a request made during it schedules another one. Requests
        // made while the flag is set share a single sync.
        m_isSyncPending = false;
        sync(m_engine.currentPages());
    });
}

void WebPagePreloader::sync(const WebPageEngine::Pages& pages)
{
    QSet<WebPageKey> keep;
    for (const auto& page : pages.loading) {
        keep.insert(preloadKey(page.outputID, page.medium.item));
    }
    // Visible pages are only kept, not loaded below: a source still in the cache survives while
    // its page is shown.
    for (const auto& page : pages.visible) {
        keep.insert(preloadKey(page.outputID, page.item));
    }
    for (const auto& page : pages.upcoming) {
        keep.insert(preloadKey(page.outputID, page.item));
    }
    m_cache.keepOnly(keep);

    const auto preload = [this](const WebPageKey& key, const PlayableMedium& item) {
        // A page listed as both loading and upcoming is loaded once, as the second pass finds the
        // first one's source.
        if (!m_cache.find(key)) {
            std::unique_ptr<WebPageSource> source = m_makeSource();
            source->load(item);
            m_cache.insert(key, std::move(source));
        }
    };
    // Pages the engine is waiting for start to load before those that are merely expected.
    for (const auto& page : pages.loading) {
        preload(preloadKey(page.outputID, page.medium.item), page.medium.item);
    }
    for (const auto& page : pages.upcoming) {
        preload(preloadKey(page.outputID, page.item), page.item);
    }

    std::set<qint64> listed;
    for (const auto& page : pages.loading) {
        const qint64 step = page.medium.step;
        listed.insert(step);
        // A step seen in an earlier sync already has its handler or its answer; going on would
        // report it twice.
        if (!m_watchedSteps.insert(step).second) {
            continue;
        }
        const QUuid cueID = page.medium.cueID;
        WebPageSource* source = m_cache.find(preloadKey(page.outputID, page.medium.item));
        // Only a page still loading is waited for. One that has settled, or has no source, is
        // reported at once.
        if (source && source->state() == WebPageLoadState::loading && source->item()) {
            // The cache is not owned here and its sources may outlive the preloader, so the
            // handler checks that it still exists before reaching the engine through it.
            QPointer<WebPagePreloader> self(this);
            source->addSettledHandler([self, cueID, step] {
                if (self) {
                    self->m_engine.mediaIsReady(cueID, step);
                }
            });
        } else {
            m_engine.mediaIsReady(cueID, step);
        }
    }
    // Forgets steps the engine no longer lists, so the set does not grow: with 4 and 5 watched and
    // 5 and 6 listed, 6 is added above, 4 goes here, and 5 and 6 remain.
    std::erase_if(m_watchedSteps, [&listed](qint64 step) { return !listed.contains(step); });
}

} // namespace vorlane
