#pragma once

#include "Foundation/NextTurn.h"
#include "Rendering/SharedVideoKey.h"

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vorlane {
class CueEngine;
class VideoSource;
struct ShowCue;

// Plays every video the engine shows, whether or not a window shows it: one
// source per shown content of an output (its SharedVideoKey), started once,
// its end or failure reported to the engine, following the engine's pause and
// level changes. Views only attach to a source by key; a source lives while
// the engine shows its key or a view still holds it (a cross-fade out). The
// video each output is expected to show next waits opened at its in point and
// is taken over when its key appears. A source taken over, or opened, for a
// new key starts on the event-loop turn after the one that brought the key,
// so that the views the output windows build for it in that turn are there
// when its first picture (the in point) is.
//
// Main thread only.
class VideoPlayback final : public QObject {
    Q_OBJECT
public:
    // The engine must outlive the service.
    explicit VideoPlayback(CueEngine& engine, QObject* parent = nullptr);
    ~VideoPlayback() override;

    // The source of a shown content, held until release(); null when the
    // engine shows no video under the key.
    VideoSource* acquire(const SharedVideoKey& key);
    void release(const SharedVideoKey& key);

    VideoSource* source(const SharedVideoKey& key) const;
    int users(const SharedVideoKey& key) const;
    size_t sourceCount() const { return m_entries.size(); }
    // The source waiting for an output's next video; null when none.
    VideoSource* waiting(const QUuid& outputID) const;

    // The video cue expected next on an output: the one the engine names as
    // upcoming (searched from behind the shown cue on), else the cue under
    // the playhead when it plays on this output; null when none.
    static const ShowCue* nextCue(const CueEngine& engine, const QUuid& outputID);

    // Brings the sources in line with the engine now; changes of the engine
    // are otherwise taken on the next event-loop turn.
    void sync();

Q_SIGNALS:
    // A source came or went.
    void sourcesChanged();

private:
    struct Entry {
        std::unique_ptr<VideoSource> source;
        int users = 0;
        bool isShown = false;
        // Taken on this turn: it starts on the next, once the views are built.
        bool isHeld = false;
    };
    struct KeyHash {
        size_t operator()(const SharedVideoKey& key) const noexcept { return qHash(key); }
    };

    void markDirty();
    void startHeld();
    void prepare(const QUuid& outputID, const ShowCue& cue);
    void drop(const SharedVideoKey& key);

    CueEngine& m_engine;
    std::unordered_map<SharedVideoKey, Entry, KeyHash> m_entries;
    std::map<QUuid, std::unique_ptr<VideoSource>> m_waiting;
    NextTurn m_syncNextTurn{this, [this] { sync(); }};
    NextTurn m_startHeldNextTurn{this, [this] { startHeld(); }};
};

} // namespace vorlane
