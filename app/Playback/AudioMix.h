#pragma once

#include "Model/PlaybackSettings.h"
#include "Playback/AudioDecoder.h"
#include "Playback/SpscQueue.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// Renders every voice into one stereo float stream, sample by sample: each
// voice starts on a given frame of the stream, reads its feed from the in
// point on, and is scaled by the gain of its settings at each sample's item
// time. Nothing here knows a device or a thread: the owner calls render() on
// one thread (the device's) and everything else on another (the main thread);
// the two meet only in lock-free queues.
class AudioMix final {
public:
    struct Voice; // render-side state, opaque to the main thread

    enum class EventKind {
        started, // the voice's first sample sits on `frame`
        ended, // it played to its out point or the end of its file
        failed, // its file cannot be played
        released, // it was halted after release(); the main thread deletes it now
    };
    struct Event {
        EventKind kind = EventKind::started;
        Voice* voice = nullptr;
        qint64 frame = 0;
    };

    explicit AudioMix(int rate);
    ~AudioMix();
    AudioMix(const AudioMix&) = delete;
    AudioMix& operator=(const AudioMix&) = delete;

    int rate() const { return m_rate; }

    // Main thread. A voice lives from add() until its released event.
    Voice* add(std::shared_ptr<VoiceFeed> feed, const PlaybackSettings& settings);
    // Starts on `frame` (at the in point the first time, where it paused
    // later). A frame already rendered when the mixer sees the call is kept
    // by skipping ahead; a voice whose feed is not ready by then starts when
    // it is, from where it stands, and the voices asked to start on the same
    // frame wait for it (at most a tenth of a second), so that they all
    // begin on one sample.
    void start(Voice* voice, qint64 frame);
    void pause(Voice* voice); // also withdraws a start that has not sounded yet
    void apply(Voice* voice, const PlaybackSettings& settings);
    // Fades a sounding voice out from the gain heard over `fade` seconds, then
    // halts it; any other voice is halted at once.
    void release(Voice* voice, double fade);
    std::optional<Event> takeEvent();
    static void destroy(Voice* voice); // after its released event
    // The next frame the mixer renders, as last published.
    qint64 position() const { return m_published.load(std::memory_order_acquire); }
    qint64 underruns() const { return m_underruns.load(std::memory_order_relaxed); }
    // Called on the render thread after render() queued events.
    void setEventNotifier(std::function<void()> notify) { m_notify = std::move(notify); }

    // Render thread: adds every voice into `out` (frames × 2 floats, overwritten).
    void render(float* out, qint64 frames);
    // Render thread, before render(): the host time (CLOCK_MONOTONIC,
    // nanoseconds) at which the next frame rendered will be heard. Voices with
    // a timed feed follow it; without it they play from their feed as it comes.
    void setHeardAt(qint64 hostNs) { m_heardAt = hostNs; }

private:
    enum class CommandKind { add, start, pause, apply, release };
    struct Command {
        CommandKind kind = CommandKind::add;
        Voice* voice = nullptr;
        qint64 frame = 0;
        double fade = 0.0;
        PlaybackSettings settings;
    };

    void post(const Command& command);
    void perform(const Command& command);
    void renderVoice(Voice& voice, float* out, qint64 frames);
    void play(Voice& voice, float* out, qint64 from, qint64 frames);
    void playTimed(Voice& voice, float* out, qint64 from, qint64 frames);
    void begin(Voice& voice, qint64 offset);
    bool flushEvents(Voice& voice); // true when its released event is out
    bool isLate(qint64 startFrame) const; // a voice due on it is not ready

    const int m_rate;
    SpscQueue<Command, 4096> m_commands;
    std::deque<Command> m_backlog; // main thread: what did not fit into the queue
    SpscQueue<Event, 4096> m_events;
    std::vector<Voice*> m_voices; // render thread
    std::vector<qint64> m_lateFrames; // render thread, within one render()
    qint64 m_position = 0; // render thread
    std::atomic<qint64> m_published{0};
    std::atomic<qint64> m_underruns{0};
    qint64 m_heardAt = -1; // render thread: for the frame at m_position
    std::function<void()> m_notify;
    bool m_hasNewEvents = false;
    static constexpr qint64 pieceFrames = 256;
    // One frame more than a piece: a timed voice may stretch that many into one.
    std::array<float, (pieceFrames + 1) * AudioRing::channels> m_scratch{};
};

} // namespace vorlane
