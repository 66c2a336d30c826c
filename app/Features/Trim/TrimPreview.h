#pragma once

#include "Model/PlaybackSettings.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

namespace vorlane {

class AudioCuePlayer;
class AudioMixer;

// Plays the trimmed range of a medium once, for listening while trimming: as
// one voice of the sound mixer, from the in point with the cue's volume and
// fades, ending by itself at the out point or the file's end. A new play
// replaces the sound under way without a fade; stop() halts at once. A file
// that cannot be played ends the preview quietly.
//
// Main thread only. Dropping the preview silences its sound.
class TrimPreview final : public QObject {
    Q_OBJECT
public:
    // The mixer (may be null: nothing plays) must outlive the preview.
    explicit TrimPreview(AudioMixer* mixer, QObject* parent = nullptr);
    ~TrimPreview() override;

    bool isPlaying() const { return m_isPlaying; }
    // Seconds into the medium while it plays: where the sound is, or the in
    // point until it has begun; none while idle.
    std::optional<double> position() const;
    const AudioCuePlayer* player() const { return m_player.get(); }

    void play(const QUrl& url, const PlaybackSettings& playback);
    void stop();

Q_SIGNALS:
    // Only on a real change: a play that replaces another says nothing.
    void isPlayingChanged(bool isPlaying);

private:
    void setPlaying(bool isPlaying);

    AudioMixer* m_mixer;
    std::unique_ptr<AudioCuePlayer> m_player;
    bool m_isPlaying = false;
};

} // namespace vorlane
