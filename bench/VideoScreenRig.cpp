/*
 * Sets up the video playback under test and collects what its window shows. Test videos are made
 * on demand and turned into cues; start() then loads the show, exposes the window and attaches the
 * reader, so it must succeed before readings are collected. Readings move from the reader into the
 * rig's own list, which the checks for an empty screen use. All waiting goes through nested event
 * loops, so playback keeps running meanwhile.
 */
#include "VideoScreenRig.h"

#include "Rendering/VideoSource.h"
#include "app/Playback/GeneratedMedia.h"

#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <map>

namespace vorlane::bench {

QSize pictureSize(int height)
{
    return height >= 1080 ? QSize(1920, 1080) : QSize(640, 360);
}

QString screenVideo(int height, int band)
{
    // The folder lasts until the process ends and is then removed with its videos. A failed video
    // is not entered in the map, so the next call tries again.
    static QTemporaryDir folder;
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::pair(height, band);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    const QSize size = pictureSize(height);
    const QString path = folder.filePath(QStringLiteral("takt-%1-%2.mkv").arg(height).arg(band));
    // At 25 pictures a second, 450 pictures last 18 s and 160 last 6.4 s.
    if (!test::makeScreenVideo(path, band == 0 ? 450 : 160, size.width(), size.height(), band, band == 0 ? 110 : 170)) {
        return {};
    }
    made.emplace(key, path);
    return path;
}

ShowCue& screenCue(test::ShowBuilder& show, const QString& name, const QString& video, std::optional<double> out)
{
    // The length counts from the in point at 4 s: an out point of 10 gives 6 s, and none gives 14
    // s, the rest of an 18 s video.
    ShowCue& cue = show.video(name, out ? *out - inSeconds : 18.0 - inSeconds);
    std::get<ShowCue::Media>(cue.content).item.edit().url = QUrl::fromLocalFile(video);
    cue.inPoint = inSeconds;
    cue.outPoint = out;
    return cue;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& condition, int limitMs)
{
    // Widened first, as 10,000 ms are already 10,000,000,000 ns, more than an int holds. The
    // condition is tested before the deadline, so it is tried at least once even with a limit of
    // 0.
    const qint64 end = monotonicNs() + qint64(limitMs) * 1'000'000;
    while (!condition()) {
        if (monotonicNs() > end) {
            return false;
        }
        runFor(10);
    }
    return true;
}

void traceFrames(const char* run, const std::vector<ShownFrame>& frames, qint64 goNs)
{
    if (!qEnvironmentVariableIsSet("VORLANE_SCREEN_TRACE")) {
        return;
    }
    std::fprintf(stderr, "%s:", run);
    for (const ShownFrame& frame : frames) {
        // A picture 101 of band 0 seen 41.7 ms after GO prints as 41.7/0/101.
        std::fprintf(stderr, " %.1f/%d/%d", double(frame.ns - goNs) / 1e6, frame.band, frame.number);
    }
    std::fprintf(stderr, "\n");
}

std::optional<QString> ScreenRig::start(const CueShow& show)
{
    services.setVideos(&videos);
    engine.load(show, std::nullopt);
    m_window = std::make_unique<SegmentWindow>(engine, show.outputs.front().id, services, scheduler);
    m_window->presentation().setOnScreen(true);
    m_window->place(QRect(QPoint(0, 0), m_picture));
    if (!QTest::qWaitForWindowExposed(&m_window->window())) {
        return QStringLiteral("the output window could not be shown");
    }
    // X refuses a GetImage that reaches beyond the screen, so the whole picture has to fit on it.
    const QScreen* screen = m_window->window().screen();
    if (!screen || screen->geometry().width() < m_picture.width()
        || screen->geometry().height() < m_picture.height()) {
        return QStringLiteral("the screen is smaller than the video");
    }
    m_reader = std::make_unique<ScreenReader>(m_window->window(), m_picture);
    // Gives the window time to swap, since a reading must have failed before isReading() can tell.
    runFor(200);
    if (!m_reader->isReading()) {
        return QStringLiteral("the window's pixels cannot be read back from the X server");
    }
    return std::nullopt;
}

double ScreenRig::refreshMs() const
{
    const QScreen* screen = m_window ? m_window->window().screen() : nullptr;
    // A missing or implausible rate counts as 60 Hz, which is about 16.7 ms.
    const double rate = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    return 1000.0 / rate;
}

// The reference is to the rig's own list, which the next collect() or forget() changes.
const std::vector<ScreenReading>& ScreenRig::collect()
{
    std::vector<ScreenReading> more = m_reader->take();
    m_readings.insert(m_readings.end(), more.begin(), more.end());
    return m_readings;
}

void ScreenRig::forget()
{
    collect();
    // The latest tells what the screen still shows.
    if (m_readings.size() > 1) {
        m_readings.erase(m_readings.begin(), std::prev(m_readings.end()));
    }
}

// Judges the latest reading alone, and without one the answer is false. Both bands must be without
// a number.
bool ScreenRig::showsNoPicture()
{
    collect();
    return !m_readings.empty() && !m_readings.back().bands[0].number && !m_readings.back().bands[1].number;
}

void ScreenRig::prepare(const QUuid& cueID, bool isAhead)
{
    engine.setPlayhead(isAhead ? std::optional(cueID) : std::nullopt);
    if (isAhead) {
        runUntil([&] {
            const VideoSource* waiting = videos.waiting(engine.show().outputs.front().id);
            return waiting && waiting->currentFrame().isValid();
        }, 10'000);
    }
    // Lets pending events and swaps through before the latest reading is judged. Both waits simply
    // end at their limits, so the caller goes on after roughly 13 s at worst.
    runFor(300);
    runUntil([&] { return showsNoPicture(); }, 3000);
}

void ScreenRig::warmUp(const QUuid& cueID)
{
    engine.start(cueID);
    runFor(1500);
    engine.stopAll();
    // Time for the stopped picture to leave the window, so that forget() drops the readings of
    // this start too.
    runFor(500);
    forget();
}

} // namespace vorlane::bench
