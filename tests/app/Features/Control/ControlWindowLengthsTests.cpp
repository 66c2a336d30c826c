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

    // Lengths of files the project does not play, and the same answers again,
    // rebuild nothing; a file of its own gone missing does.
    const int compiles = window.compileCount();
    const qsizetype told = changes.count();
    lengths.setLengths({{QUrl::fromLocalFile(folder.filePath(QStringLiteral("anderes.mp4"))), 3.0},
        {QUrl::fromLocalFile(package + QStringLiteral("/Media/clip.mp4")), 12.5}});
    ASSERT_EQ(changes.count(), told + 1); // said at once
    EXPECT_EQ(window.compileCount(), compiles);
    ASSERT_TRUE(clip.remove());
    lengths.length(QUrl::fromLocalFile(package + QStringLiteral("/Media/clip.mp4")));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(window.compileCount(), compiles + 1);
    EXPECT_EQ(window.show().cues[0].duration, std::nullopt);
}

} // namespace
} // namespace vorlane
