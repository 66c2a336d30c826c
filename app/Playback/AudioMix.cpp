#include "Playback/AudioMix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlane {

namespace {

// Frames a feed must hold before its voice begins, so that a voice does not
// start on a trickle and fall silent again at once.
constexpr qint64 readyFrames = 1024;
// Seconds the voices asked to start on one frame wait past it for a partner
// whose feed is not ready, so that they still begin on one sample; after
// that, each begins as soon as it is ready.
constexpr double batchHold = 0.1;
// The sound of a picture heard further off its moment than this is set right
// at once: frames dropped, or silence until it is due. Closer, the lag is
// smoothed and worked off by reading one frame more or less per piece (a
// stretch of 0.4 %, far more than clocks drift and too little to hear).
constexpr double jumpSeconds = 0.02;
constexpr double nudgeSeconds = 0.001;
constexpr double lagSmoothing = 0.02; // per piece: settles over about a quarter second

} // namespace

struct AudioMix::Voice {
    enum class Phase {
        idle, // not asked to start, or a start withdrawn before it sounded
        scheduled, // waits for its start frame
        waiting, // its start frame has passed but its feed was not ready
        playing,
        paused,
        ended, // played to its end, or failed
        halted, // released; gone once its released event is out
    };

    std::shared_ptr<VoiceFeed> feed;
    PlaybackSettings settings;
    std::optional<VolumeRamp> adjustment;
    // Item times at which the gain stops being one straight line.
    std::array<double, 5> kinks{};
    size_t kinkCount = 0;
    Phase phase = Phase::idle;
    qint64 startFrame = 0;
    qint64 skip = 0; // frames to skip at the start: the start was seen late
    bool hasStarted = false;
    double origin = 0.0; // the item time of the feed's first frame: the in point it opened at
    qint64 played = 0; // frames of item time since the origin
    std::optional<qint64> releaseEnd; // in played frames
    qint64 debt = 0; // frames played as silence while the feed lagged; skipped in the feed
    bool isReported = false; // its one end or failure report is made
    qint64 startedAt = 0;
    bool sendsStarted = false;
    bool sendsEnded = false;
    bool sendsFailed = false;
    bool sendsReleased = false;
    // A timed feed (the sound of a picture): frames taken from its ring, read
    // or dropped; the stamp in force and the next one; the smoothed lag.
    qint64 taken = 0;
    std::optional<VoiceTiming::Stamp> stamp;
    std::optional<VoiceTiming::Stamp> nextStamp;
    double lag = 0.0; // frames heard later than due

    double itemTime(int rate, qint64 frames) const { return origin + double(frames) / rate; }

    void updateKinks()
    {
        kinkCount = 0;
        const double start = settings.startTime;
        const AudioLevel::Fades fades = settings.audio.fades(settings.playLength);
        kinks[kinkCount++] = start + fades.in;
        if (settings.playLength) {
            kinks[kinkCount++] = start + *settings.playLength - fades.out;
            kinks[kinkCount++] = start + *settings.playLength;
        }
        if (adjustment) {
            kinks[kinkCount++] = adjustment->start;
            kinks[kinkCount++] = adjustment->start + adjustment->duration;
        }
    }

    bool isReady() const
    {
        if (feed->timing) {
            return feed->timing->baseNs.load(std::memory_order_acquire) >= 0 && feed->ring.available() > 0;
        }
        const VoiceFeed::State state = feed->state.load(std::memory_order_acquire);
        return state == VoiceFeed::State::finished || state == VoiceFeed::State::failed
            || feed->ring.available() >= std::min(readyFrames, feed->ring.capacity());
    }

    std::optional<qint64> endFrame(int rate) const
    {
        if (!settings.endTime) {
            return std::nullopt;
        }
        return std::llround((*settings.endTime - origin) * rate);
    }

    void finish()
    {
        phase = Phase::ended;
        if (!isReported) {
            isReported = true;
            sendsEnded = true;
        }
    }

    void halt()
    {
        phase = Phase::halted;
        sendsReleased = true;
    }
};

AudioMix::AudioMix(int rate) : m_rate(std::max(rate, 1))
{
    m_voices.reserve(1024);
    // Never grown on the render thread; more late batches at once than this
    // only begin unheld.
    m_lateFrames.reserve(64);
}

bool AudioMix::isLate(qint64 startFrame) const
{
    return std::find(m_lateFrames.begin(), m_lateFrames.end(), startFrame) != m_lateFrames.end();
}

AudioMix::~AudioMix()
{
    while (const auto event = m_events.pop()) {
        if (event->kind == EventKind::released) {
            destroy(event->voice);
        }
    }
    const auto adopt = [this](const Command& command) {
        if (command.kind == CommandKind::add) {
            m_voices.push_back(command.voice);
        }
    };
    while (const auto command = m_commands.pop()) {
        adopt(*command);
    }
    for (const Command& command : m_backlog) {
        adopt(command);
    }
    for (Voice* voice : m_voices) {
        destroy(voice);
    }
}

AudioMix::Voice* AudioMix::add(std::shared_ptr<VoiceFeed> feed, const PlaybackSettings& settings)
{
    auto* voice = new Voice;
    voice->feed = std::move(feed);
    voice->settings = settings;
    voice->origin = settings.startTime;
    voice->updateKinks();
    post(Command{CommandKind::add, voice});
    return voice;
}

void AudioMix::start(Voice* voice, qint64 frame)
{
    post(Command{CommandKind::start, voice, frame});
}

void AudioMix::pause(Voice* voice)
{
    post(Command{CommandKind::pause, voice});
}

void AudioMix::apply(Voice* voice, const PlaybackSettings& settings)
{
    post(Command{CommandKind::apply, voice, 0, 0.0, settings});
}

void AudioMix::release(Voice* voice, double fade)
{
    post(Command{CommandKind::release, voice, 0, fade});
}

void AudioMix::destroy(Voice* voice)
{
    voice->feed->cancel();
    delete voice;
}

void AudioMix::post(const Command& command)
{
    while (!m_backlog.empty() && m_commands.push(m_backlog.front())) {
        m_backlog.pop_front();
    }
    if (!m_backlog.empty() || !m_commands.push(command)) {
        m_backlog.push_back(command);
    }
}

std::optional<AudioMix::Event> AudioMix::takeEvent()
{
    while (!m_backlog.empty() && m_commands.push(m_backlog.front())) {
        m_backlog.pop_front();
    }
    return m_events.pop();
}

void AudioMix::perform(const Command& command)
{
    Voice& voice = *command.voice;
    using Phase = Voice::Phase;
    switch (command.kind) {
    case CommandKind::add:
        m_voices.push_back(command.voice);
        return;
    case CommandKind::start:
        if (voice.phase != Phase::idle && voice.phase != Phase::paused) {
            return;
        }
        voice.skip = std::max<qint64>(m_position - command.frame, 0);
        voice.startFrame = std::max(command.frame, m_position);
        voice.phase = Phase::scheduled;
        return;
    case CommandKind::pause:
        if (voice.phase == Phase::playing || voice.phase == Phase::scheduled || voice.phase == Phase::waiting) {
            voice.phase = voice.hasStarted ? Phase::paused : Phase::idle;
        }
        return;
    case CommandKind::apply: {
        const double now = voice.itemTime(m_rate, voice.played);
        voice.adjustment = voice.settings.adjustment(command.settings, now, voice.adjustment);
        voice.settings = command.settings;
        voice.updateKinks();
        return;
    }
    case CommandKind::release:
        if (voice.phase == Phase::halted) {
            return;
        }
        if (voice.phase == Phase::playing && command.fade > 0.0 && !voice.releaseEnd) {
            const double now = voice.itemTime(m_rate, voice.played);
            voice.adjustment = VolumeRamp{now, command.fade, voice.settings.volume(now, voice.adjustment), 0.0};
            voice.releaseEnd = voice.played + std::max<qint64>(std::llround(command.fade * m_rate), 1);
            voice.updateKinks();
            return;
        }
        voice.halt();
        return;
    }
}

void AudioMix::render(float* out, qint64 frames)
{
    while (const auto command = m_commands.pop()) {
        perform(*command);
    }
    std::fill(out, out + frames * AudioRing::channels, 0.0f);
    // The start frames due in this piece on which some voice is not ready yet.
    m_lateFrames.clear();
    const qint64 hold = std::llround(batchHold * m_rate);
    for (const Voice* voice : m_voices) {
        if (voice->feed->timing) {
            continue; // follows its picture, not a start frame: it holds no batch
        }
        const bool isDue = (voice->phase == Voice::Phase::scheduled || voice->phase == Voice::Phase::waiting)
            && voice->startFrame < m_position + frames && m_position - voice->startFrame < hold;
        if (isDue && !voice->isReady()
            && std::find(m_lateFrames.begin(), m_lateFrames.end(), voice->startFrame) == m_lateFrames.end()
            && m_lateFrames.size() < m_lateFrames.capacity()) {
            m_lateFrames.push_back(voice->startFrame);
        }
    }
    for (Voice* voice : m_voices) {
        renderVoice(*voice, out, frames);
    }
    m_position += frames;
    if (m_heardAt >= 0) {
        m_heardAt += frames * 1'000'000'000 / m_rate;
    }
    size_t kept = 0;
    for (Voice* voice : m_voices) {
        if (!flushEvents(*voice)) {
            m_voices[kept++] = voice;
        }
    }
    m_voices.resize(kept);
    m_published.store(m_position, std::memory_order_release);
    if (m_hasNewEvents && m_notify) {
        m_hasNewEvents = false;
        m_notify();
    }
}

void AudioMix::renderVoice(Voice& voice, float* out, qint64 frames)
{
    using Phase = Voice::Phase;
    if (voice.phase == Phase::halted) {
        return;
    }
    if (!voice.isReported && voice.feed->state.load(std::memory_order_acquire) == VoiceFeed::State::failed) {
        voice.isReported = true;
        voice.sendsFailed = true;
        voice.phase = Phase::ended;
        return;
    }
    qint64 offset = 0;
    if (voice.phase == Phase::scheduled) {
        offset = voice.startFrame - m_position;
        if (offset >= frames) {
            return;
        }
        offset = std::max<qint64>(offset, 0);
        if (!voice.isReady() || (!voice.feed->timing && isLate(voice.startFrame))) {
            voice.phase = Phase::waiting;
            voice.skip = 0;
            return;
        }
        begin(voice, offset);
    } else if (voice.phase == Phase::waiting) {
        if (!voice.isReady() || (!voice.feed->timing && isLate(voice.startFrame))) {
            return;
        }
        begin(voice, 0);
    }
    if (voice.phase == Phase::playing) {
        if (voice.feed->timing) {
            playTimed(voice, out, offset, frames);
        } else {
            play(voice, out, offset, frames);
        }
    }
}

void AudioMix::begin(Voice& voice, qint64 offset)
{
    if (!voice.hasStarted) {
        voice.hasStarted = true;
        voice.startedAt = m_position + offset;
        voice.sendsStarted = true;
    }
    voice.played += voice.skip;
    voice.debt += voice.skip;
    voice.skip = 0;
    voice.phase = Voice::Phase::playing;
}

void AudioMix::play(Voice& voice, float* out, qint64 from, qint64 frames)
{
    AudioRing& ring = voice.feed->ring;
    const std::optional<qint64> end = voice.endFrame(m_rate);
    for (qint64 i = from; i < frames;) {
        if (end && voice.played >= *end) {
            voice.finish();
            return;
        }
        if (voice.releaseEnd && voice.played >= *voice.releaseEnd) {
            voice.halt();
            return;
        }
        // Read before the ring: a finished feed has put every frame in by then.
        const bool isFinished = voice.feed->state.load(std::memory_order_acquire) == VoiceFeed::State::finished;
        if (voice.debt > 0) {
            voice.debt -= ring.discard(voice.debt);
        }
        qint64 wanted = std::min(frames - i, pieceFrames);
        if (end) {
            wanted = std::min(wanted, *end - voice.played);
        }
        if (voice.releaseEnd) {
            wanted = std::min(wanted, *voice.releaseEnd - voice.played);
        }
        const qint64 got = voice.debt > 0 ? 0 : ring.read(m_scratch.data(), wanted);
        if (got == 0) {
            if (isFinished) {
                voice.finish();
                return;
            }
            // The decoder lags: silence, but the voice keeps its time.
            voice.debt += wanted;
            voice.played += wanted;
            i += wanted;
            m_underruns.fetch_add(1, std::memory_order_relaxed);
            continue;
        }

        // The gain is straight between kinks: two evaluations per piece do,
        // unless a kink falls inside it.
        const double t0 = voice.itemTime(m_rate, voice.played);
        const double t1 = voice.itemTime(m_rate, voice.played + got);
        const bool isStraight = std::none_of(voice.kinks.begin(), voice.kinks.begin() + qsizetype(voice.kinkCount),
            [t0, t1](double kink) { return kink > t0 && kink <= t1; });
        float* target = out + i * AudioRing::channels;
        if (isStraight) {
            const double g0 = voice.settings.volume(t0, voice.adjustment);
            const double step = (voice.settings.volume(t1, voice.adjustment) - g0) / double(got);
            for (qint64 k = 0; k < got; ++k) {
                const auto gain = float(g0 + step * double(k));
                target[2 * k] += gain * m_scratch[size_t(2 * k)];
                target[2 * k + 1] += gain * m_scratch[size_t(2 * k + 1)];
            }
        } else {
            for (qint64 k = 0; k < got; ++k) {
                const auto gain = float(voice.settings.volume(voice.itemTime(m_rate, voice.played + k), voice.adjustment));
                target[2 * k] += gain * m_scratch[size_t(2 * k)];
                target[2 * k + 1] += gain * m_scratch[size_t(2 * k + 1)];
            }
        }
        voice.played += got;
        i += got;
        // Reported with the piece that holds the last sample, not one later.
        if (isFinished && voice.debt == 0 && ring.available() == 0) {
            voice.finish();
            return;
        }
    }
    if (end && voice.played >= *end) {
        voice.finish();
    } else if (voice.releaseEnd && voice.played >= *voice.releaseEnd) {
        voice.halt();
    }
}

void AudioMix::playTimed(Voice& voice, float* out, qint64 from, qint64 frames)
{
    VoiceTiming& timing = *voice.feed->timing;
    AudioRing& ring = voice.feed->ring;
    const double jump = jumpSeconds * m_rate;
    const double nudge = nudgeSeconds * m_rate;
    for (qint64 i = from; i < frames;) {
        if (voice.releaseEnd && voice.played >= *voice.releaseEnd) {
            voice.halt();
            return;
        }
        // What a seek made stale is never heard.
        const qint64 flushedTo = timing.flushedTo.load(std::memory_order_acquire);
        if (flushedTo > voice.taken) {
            voice.taken += ring.discard(flushedTo - voice.taken);
        }
        for (;;) {
            if (!voice.nextStamp) {
                voice.nextStamp = timing.stamps.pop();
            }
            if (!voice.nextStamp || voice.nextStamp->frame > voice.taken) {
                break;
            }
            voice.stamp = std::exchange(voice.nextStamp, std::nullopt);
        }
        qint64 wanted = std::min(frames - i, pieceFrames);
        if (voice.releaseEnd) {
            wanted = std::min(wanted, *voice.releaseEnd - voice.played);
        }
        const qint64 base = timing.baseNs.load(std::memory_order_acquire);
        qint64 stretch = 0;
        if (base >= 0 && voice.stamp && m_heardAt >= 0 && ring.available() > 0) {
            const double dueNs = double(base + voice.stamp->runningNs)
                + double(voice.taken - voice.stamp->frame) * 1e9 / m_rate;
            const double heardNs = double(m_heardAt) + double(i) * 1e9 / m_rate;
            const double lag = (heardNs - dueNs) * m_rate / 1e9;
            if (lag >= jump) {
                const qint64 dropped = ring.discard(std::llround(lag));
                voice.taken += dropped;
                voice.played += dropped;
                voice.lag = 0.0;
                continue;
            }
            if (lag <= -jump) {
                i += std::min<qint64>(wanted, std::llround(-lag)); // silence until it is due
                voice.lag = 0.0;
                continue;
            }
            voice.lag += (lag - voice.lag) * lagSmoothing;
            if (voice.lag > nudge) {
                stretch = 1;
            } else if (voice.lag < -nudge && wanted > 1) {
                stretch = -1;
            }
        }
        const qint64 consume = wanted + stretch;
        const qint64 got = ring.read(m_scratch.data(), consume);
        if (got == 0) {
            return; // the picture stands or its sound lags: silence, nothing owed
        }
        const qint64 made = got == consume ? wanted : std::min(got, wanted);
        if (voice.stamp) {
            // The gain follows the place in the medium, which a loop or a
            // seek moves: the item time is kept on it.
            const double stream = double(voice.stamp->streamNs) / 1e9
                + double(voice.taken - voice.stamp->frame) / m_rate;
            voice.origin = stream - double(voice.played) / m_rate;
        }
        const double g0 = voice.settings.volume(voice.itemTime(m_rate, voice.played), voice.adjustment);
        const double g1 = voice.settings.volume(voice.itemTime(m_rate, voice.played + got), voice.adjustment);
        float* target = out + i * AudioRing::channels;
        for (qint64 k = 0; k < made; ++k) {
            const auto gain = float(g0 + (g1 - g0) * double(k) / double(made));
            if (made == got) {
                target[2 * k] += gain * m_scratch[size_t(2 * k)];
                target[2 * k + 1] += gain * m_scratch[size_t(2 * k + 1)];
                continue;
            }
            // Stretched: `got` frames spread evenly over `made`.
            const double at = made > 1 ? double(k) * double(got - 1) / double(made - 1) : 0.0;
            const auto index = qint64(at);
            const qint64 next = std::min(index + 1, got - 1);
            const auto part = float(at - double(index));
            for (int channel = 0; channel < AudioRing::channels; ++channel) {
                const float a = m_scratch[size_t(2 * index + channel)];
                const float b = m_scratch[size_t(2 * next + channel)];
                target[2 * k + channel] += gain * (a + (b - a) * part);
            }
        }
        voice.taken += got;
        voice.played += got;
        i += made;
    }
    if (voice.releaseEnd && voice.played >= *voice.releaseEnd) {
        voice.halt();
    }
}

bool AudioMix::flushEvents(Voice& voice)
{
    const auto send = [this, &voice](bool& pending, EventKind kind) {
        if (!pending) {
            return true;
        }
        if (!m_events.push(Event{kind, &voice, voice.startedAt})) {
            return false;
        }
        pending = false;
        m_hasNewEvents = true;
        return true;
    };
    // In this order, so that the main thread never hears of a voice after its release.
    if (!send(voice.sendsStarted, EventKind::started) || !send(voice.sendsFailed, EventKind::failed)
        || !send(voice.sendsEnded, EventKind::ended) || !voice.sendsReleased) {
        return false;
    }
    // The last touch: once this event is out, the main thread may delete the voice.
    if (!m_events.push(Event{EventKind::released, &voice, voice.startedAt})) {
        return false;
    }
    m_hasNewEvents = true;
    return true;
}

} // namespace vorlane
