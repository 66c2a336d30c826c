#pragma once

#include "Model/AudioLevel.h"
#include "Model/PlaybackSettings.h"
#include "Playback/AudioMix.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

// Plays one video file through one GStreamer pipeline and hands every decoded
// picture, as one QVideoFrame, to each attached video sink: all windows that
// show it show the same frame and the file is decoded once. Played once, it
// starts exactly at the in point (an accurate flushing seek) and stops at the
// out point (the seek's segment stop), then reports its end; without an end
// handler it loops the whole file by segment seeks, without a gap. Its sound
// goes to a voice of the one mixer, which applies the level from its first
// sample and keeps the sound on the picture's clock.
//
// Main thread only; GStreamer's threads only hand over frames and messages.
class AudioMixer;

class VideoSource final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { ended, failed };
    using FinishHandler = std::function<void(Outcome)>;

    explicit VideoSource(QObject* parent = nullptr);
    ~VideoSource() override;

    // The mixer that sources made from now on play their sound through; none:
    // they play without sound. The application sets its one mixer at launch.
    static void setSoundMixer(AudioMixer* mixer);

    const PlaybackSettings& playback() const { return m_playback; }
    const std::optional<VolumeRamp>& adjustment() const { return m_adjustment; }
    // New settings: only level changes reach the sound's voice, a new out
    // point moves the segment stop; the picture never restarts.
    void apply(const PlaybackSettings& settings);

    // Opens the file and waits at its in point, ready to start at once.
    void preroll(const QUrl& url);
    // Plays the file once with a handler (reported once per start), or loops
    // it without one. The same URL again only replaces the handler and starts
    // a pre-rolled file.
    void play(const QUrl& url, FinishHandler onFinish);
    void stop();
    const QUrl& currentURL() const { return m_url; }
    bool isStarted() const { return m_isStarted; }
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool isPaused);
    bool isMuted() const { return m_isMuted; }
    void setMuted(bool isMuted);

    // Position in the medium, seconds; NaN when unknown.
    double position() const;
    // Length of the open file, seconds.
    std::optional<double> duration() const;
    // Nominal pictures per second of the open file; none before it is known.
    std::optional<double> frameRate() const;
    // Volume heard now (envelope and ramp), before mute.
    double currentVolume() const;

    // Every sink gets each new frame, and the current one when attached.
    void attach(QVideoSink* sink);
    void detach(QVideoSink* sink);
    const QVideoFrame& currentFrame() const { return m_frame; }
    qint64 framesShown() const { return m_framesShown; }
    // Pictures of the open file that were decoded but never shown, because a
    // newer one replaced them before the main thread could take them; none
    // while no file is open.
    std::optional<qint64> framesDropped() const;

Q_SIGNALS:
    void frameChanged();
    // A flushing seek or a pre-roll finished: the pipeline waits or plays.
    void readyChanged();

private:
    struct Pipeline;
    struct Bridge;
    enum class Phase { idle, opening, seeking, ready };

    void open(const QUrl& url);
    void seekToStart();
    void updateState();
    void closePipeline();
    PlaybackSettings voiceSettings() const;
    void applyVoice();
    void moveStop();
    void onMessage(qint64 generation, int type, QString text);
    void onFrame(qint64 generation);
    void report(Outcome outcome);
    void reportEndLater();
    void endHere();
    void clearEnd(); // a new start or seek: no end reached or watched

    QPointer<AudioMixer> m_mixer;
    AudioMix::Voice* m_voice = nullptr; // the open file's sound in the mixer
    bool m_isVoiceRunning = false;
    std::unique_ptr<Pipeline> m_pipeline;
    std::shared_ptr<Bridge> m_bridge;
    qint64 m_generation = 0;
    Phase m_phase = Phase::idle;
    QUrl m_url;
    FinishHandler m_onFinish;
    bool m_isLooping = false;
    bool m_isStarted = false;
    bool m_hasReported = false;
    bool m_hasFailed = false;
    // Played once up to its out point: it holds its last picture until the
    // next start, whatever the out point does afterwards.
    bool m_isAtEnd = false;
    // Ended by a moved out point while paused: reported when it plays on.
    bool m_isEndPending = false;
    bool m_isPaused = false;
    bool m_isMuted = false;
    PlaybackSettings m_playback;
    std::optional<VolumeRamp> m_adjustment;
    // The in and out points of the seek that is in force.
    double m_seekStart = 0.0;
    std::optional<double> m_seekStop;
    // An out point moved before the seek's stop while playing: reached when
    // a picture at or after it arrives.
    std::optional<double> m_endWatch;
    QList<QPointer<QVideoSink>> m_sinks;
    QVideoFrame m_frame;
    qint64 m_framesShown = 0;
};

} // namespace vorlane
