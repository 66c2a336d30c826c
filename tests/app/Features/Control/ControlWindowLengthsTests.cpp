/*
 * Runs a control window over a one-cue project with a fake measuring function, and checks when a
 * media length that arrives later makes the window compile its show again. Each test builds the
 * project, hands it to the window together with the engine, the settings and the length cache, and
 * then lets the event loop run until the cache reports or the show has changed. The compile count
 * and the show of window and engine tell whether the news got through.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Playback/CueEngine.h"
#include "Playback/MediaLengths.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vorlane {
namespace {

// A package with one video cue whose file the test writes or leaves out, and
// a control window over it with its own length cache.
class ControlWindowLengthsTest : public ::testing::Test {
protected:
    // Creates the package folder and its Media folder in one step; writeFile needs them, as
    // QFile::open makes no directories.
    ControlWindowLengthsTest() { EXPECT_TRUE(QDir().mkpath(package + QStringLiteral("/Media"))); }

    QUrl file(const QString& name) const { return QUrl::fromLocalFile(package + QStringLiteral("/Media/") + name); }
    // The content need not be a real video, because the fixture's measuring function looks at the
    // file name alone.
    void writeFile(const QString& name) const
    {
        QFile clip(file(name).toLocalFile());
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write("not really a video");
    }
    // The project of one cue playing the file.
    std::unique_ptr<OpenProject> projectPlaying(const QString& name)
    {
        ProjectDocument document;
        const Medium medium{QUuid::createUuid(), Medium::Kind::video, name, QStringLiteral("Clip")};
        document.project.media.push_back(medium);
        document.project.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), medium.id, std::nullopt));
        return std::make_unique<OpenProject>(std::move(document), package, QStringLiteral("Unbenannt"), scheduler);
    }

    // Members are built from top to bottom, so the order matters: the package path and the store
    // need the folder, the hub needs the store, and the spy needs the cache.
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Show.vellamoor"));
    test::ManualScheduler scheduler;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    // Atomic, so that the count stays right even if the measuring function is called on another
    // thread.
    std::atomic<int> measured = 0;
    // Every file measures 12.5 s but "broken.mp4".
    MediaLengths lengths{[this](const QUrl& measuredFile, const CancelToken&) {
        ++measured;
        return measuredFile.fileName() == QStringLiteral("broken.mp4") ? std::nullopt : std::optional<double>(12.5);
    }};
    QSignalSpy changes{&lengths, &MediaLengths::lengthsChanged};
};

TEST_F(ControlWindowLengthsTest, AnArrivingLengthRecompilesTheShowAndReachesTheOwnersEngine)
{
    writeFile(QStringLiteral("clip.mp4"));
    const std::unique_ptr<OpenProject> project = projectPlaying(QStringLiteral("clip.mp4"));

    ControlWindow window(*project, engine, settings, &lengths);
    ASSERT_TRUE(window.ownsEngine());
    ASSERT_EQ(window.show().cues.size(), 1u);
    // The window is built without waiting for the measurement, so its first show has no duration
    // yet.
    EXPECT_EQ(window.show().cues[0].duration, std::nullopt);

    // wait() runs the event loop and counts only a signal sent during the wait, so nothing before
    // this line may let events through.
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(window.show().cues[0].duration, 12.5);
    EXPECT_EQ(engine.show(), window.show());
    EXPECT_EQ(measured.load(), 1);
}

TEST_F(ControlWindowLengthsTest, AFileFoundMissingWhileThePanelsAskRebuildsNothingLater)
{
    const std::unique_ptr<OpenProject> project = projectPlaying(QStringLiteral("weg.mp4"));

    ControlWindow window(*project, engine, settings, &lengths);
    // Taken after the constructor, so whatever was compiled while building is already part of the
    // number.
    const int compiles = window.compileCount();
    EXPECT_EQ(lengths.state(file(QStringLiteral("weg.mp4"))), MediaLengthState::missing); // found while built
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(window.compileCount(), compiles);

    // The file coming back is news, and is shown.
    writeFile(QStringLiteral("weg.mp4"));
    lengths.length(file(QStringLiteral("weg.mp4")));
    // Polls the show instead of the signal, because what counts is that the window has taken the
    // new length in.
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.show().cues[0].duration == 12.5; }, 5000));
    EXPECT_GT(window.compileCount(), compiles);
}

} // namespace
} // namespace vorlane
