/*
 * Counts the users of each shared page source and keeps it until the last one leaves. acquire()
 * finds or creates the entry and release() undoes one acquire(), so the two must be called in
 * pairs with the same key.
 */
#include "Rendering/WebPageSourcePool.h"

#include "Playback/WebPagePreloader.h"

namespace vorlane {

WebPageSourcePool::WebPageSourcePool(const WebPageServices& services, WebPagePreloadCache* preloaded)
    : m_services(services), m_preloaded(preloaded)
{
}

WebPageSourcePool::~WebPageSourcePool()
{
    for (auto& [key, entry] : m_entries) {
        entry.source->stop();
    }
}

WebPageSource* WebPageSourcePool::acquire(const SharedVideoKey& key, const std::optional<PlayableMedium>& item)
{
    // The item only helps to find a preloaded page for a new entry; an existing source is returned
    // unchanged, and loading the item is left to the caller.
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        Entry entry;
        if (item && item->medium.kind == Medium::Kind::web && m_preloaded) {
            // The preloader keeps a copy of each page per output, so every
            // output that shows the page finds its own loaded one.
            entry.source = m_preloaded->take(WebPageKey{key.outputID, item->url, item->webFolder});
        }
        if (!entry.source) {
            entry.source = makeOwnSource();
        }
        found = m_entries.emplace(key, std::move(entry)).first;
    }
    found->second.users += 1;
    return found->second.source.get();
}

void WebPageSourcePool::release(const SharedVideoKey& key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return;
    }
    // The entry is removed before the source is stopped, because stop() can emit signals, and a
    // listener asking the pool then no longer finds the dying source.
    if (found->second.users < 2) {
        std::unique_ptr<WebPageSource> source = std::move(found->second.source);
        m_entries.erase(found);
        source->stop();
        return;
    }
    found->second.users -= 1;
}

std::unique_ptr<WebPageSource> WebPageSourcePool::makeOwnSource() const
{
    return std::make_unique<WebPageSource>(m_services);
}

int WebPageSourcePool::users(const SharedVideoKey& key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? 0 : found->second.users;
}

WebPageSource* WebPageSourcePool::source(const SharedVideoKey& key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.source.get();
}

} // namespace vorlane
