/*
 * Tests how media lengths are looked up, measured in the background, remembered and announced.
 * Asking for a length returns at once, and a measurement it starts reports later through a signal,
 * so the tests run the event loop before they expect a result. The first group uses a loader held
 * back by a semaphore, which lets a test look at the state before, during and after a measurement.
 * The second group measures real files, generated once for the whole group.
 */
#include "Playback/MediaLengths.h"

#include "app/Playback/GeneratedMedia.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vorlane {
namespace {

// A loader whose measurements wait until the test lets them finish, and which
// counts how often it was asked.
struct GatedLoader {
    // Shared pointers, because the loader copies them: the test and a running measurement then use
    // the same semaphore and counter, and both outlive this struct if need be.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    // Empty stands for a failed measurement. The loader copies the value when it is made, so a
    // test has to set it before calling loader().
    std::optional<double> answer;

    MediaLengths::Loader loader() const
    {
        return [gate = gate, calls = calls, answer = answer](const QUrl&, const CancelToken& token) {
            // Counted before the wait, so a test can see that a measurement has begun while it is
            // still held.
            ++*calls;
            // Each permit lets one measurement finish. Waiting in slices of 10 ms lets a cancelled
            // token be noticed even if no permit ever comes.
            while (!gate->tryAcquire(1, 10)) {
                if (token.isCancelled()) {
                    return std::optional<double>();
                }
            }
            return answer;
        };
    }
};

class MediaLengthsTest : public ::testing::Test {
protected:
    // Writes the file anew on each call, so a second call with the same name replaces it. The
    // content need not be real media, since the gated loader never opens it.
    QUrl file(const QString& name, const QByteArray& content = "x")
    {
        QFile made(folder.filePath(name));
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(content);
        return QUrl::fromLocalFile(made.fileName());
    }

    QTemporaryDir folder;
};

TEST_F(MediaLengthsTest, MeasuresAFileOnceAndNotifiesOnceWhenItsLengthArrives)
{
    GatedLoader gated;
    gated.answer = 12.5;
    MediaLengths lengths(gated.loader());
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    const QUrl video = file(QStringLiteral("clip.mp4"));

    EXPECT_EQ(lengths.length(video), std::nullopt);
    EXPECT_EQ(lengths.state(video), MediaLengthState::measuring);
    // Asking again during the measurement must not start a second one.
    EXPECT_EQ(lengths.length(video), std::nullopt);
    EXPECT_EQ(lengths.measurementCount(), 1);

    gated.gate->release();
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(lengths.length(video), 12.5);
    EXPECT_EQ(lengths.state(video), MediaLengthState::known);
    // Gives a surplus queued signal the chance to arrive, so that the count of one below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(lengths.measurementCount(), 1);
    EXPECT_EQ(gated.calls->load(), 1);
}

TEST_F(MediaLengthsTest, NoURLAsksNothing)
{
    GatedLoader gated;
    MediaLengths lengths(gated.loader());
    EXPECT_EQ(lengths.length(std::nullopt), std::nullopt);
    EXPECT_EQ(lengths.measurementCount(), 0);
}

TEST_F(MediaLengthsTest, AFailedMeasurementIsUnreadableUntilTheFileChanges)
{
    GatedLoader gated;
    MediaLengths lengths(gated.loader());
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    const QUrl picture = file(QStringLiteral("still.png"));

    // The permit is there before the question, yet the first answer must still be empty: the
    // result may only show after the event loop has run. No answer was set, so this measurement
    // fails.
    gated.gate->release();
    EXPECT_EQ(lengths.length(picture), std::nullopt);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(lengths.state(picture), MediaLengthState::unreadable);
    EXPECT_EQ(describe(lengths.state(picture)), QStringLiteral("Länge nicht lesbar"));
    // A failure is remembered too: asking again leaves the count at 1.
    EXPECT_EQ(lengths.length(picture), std::nullopt);
    EXPECT_EQ(lengths.measurementCount(), 1);

    // Saved again: a new version of the file is measured anew.
    QFile touched(picture.toLocalFile());
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The content and size stay the same, so the modification time alone marks the new version.
    // Five seconds ahead is a clear difference even where file times are coarse.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_EQ(lengths.length(picture), std::nullopt);
    // The only permit is used up, so the second measurement is held and the state cannot move on
    // before it is checked.
    EXPECT_EQ(lengths.state(picture), MediaLengthState::measuring);
    EXPECT_EQ(lengths.measurementCount(), 2);
}

TEST_F(MediaLengthsTest, AMissingFileIsMissingWithoutMeasuringUntilItComes)
{
    GatedLoader gated;
    gated.answer = 3.0;
    MediaLengths lengths(gated.loader());
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    const QUrl missing = QUrl::fromLocalFile(folder.filePath(QStringLiteral("weg.mp4")));

    EXPECT_EQ(lengths.length(missing), std::nullopt);
    EXPECT_EQ(lengths.state(missing), MediaLengthState::missing);
    EXPECT_EQ(describe(lengths.state(missing)), QStringLiteral("Medium fehlt"));
    EXPECT_EQ(lengths.measurementCount(), 0);
    // The views learn of it on the next turn, never inside the call.
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(changes.wait(5000));

    // Relinked: the file is there now.
    file(QStringLiteral("weg.mp4"));
    gated.gate->release();
    EXPECT_EQ(lengths.length(missing), std::nullopt);
    EXPECT_EQ(lengths.measurementCount(), 1);
    // Polls the state while handling events, so it does not matter how many signals arrive on the
    // way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lengths.state(missing) == MediaLengthState::known; }, 5000));
    EXPECT_EQ(lengths.length(missing), 3.0);
}

TEST_F(MediaLengthsTest, AReplacedFileLosesItsOldLengthAndIsMeasuredAgain)
{
    GatedLoader gated;
    gated.answer = 8.0;
    MediaLengths lengths(gated.loader());
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    const QUrl sound = file(QStringLiteral("ton.wav"));
    // One permit for the first measurement and one for that of the replaced file.
    gated.gate->release(2);
    lengths.length(sound);
    ASSERT_TRUE(changes.wait(5000));
    ASSERT_EQ(lengths.length(sound), 8.0);

    // The file grows from 1 byte to 18, so the two versions differ in size even if their
    // modification times are equal.
    file(QStringLiteral("ton.wav"), "a longer recording");
    // The old 8.0 must be gone at once and not linger until the new result arrives. The loader
    // gives 8.0 again, so only this empty answer and the count tell the two measurements apart.
    EXPECT_EQ(lengths.length(sound), std::nullopt);
    EXPECT_EQ(lengths.state(sound), MediaLengthState::measuring);
    EXPECT_EQ(lengths.measurementCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lengths.state(sound) == MediaLengthState::known; }, 5000));
    EXPECT_EQ(lengths.length(sound), 8.0);
}

TEST_F(MediaLengthsTest, SettingAnEqualMapNotifiesNobody)
{
    // The temporary struct is gone after this line; the loader keeps its own copies of the shared
    // parts.
    MediaLengths lengths(GatedLoader().loader());
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    const QHash<QUrl, double> map{{QUrl::fromLocalFile(QStringLiteral("/a.mp4")), 4.0}};
    lengths.setLengths(map);
    // Checked without running the event loop: setting a map has to notify within the call, unlike
    // a finished measurement.
    EXPECT_EQ(changes.count(), 1);
    lengths.setLengths(map);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(lengths.lengths(), map);
}

TEST_F(MediaLengthsTest, ALengthSetFromOutsideStandsWithoutMeasuring)
{
    GatedLoader gated;
    MediaLengths lengths(gated.loader());
    const QUrl video = file(QStringLiteral("clip.mp4"));
    // The file exists and could be measured, so a count of 0 shows that the given length takes
    // precedence.
    lengths.setLengths({{video, 9.0}});
    EXPECT_EQ(lengths.length(video), 9.0);
    EXPECT_EQ(lengths.state(video), MediaLengthState::known);
    EXPECT_EQ(lengths.measurementCount(), 0);
}

TEST_F(MediaLengthsTest, GoingAwayStopsARunningMeasurement)
{
    GatedLoader gated;
    auto lengths = std::make_unique<MediaLengths>(gated.loader());
    lengths->length(file(QStringLiteral("clip.mp4")));
    // Waits until the loader is really running. Otherwise the object could go away before the
    // measurement began, and the test would show nothing about stopping one.
    while (gated.calls->load() == 0) {
        QThread::yieldCurrentThread();
    }
    // The loader only ends when its token is cancelled: this would hang
    // otherwise.
    lengths.reset();
    EXPECT_EQ(gated.calls->load(), 1);
}

// Real files, measured by GStreamer.
class RealMediaLengthsTest : public ::testing::Test {
protected:
    // Runs once before the tests of this group, as encoding the files for each test would be slow.
    // The folder has to be created first, because path() reads it.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(test::makeSineWav(path("ton.wav"), 2.0, 0.5));
        ASSERT_TRUE(test::makeSineMp3(path("ton.mp3"), 2.0, 0.5));
        ASSERT_TRUE(test::makeVideo(path("film.webm"), 2.0, true));
        ASSERT_TRUE(test::makeVideo(path("stumm.webm"), 2.0, false));
        ASSERT_TRUE(test::makePicture(path("bild.png")));
        ASSERT_TRUE(test::makePicture(path("bild.jpg")));
        // Stills are known by their content, not by their name.
        ASSERT_TRUE(QFile::copy(path("film.webm"), path("film-mit-bildname.png")));
        ASSERT_TRUE(QFile::copy(path("bild.png"), path("bild-mit-tonname.wav")));
    }
    // Deletes the folder and its files when the group is done, not as late as the end of the
    // program.
    static void TearDownTestSuite() { folder.reset(); }
    static QString path(const char* name) { return folder->filePath(QString::fromLatin1(name)); }

    static std::unique_ptr<QTemporaryDir> folder;
};

std::unique_ptr<QTemporaryDir> RealMediaLengthsTest::folder;

TEST_F(RealMediaLengthsTest, GivesTheLengthsOfSoundsAndVideosAndNoneForStillsAndMissingFiles)
{
    struct Case {
        const char* name;
        std::optional<double> seconds;
        MediaLengthState state;
    };
    const Case cases[] = {
        {"ton.wav", 2.0, MediaLengthState::known},
        {"ton.mp3", 2.0, MediaLengthState::known},
        {"film.webm", 2.0, MediaLengthState::known},
        {"stumm.webm", 2.0, MediaLengthState::known},
        {"bild.png", std::nullopt, MediaLengthState::unreadable},
        {"bild.jpg", std::nullopt, MediaLengthState::unreadable},
        {"film-mit-bildname.png", 2.0, MediaLengthState::known},
        {"bild-mit-tonname.wav", std::nullopt, MediaLengthState::unreadable},
        {"fehlt.wav", std::nullopt, MediaLengthState::missing},
    };
    // Without a loader argument, the object measures with its built-in one.
    MediaLengths lengths;
    // Asks for all files before waiting for any, so that the measurements are under way together.
    for (const Case& item : cases) {
        lengths.length(QUrl::fromLocalFile(path(item.name)));
    }
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    // Missing and unreadable files count as settled too; only a running measurement holds the loop
    // up.
    const auto isSettled = [&] {
        for (const Case& item : cases) {
            if (lengths.state(QUrl::fromLocalFile(path(item.name))) == MediaLengthState::measuring) {
                return false;
            }
        }
        return true;
    };
    // At most 100 turns of 200 ms, about 20 seconds, and a signal ends a turn early. A file still
    // being measured then fails the state check below.
    for (int turn = 0; turn < 100 && !isSettled(); ++turn) {
        changes.wait(200);
    }
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const QUrl url = QUrl::fromLocalFile(path(item.name));
        EXPECT_EQ(lengths.state(url), item.state);
        const std::optional<double> seconds = lengths.length(url);
        // Stops the test on a mismatch, so that the expected value read below is known to exist.
        ASSERT_EQ(seconds.has_value(), item.seconds.has_value());
        if (seconds) {
            // MP3 frames and the encoder's delay round the length a little.
            EXPECT_NEAR(*seconds, *item.seconds, 0.1);
        }
    }
}

} // namespace
} // namespace vorlane
