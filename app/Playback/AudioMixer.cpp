#include "Playback/AudioMixer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlane {

namespace {

// The mixer renders in pieces of this many frames (5.3 ms at 48 kHz) and
// looks for room every pumpMs: the sound server grants room a quarter of the
// device's buffer at a time (10 ms by default), so a closer look mostly finds
// none, and each look wakes the thread. A grant comes when the buffer still
// holds three quarters, so the look may come late by this much and more.
constexpr qint64 chunkFrames = 256;
constexpr int pumpMs = 8;

} // namespace

// Runs on the mixer thread: keeps the device's buffer full, or renders in real
// time into nothing while there is no device.
class DeviceLoop final : public QObject {
public:
    DeviceLoop(AudioMix& mix, const AudioMixer::Options& options, std::atomic<bool>& wantsDevice,
        std::atomic<bool>& hasDevice, std::atomic<qint64>& underruns)
        : m_mix(mix), m_options(options), m_wantsDevice(wantsDevice), m_hasDevice(hasDevice), m_underruns(underruns),
          m_buffer(size_t(chunkFrames * AudioRing::channels))
    {
    }

    void begin()
    {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(pumpMs);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { pump(); });
        if (m_options.output == AudioMixer::Output::device) {
            open();
        }
        if (!m_sink) {
            pace();
        }
        m_timer->start();
    }

    void end()
    {
        m_timer->stop();
        close();
    }

private:
    void open()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(m_options.rate);
        format.setChannelCount(AudioRing::channels);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isNull()) {
            m_sink = new QAudioSink(device, format, this);
            m_sink->setBufferSize(qsizetype(std::llround(m_options.deviceBuffer * m_options.rate)) * bytesPerFrame);
            m_io = m_sink->start();
            if (!m_io || m_sink->error() != QAudio::NoError) {
                close();
            }
        }
        if (!m_sink) {
            if (!m_isMissingLogged) {
                qCWarning(audioLog).noquote()
                    << QStringLiteral("Keine Tonausgabe erreichbar – Töne laufen stumm weiter; beim nächsten Start "
                                      "wird es erneut versucht.");
                m_isMissingLogged = true;
            }
            return;
        }
        m_isMissingLogged = false;
        m_hasWritten = false;
        // Room for the whole device buffer, made here rather than while rendering.
        m_buffer.resize(std::max(m_buffer.size(), size_t(m_sink->bufferSize() / bytesPerFrame * AudioRing::channels)));
        m_hasDevice = true;
        // Once written to, the sink only goes idle when the server ran dry. It
        // says so from the server's thread, so the report arrives queued: by
        // then its error may be cleared again, or the sink gone.
        QObject::connect(m_sink, &QAudioSink::stateChanged, this, [this, sink = m_sink](QAudio::State state) {
            if (sink == m_sink && state == QAudio::IdleState && m_hasWritten) {
                m_underruns.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }

    void close()
    {
        // Qt 6.4's PulseAudio sink runs this thread's events in its destructor,
        // after it has dropped its stream: a pump then would ask the dying sink
        // for room and abort inside libpulse. So the sink is unknown to the
        // pump and the pump is still before the sink goes. Deleted without
        // stop(): that sink also crashes in its destructor after an explicit stop.
        QAudioSink* sink = std::exchange(m_sink, nullptr);
        m_io = nullptr;
        m_hasDevice = false;
        if (!sink) {
            return;
        }
        const bool isPumping = m_timer && m_timer->isActive();
        if (isPumping) {
            m_timer->stop();
        }
        delete sink;
        if (isPumping) {
            m_timer->start();
        }
    }

    void pace()
    {
        m_clock.start();
        m_pacedFrames = 0;
    }

    void pump()
    {
        if (m_wantsDevice.exchange(false) && !m_sink && m_options.output == AudioMixer::Output::device) {
            open();
        }
        if (m_sink) {
            const QAudio::Error error = m_sink->error();
            if (m_sink->state() == QAudio::StoppedState || error == QAudio::OpenError || error == QAudio::FatalError) {
                close();
                qCWarning(audioLog).noquote()
                    << QStringLiteral("Die Tonausgabe ist ausgefallen – Töne laufen stumm weiter.");
                m_isMissingLogged = true;
                pace();
            } else {
                // All the room in one write: each write is a message to the
                // sound server, and its thread wakes for each. All of it, not
                // whole pieces: the server grants room in steps of its own, and
                // what is left over keeps its buffer short of the fill it plays
                // from for good (at the start, short of the fill it begins at).
                const qint64 room = m_sink->bytesFree() / bytesPerFrame;
                if (room > 0) {
                    if (m_buffer.size() < size_t(room * AudioRing::channels)) {
                        m_buffer.resize(size_t(room * AudioRing::channels));
                    }
                    for (qint64 done = 0; done < room; done += chunkFrames) {
                        m_mix.render(m_buffer.data() + done * AudioRing::channels, std::min(chunkFrames, room - done));
                    }
                    m_io->write(reinterpret_cast<const char*>(m_buffer.data()), room * bytesPerFrame);
                    m_hasWritten = true;
                }
                return;
            }
        }
        // Without a device, the stream runs at real time a little ahead, as a device would ask for it.
        const qint64 due = m_clock.nsecsElapsed() * m_options.rate / 1'000'000'000
            + std::llround(m_options.deviceBuffer * m_options.rate);
        while (due - m_pacedFrames >= chunkFrames) {
            m_mix.render(m_buffer.data(), chunkFrames);
            m_pacedFrames += chunkFrames;
        }
    }

    static constexpr qsizetype bytesPerFrame = AudioRing::channels * qsizetype(sizeof(float));

    AudioMix& m_mix;
    const AudioMixer::Options m_options;
    std::atomic<bool>& m_wantsDevice;
    std::atomic<bool>& m_hasDevice;
    std::atomic<qint64>& m_underruns;
    std::vector<float> m_buffer;
    QTimer* m_timer = nullptr;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_io = nullptr;
    bool m_hasWritten = false;
    bool m_isMissingLogged = false;
    QElapsedTimer m_clock;
    qint64 m_pacedFrames = 0;
};

AudioMixer::AudioMixer(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_mix(options.rate)
{
    // Each sounding voice holds a thread while it decodes; far more than a show plays at once.
    m_decoders.setMaxThreadCount(128);
    m_mix.setEventNotifier([this] {
        if (!m_isDeliveryPending.exchange(true)) {
            QMetaObject::invokeMethod(this, [this] { deliverEvents(); }, Qt::QueuedConnection);
        }
    });
    if (m_options.output == Output::offline) {
        return;
    }
    if (m_options.preparesDecoding) {
        prepareDecoding();
    }
    m_loop = new DeviceLoop(m_mix, m_options, m_wantsDevice, m_hasDevice, m_deviceUnderruns);
    m_thread.setObjectName(QStringLiteral("AudioMixer"));
    m_thread.start(QThread::TimeCriticalPriority);
    m_loop->moveToThread(&m_thread);
    QMetaObject::invokeMethod(m_loop, [loop = m_loop] { loop->begin(); }, Qt::QueuedConnection);
}

void AudioMixer::prepareDecoding()
{
    if (m_isDecodingPrepared || m_options.output == Output::offline) {
        return;
    }
    m_isDecodingPrepared = true;
    AudioDecoder::prepare(m_decoders, m_options.rate);
}

AudioMixer::~AudioMixer()
{
    if (m_loop) {
        QMetaObject::invokeMethod(m_loop, [loop = m_loop] {
            loop->end();
            delete loop;
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    m_listeners.clear();
    while (const auto event = m_mix.takeEvent()) {
        if (event->kind == AudioMix::EventKind::released) {
            AudioMix::destroy(event->voice);
        }
    }
}

AudioMix::Voice* AudioMixer::addVoice(
    const QString& path, const PlaybackSettings& settings, Listener* listener, std::shared_ptr<VoiceFeed>& feed)
{
    feed = std::make_shared<VoiceFeed>(std::max<qint64>(std::llround(m_options.ringSeconds * m_options.rate), chunkFrames));
    AudioDecoder::start(m_decoders, feed, path, settings.startTime, m_options.rate);
    // This decoding is the first one now: a preparing one would only compete.
    m_isDecodingPrepared = true;
    AudioMix::Voice* voice = m_mix.add(feed, settings);
    m_listeners[voice] = listener;
    return voice;
}

void AudioMixer::forget(AudioMix::Voice* voice, const Listener* listener)
{
    const auto found = m_listeners.find(voice);
    if (found != m_listeners.end() && found->second == listener) {
        m_listeners.erase(found);
    }
}

qint64 AudioMixer::startFrame() const
{
    return m_mix.position() + std::llround(m_options.lead * m_options.rate);
}

void AudioMixer::requestDevice()
{
    if (m_options.output == Output::device && !m_hasDevice.load(std::memory_order_relaxed)) {
        m_wantsDevice = true;
    }
}

std::vector<float> AudioMixer::render(qint64 frames)
{
    std::vector<float> out(size_t(std::max<qint64>(frames, 0) * AudioRing::channels));
    if (m_options.output == Output::offline) {
        for (qint64 done = 0; done < frames; done += chunkFrames) {
            m_mix.render(out.data() + done * AudioRing::channels, std::min(chunkFrames, frames - done));
        }
    }
    return out;
}

void AudioMixer::deliverEvents()
{
    m_isDeliveryPending = false;
    while (const auto event = m_mix.takeEvent()) {
        const auto found = m_listeners.find(event->voice);
        Listener* listener = found != m_listeners.end() ? found->second : nullptr;
        switch (event->kind) {
        case AudioMix::EventKind::started:
            if (listener) {
                listener->voiceStarted(event->frame);
            }
            break;
        case AudioMix::EventKind::ended:
        case AudioMix::EventKind::failed:
            if (listener) {
                listener->voiceEnded(event->kind == AudioMix::EventKind::failed ? MediaEnd::failed : MediaEnd::played);
            }
            break;
        case AudioMix::EventKind::released:
            m_listeners.erase(event->voice);
            if (listener) {
                listener->voiceReleased();
            }
            AudioMix::destroy(event->voice);
            break;
        }
    }
}

} // namespace vorlane
