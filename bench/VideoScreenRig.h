#pragma once

#include "Features/Output/SegmentWindow.h"
#include "Foundation/Calendar.h"
#include "Playback/AudioCuePlayers.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"
#include "Playback/VideoPlayback.h"
#include "Rendering/ImageCache.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "Rendering/VideoSource.h"
#include "VideoScreenProbes.h"
#include "support/ShowBuilder.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application's video playback as the video screen benchmark runs it,
// and the test videos it plays.
namespace vorlane::bench {

// The cues start at picture 100 of their video (4 s in).
constexpr int inFrame = 100;
constexpr double inSeconds = inFrame / 25.0;

// 640 × 360, or 1920 × 1080 from a height of 1080 on.
QSize pictureSize(int height);
// The videos of a process, made once (see makeScreenVideo): band 0, with the
// darker grey, plays 18 s; band 1, with the lighter one, 6.4 s. Empty when
// the video could not be made.
QString screenVideo(int height, int band);
// A video cue of the video from the in point to `out` (seconds), or to the
// video's end.
ShowCue& screenCue(test::ShowBuilder& show, const QString& name, const QString& video, std::optional<double> out);

// Lets the event loop run as the application's does.
void runFor(int ms);
bool runUntil(const std::function<bool()>& condition, int limitMs);

// With VORLANE_SCREEN_TRACE set, writes every new picture of a run to
// standard error: ms after GO / band / number.
void traceFrames(const char* run, const std::vector<ShownFrame>& frames, qint64 goNs);

// The application's playback on the real clock and sound device (built as
// the application builds it), shown in one output window of the picture's
// size at the screen's top left, whose every swap is read back.
class ScreenRig {
public:
    // The videos' sound goes through the cues' mixer, as in the application.
    explicit ScreenRig(QSize picture) : m_picture(picture) { VideoSource::setSoundMixer(&audio.mixer()); }

    // Loads the show and shows the window; an error text when that failed.
    std::optional<QString> start(const CueShow& show);
    double refreshMs() const;

    // All that the screen showed so far.
    const std::vector<ScreenReading>& collect();
    // Forgets what the screen showed so far, but for the latest reading.
    void forget();
    bool showsNoPicture();

    // Puts the cue under the playhead and waits until its video is opened at
    // its in point, or takes the playhead away so that nothing is opened;
    // then until the screen shows nothing of an earlier start.
    void prepare(const QUuid& cueID, bool isAhead);
    // One start played for a while and stopped: GStreamer's plugins, the
    // shaders and the first pipeline are loaded before anything is measured.
    void warmUp(const QUuid& cueID);

    TaskStepScheduler scheduler;
    SystemClock clock;
    AudioCuePlayers audio{AudioMixer::Options{}};
    CueEngine engine{scheduler, clock, audio, [](std::vector<QUuid> ids) { return ids; }};
    VideoPlayback videos{engine};
    ImageCache images;
    QRCodeImage codes;
    RenderServices services{clock, Calendar::current(), images, codes, nullptr};

private:
    QSize m_picture;
    std::unique_ptr<SegmentWindow> m_window;
    std::unique_ptr<ScreenReader> m_reader;
    std::vector<ScreenReading> m_readings;
};

} // namespace vorlane::bench
