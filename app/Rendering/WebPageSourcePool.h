#pragma once

#include "Model/PlayableMedium.h"
#include "Rendering/SharedVideoKey.h"
#include "Rendering/WebPageSource.h"


#include <memory>
#include <optional>
#include <unordered_map>

namespace vorlane {

class WebPagePreloadCache;

// The web page sources that the views of one output share, by output and
// content, so that all segment windows of an output and its preview show one
// page, loaded once. The first view of an output takes a page the preloader
// has already loaded over instead of loading it again.
//
// Main thread only. The services and the cache must outlive the pool.
class WebPageSourcePool final {
public:
    WebPageSourcePool(const WebPageServices& services, WebPagePreloadCache* preloaded);
    ~WebPageSourcePool();
    WebPageSourcePool(const WebPageSourcePool&) = delete;
    WebPageSourcePool& operator=(const WebPageSourcePool&) = delete;

    // The source under key, with one more user: the pool's own, else the
    // preloaded one of the item's page on the key's output, else a new one.
    WebPageSource* acquire(const SharedVideoKey& key, const std::optional<PlayableMedium>& item);
    // One user less; the last one stops and drops the source. Unknown keys
    // are ignored.
    void release(const SharedVideoKey& key);

    // A source for a view outside any output (it shares with nobody).
    std::unique_ptr<WebPageSource> makeOwnSource() const;

    qsizetype size() const { return qsizetype(m_entries.size()); }
    // 0 for a key the pool does not hold.
    int users(const SharedVideoKey& key) const;
    WebPageSource* source(const SharedVideoKey& key) const;

private:
    struct Entry {
        std::unique_ptr<WebPageSource> source;
        int users = 0;
    };

    const WebPageServices& m_services;
    WebPagePreloadCache* m_preloaded;
    struct KeyHash {
        size_t operator()(const SharedVideoKey& key) const noexcept { return qHash(key); }
    };

    std::unordered_map<SharedVideoKey, Entry, KeyHash> m_entries;
};

} // namespace vorlane
