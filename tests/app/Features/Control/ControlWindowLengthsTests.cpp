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

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ControlWindowLengthsTest, AnArrivingLengthRecompilesTheShowAndReachesTheOwnersEngine)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Show.vellamoor"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Media")));
    QFile clip(package + QStringLiteral("/Media/clip.mp4"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write("not really a video");
    clip.close();

    ProjectDocument document;
    const Medium medium{QUuid::createUuid(), Medium::Kind::video, QStringLiteral("clip.mp4"), QStringLiteral("Clip")};
    document.project.media.push_back(medium);
    document.project.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), medium.id, std::nullopt));
    test::ManualScheduler scheduler;
    OpenProject project(std::move(document), package, QStringLiteral("Unbenannt"), scheduler);
    QSettingsStore store(folder.filePath(QStringLiteral("Vorlane.conf")));
    SettingsHub settings(store);
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    std::atomic<int> measured = 0;
    MediaLengths lengths([&measured](const QUrl& file, const CancelToken&) {
        ++measured;
        return file.fileName() == QStringLiteral("clip.mp4") ? std::optional<double>(12.5) : std::nullopt;
    });
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);

    ControlWindow window(project, engine, settings, &lengths);
    ASSERT_TRUE(window.ownsEngine());
    ASSERT_EQ(window.show().cues.size(), 1u);
    EXPECT_EQ(window.show().cues[0].duration, std::nullopt);

    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(window.show().cues[0].duration, 12.5);
    EXPECT_EQ(engine.show(), window.show());
    EXPECT_EQ(measured.load(), 1);

}

TEST(ControlWindowLengthsTest, AFileFoundMissingWhileThePanelsAskRebuildsNothingLater)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Show.vellamoor"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Media")));
    ProjectDocument document;
    const Medium medium{QUuid::createUuid(), Medium::Kind::video, QStringLiteral("weg.mp4"), QStringLiteral("Weg")};
    document.project.media.push_back(medium);
    document.project.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), medium.id, std::nullopt));
    test::ManualScheduler scheduler;
    OpenProject project(std::move(document), package, QStringLiteral("Unbenannt"), scheduler);
    QSettingsStore store(folder.filePath(QStringLiteral("Vorlane.conf")));
    SettingsHub settings(store);
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    MediaLengths lengths([](const QUrl&, const CancelToken&) { return std::optional<double>(12.5); });
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);

    ControlWindow window(project, engine, settings, &lengths);
    const int compiles = window.compileCount();
    const QUrl file = QUrl::fromLocalFile(package + QStringLiteral("/Media/weg.mp4"));
    EXPECT_EQ(lengths.state(file), MediaLengthState::missing); // found while the window was built
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(window.compileCount(), compiles);

    // The file coming back is news, and is shown.
    QFile clip(file.toLocalFile());
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    lengths.length(file);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.show().cues[0].duration == 12.5; }, 5000));
    EXPECT_GT(window.compileCount(), compiles);
}

} // namespace
} // namespace vorlane
