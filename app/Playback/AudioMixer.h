#pragma once

#include "Playback/AudioCueOutput.h"
#include "Playback/AudioMix.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace vorlane {

class DeviceLoop;

// The one sound output of the process: decodes every voice on its own pool
// thread, renders all of them into one stream on a mixer thread that owns the
// device, and tells each voice's listener on the main thread when it started,
// ended, failed or was released. The main thread never waits on the mixer.
//
// Without a sound server the stream is rendered in real time into nothing, so
// that starts, fades and ends keep their times; the device is tried again at
// the next start. Tests render it themselves (Output::offline).
class AudioMixer final : public QObject {
    Q_OBJECT
public:
    enum class Output {
        device, // the system's default output (PulseAudio), else real time into nothing
        paced, // real time into nothing: the application's tests
        offline, // nothing runs by itself: render() makes the stream
    };
    struct Options {
        Output output = Output::device;
        int rate = 48000;
        // Seconds from asking for a start to its frame: the time a new voice
        // has to decode its first frames so that voices started together
        // begin on one sample. Offline, 0: the next frame rendered.
        double lead = 0.02;
        double ringSeconds = 1.0; // decoded sound kept ahead of each voice
        double deviceBuffer = 0.04; // seconds the device holds
        // The first decoding of a process takes several times as long as later
        // ones: false leaves it to prepareDecoding or the first voice.
        bool preparesDecoding = true;
    };

    // Reports about one voice, on the main thread.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void voiceStarted(qint64 frame) = 0; // its first sample's frame
        virtual void voiceEnded(MediaEnd end) = 0; // played to its end, or failed
        virtual void voiceReleased() = 0; // halted after release; the voice is gone
    };

    explicit AudioMixer(Options options, QObject* parent = nullptr);
    ~AudioMixer() override;

    int rate() const { return m_options.rate; }
    AudioMix& mix() { return m_mix; }
    // A voice for the sound file at `path`, decoding from the settings' in point.
    AudioMix::Voice* addVoice(
        const QString& path, const PlaybackSettings& settings, Listener* listener, std::shared_ptr<VoiceFeed>& feed);
    // The listener goes away before the voice's release report.
    void forget(AudioMix::Voice* voice, const Listener* listener);
    // The frame that a start asked for now is placed on.
    qint64 startFrame() const;
    // Runs the process's first decoding, of a tiny silent file, on a decoder
    // thread: a later first voice starts as fast as any other. Only once, and
    // not after a voice was added; never offline.
    void prepareDecoding();
    // Tries the device again at the mixer's next turn, when it is missing.
    void requestDevice();
    bool hasDevice() const { return m_hasDevice.load(std::memory_order_relaxed); }
    // Times the sound server said the device's buffer ran empty; it also
    // says so when the buffer only touched empty without a gap being heard.
    qint64 deviceUnderruns() const { return m_deviceUnderruns.load(std::memory_order_relaxed); }
    // Offline only: the next `frames` frames of the stream, interleaved stereo.
    // Reports follow through the event loop, as they do from the mixer thread.
    std::vector<float> render(qint64 frames);

private:
    void deliverEvents();

    const Options m_options;
    QThreadPool m_decoders; // destroyed after the mix has cancelled every feed
    AudioMix m_mix;
    std::map<AudioMix::Voice*, Listener*> m_listeners;
    bool m_isDecodingPrepared = false;
    std::atomic<bool> m_isDeliveryPending{false};
    std::atomic<bool> m_wantsDevice{false};
    std::atomic<bool> m_hasDevice{false};
    std::atomic<qint64> m_deviceUnderruns{0};
    QThread m_thread;
    DeviceLoop* m_loop = nullptr; // lives on m_thread
};

} // namespace vorlane
