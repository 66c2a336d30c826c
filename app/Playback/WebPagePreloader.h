#pragma once

#include "Model/PlayableMedium.h"
#include "Rendering/WebPageSource.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace vorlane {

class CueEngine;

// A page on one output, whatever its settings. Each output gets a source of
// its own, so that the output views that take a preloaded page over find it
// loaded on every output that shows it.
struct WebPageKey {
    std::optional<QUuid> outputID;
    QUrl url;
    std::optional<QUrl> folder;
    friend bool operator==(const WebPageKey&, const WebPageKey&) = default;
};
size_t qHash(const WebPageKey& key, size_t seed = 0) noexcept;

// The page sources loaded ahead of playback. The output views take theirs out.
// Main thread only.
class WebPagePreloadCache final {
public:
    WebPagePreloadCache() = default;
    ~WebPagePreloadCache();
    WebPagePreloadCache(const WebPagePreloadCache&) = delete;
    WebPagePreloadCache& operator=(const WebPagePreloadCache&) = delete;

    WebPageSource* find(const WebPageKey& key) const;
    void insert(const WebPageKey& key, std::unique_ptr<WebPageSource> source);
    // Hands the source over; the cache no longer stops it.
    std::unique_ptr<WebPageSource> take(const WebPageKey& key);
    // Stops and drops every source whose key is not among keys.
    void keepOnly(const QSet<WebPageKey>& keys);
    qsizetype size() const { return m_sources.size(); }

private:
    std::unordered_map<size_t, std::vector<std::pair<WebPageKey, std::unique_ptr<WebPageSource>>>> m_sources;
};

// What the preloader reads of the engine and tells it.
class WebPageEngine {
public:
    struct OutputPage {
        std::optional<QUuid> outputID;
        PlayableMedium item;
        friend bool operator==(const OutputPage&, const OutputPage&) = default;
    };
    struct LoadingPage {
        std::optional<QUuid> outputID;
        LoadingMedium medium;
        friend bool operator==(const LoadingPage&, const LoadingPage&) = default;
    };
    struct Pages {
        std::vector<LoadingPage> loading; // by ascending step
        std::vector<OutputPage> visible; // web pages on the outputs now
        std::vector<OutputPage> upcoming; // the web page expected next on each output
        friend bool operator==(const Pages&, const Pages&) = default;
    };

    virtual ~WebPageEngine() = default;
    virtual Pages currentPages() const = 0;
    virtual void mediaIsReady(const QUuid& cueID, qint64 step) = 0;
};

// The playback engine's web pages, by output in the show's order.
class CueEngineWebPages final : public WebPageEngine {
public:
    explicit CueEngineWebPages(CueEngine& engine) : m_engine(engine) {}
    Pages currentPages() const override;
    void mediaIsReady(const QUuid& cueID, qint64 step) override;

private:
    CueEngine& m_engine;
};

// Loads the web pages of loading and upcoming cues ahead, keeps those shown
// now, stops the rest, and reports each loading cue's page to the engine once
// it has loaded or failed (a failed page shows its fallback image).
//
// Main thread only.
class WebPagePreloader final : public QObject {
    Q_OBJECT
public:
    using SourceFactory = std::function<std::unique_ptr<WebPageSource>()>;

    WebPagePreloader(WebPageEngine& engine, WebPagePreloadCache& cache, SourceFactory makeSource,
        QObject* parent = nullptr);

    // The first sync, at once.
    void start();
    // One sync on a later event-loop turn, however often the engine changes meanwhile.
    void requestSync();
    void sync(const WebPageEngine::Pages& pages);
    const std::set<qint64>& watchedSteps() const { return m_watchedSteps; }

private:
    WebPageEngine& m_engine;
    WebPagePreloadCache& m_cache;
    SourceFactory m_makeSource;
    std::set<qint64> m_watchedSteps;
    bool m_isSyncPending = false;
};

} // namespace vorlane
