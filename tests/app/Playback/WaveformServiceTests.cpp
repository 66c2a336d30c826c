/*
 * Tests a waveform service in two parts: first with a stubbed computation, where memory, the cache
 * folder, cancelling and delivery are what matter, then with real decoding of generated media. The
 * stub counts its runs, so the count tells whether an answer came from a fresh computation or was
 * already kept. A kept answer is delivered before the request returns, while a computed one needs
 * the event loop to turn; tests therefore look at the delivery flag right after the call and wait
 * only afterwards. The decoding tests share one set of media files made before the first of them
 * runs.
 */
#include "Playback/WaveformService.h"

#include "Playback/WaveformCache.h"
#include "Playback/WaveformExtractor.h"
#include "app/Playback/GeneratedMedia.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vorlane {
namespace {

// What a request delivered, if anything.
struct Answer {
    // Kept apart from `waveform`, because a request may deliver an empty optional, which would
    // otherwise look the same as no delivery.
    bool isDelivered = false;
    std::optional<Waveform> waveform;

    // The callback holds `this`, so the Answer must stay at its address for as long as the request
    // can still deliver.
    WaveformService::Done done()
    {
        return [this](std::optional<Waveform> result) {
            isDelivered = true;
            waveform = std::move(result);
        };
    }
};

class WaveformServiceTest : public ::testing::Test {
protected:
    // The bytes are no playable sound, which doesn't matter as the stub ignores the URL. The file
    // itself has to exist, since the cache name depends on its modification time.
    WaveformServiceTest()
    {
        QFile file(media.toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF....WAVE");
    }

    // Counts computations and gives `result`.
    WaveformService::Compute counting(std::optional<Waveform> result = Waveform{{0.5f, 0.25f}})
    {
        // The counter is captured as a shared pointer by value, so a computation still running
        // keeps it alive without reaching into the fixture. It is atomic because computations run
        // while the test's own thread goes on.
        return [computed = computed, result](const QUrl&, const CancelToken&) {
            ++*computed;
            return result;
        };
    }

    std::unique_ptr<WaveformService> makeService(WaveformService::Compute compute)
    {
        return std::make_unique<WaveformService>(cacheFolder(), std::move(compute));
    }

    QString cacheFolder() const { return folder.filePath(QStringLiteral("Waveforms")); }
    // Looked up anew on each call: once the media file has a new modification time, this gives
    // another path than before.
    QString cacheFile() const { return *WaveformCache::cacheFile(cacheFolder(), media); }
    // A folder that does not exist also gives an empty list, so "no files" here does not tell
    // whether the folder was made.
    QStringList cacheFiles() const { return QDir(cacheFolder()).entryList(QDir::Files); }

    // Turns the event loop while it waits, which delivery of a computed result depends on. A
    // failed assertion leaves only this function; the calling test goes on with its next line.
    static void await(Answer& answer)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isDelivered; }, 5000));
    }

    // Must be declared before `media`, whose initialiser asks it for a path; members are
    // initialised in the order of their declaration.
    QTemporaryDir folder;
    QUrl media = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Ton.wav")));
    // One counter for all services a test makes, so the count runs on across a simulated restart.
    std::shared_ptr<std::atomic<int>> computed = std::make_shared<std::atomic<int>>(0);
    QObject receiver;
};

TEST_F(WaveformServiceTest, ComputesOnceThenAnswersFromMemoryWithoutTouchingTheDisk)
{
    auto service = makeService(counting());
    Answer first;
    service->waveform(media, &receiver, first.done());
    // No event has been processed since the request, so a computed result cannot have arrived yet.
    EXPECT_FALSE(first.isDelivered);
    await(first);
    EXPECT_EQ(first.waveform, (Waveform{{0.5f, 0.25f}}));
    EXPECT_EQ(WaveformCache::read(cacheFile()), first.waveform);

    // With the cache file gone, memory still answers, at once, and writes nothing.
    ASSERT_TRUE(QFile::remove(cacheFile()));
    Answer second;
    service->waveform(media, &receiver, second.done());
    // Checked without turning the event loop in between: an answer from memory has to come from
    // within the call.
    EXPECT_TRUE(second.isDelivered);
    EXPECT_EQ(second.waveform, first.waveform);
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_EQ(computed->load(), 1);
}

TEST_F(WaveformServiceTest, FindsTheCacheFileAfterARestartUntilTheFileIsSavedAgain)
{
    {
        // The block ends the first service and its memory with it, so the next one can find the
        // waveform only on disk.
        auto firstRun = makeService(counting());
        Answer first;
        firstRun->waveform(media, &receiver, first.done());
        await(first);
        ASSERT_EQ(cacheFiles().size(), 1);
    }

    // A new run: found in the cache folder, at once.
    Answer restarted;
    // The service is a temporary that is gone after this statement, which is enough because the
    // cached answer arrives during the call.
    makeService(counting())->waveform(media, &receiver, restarted.done());
    EXPECT_TRUE(restarted.isDelivered);
    EXPECT_EQ(restarted.waveform, (Waveform{{0.5f, 0.25f}}));
    EXPECT_EQ(computed->load(), 1);

    // Saved again: another name, computed again; the old file stays.
    QFile file(media.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Ten seconds ahead, so the time differs from the first one even on a file system with coarse
    // time stamps. Qt needs the file open to set it.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    Answer saved;
    auto service = makeService(counting());
    service->waveform(media, &receiver, saved.done());
    EXPECT_FALSE(saved.isDelivered);
    await(saved);
    // One computation from the first run and one after the save; the restarted service added none.
    EXPECT_EQ(computed->load(), 2);
    EXPECT_EQ(cacheFiles().size(), 2);
}

TEST_F(WaveformServiceTest, ACorruptCacheFileIsComputedAgainAndOverwritten)
{
    // The service has not written anything yet, so the folder has to be made by hand before a file
    // can be planted in it.
    ASSERT_TRUE(QDir().mkpath(cacheFolder()));
    QFile corrupt(cacheFile());
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Breaks off inside the array, so it cannot be parsed, yet it lies at the very path the
    // service looks up.
    corrupt.write("{\"peaks\":[0.5,");
    corrupt.close();

    auto service = makeService(counting());
    Answer answer;
    service->waveform(media, &receiver, answer.done());
    await(answer);
    EXPECT_EQ(computed->load(), 1);
    EXPECT_EQ(WaveformCache::read(cacheFile()), (Waveform{{0.5f, 0.25f}}));
}

TEST_F(WaveformServiceTest, AnEmptyCachedWaveformIsAWaveform)
{
    ASSERT_TRUE(QDir().mkpath(cacheFolder()));
    QFile empty(cacheFile());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("{\"peaks\": []}");
    empty.close();
    Answer answer;
    makeService(counting())->waveform(media, &receiver, answer.done());
    EXPECT_TRUE(answer.isDelivered);
    // Compares with a waveform of no peaks, not with an empty optional: a missing result would
    // fail here. The count of 0 below shows that the file was accepted.
    EXPECT_EQ(answer.waveform, Waveform{});
    EXPECT_EQ(computed->load(), 0);
}

TEST_F(WaveformServiceTest, NoWaveformLeavesNoFileAndNoEntry)
{
    auto service = makeService(counting(std::nullopt));
    // The same service is asked twice. The count has to match the round, 1 and then 2, which shows
    // that the lack of a waveform is not remembered.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Answer answer;
        service->waveform(media, &receiver, answer.done());
        await(answer);
        EXPECT_EQ(answer.waveform, std::nullopt);
        EXPECT_EQ(computed->load(), round);
    }
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(WaveformServiceTest, ACancelledComputationDeliversNothingAndLeavesNothing)
{
    auto isStarted = std::make_shared<std::atomic<bool>>(false);
    // Runs until cancelled, then answers anyway: the answer must be dropped.
    auto service = makeService([isStarted](const QUrl&, const CancelToken& token) {
        isStarted->store(true);
        // Ends only through the token, so a cancel that never reached the computation would leave
        // it running.
        while (!token.isCancelled()) {
            QThread::msleep(1);
        }
        return std::optional<Waveform>(Waveform{{1.0f}});
    });
    Answer answer;
    const MediaTask task = service->waveform(media, &receiver, answer.done());
    // Cancelling earlier could stop the request before the computation began, and the late answer
    // this test is about would never be made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isStarted->load(); }, 5000));
    task.cancel();
    // The order matters: first the computation ends, then the event loop gets a turn to bring in a
    // result that may be queued. Without both, the check below would pass merely for being too
    // early.
    service->waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.isDelivered);
    EXPECT_TRUE(cacheFiles().isEmpty());

    // The new service starts with an empty memory, and the blocking computation did not count, so
    // a count of 1 means the cancelled run left nothing to be found.
    service = makeService(counting());
    Answer again;
    service->waveform(media, &receiver, again.done());
    await(again);
    EXPECT_EQ(computed->load(), 1);
}

TEST_F(WaveformServiceTest, AGoneReceiverGetsNothingButTheWaveformIsKept)
{
    auto service = makeService(counting());
    Answer answer;
    {
        // Destroyed at the end of the block, before the event loop has turned, so the receiver is
        // gone by the time a result could be delivered.
        QObject shortLived;
        service->waveform(media, &shortLived, answer.done());
    }
    service->waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.isDelivered);
    EXPECT_EQ(cacheFiles().size(), 1);
}

TEST_F(WaveformServiceTest, AnUnwritableCacheFolderOnlyMeansNoFile)
{
    // A plain file takes the folder's place, so the folder cannot be created. Unlike withdrawn
    // permissions, this also holds when the tests run as root.
    QFile blocker(cacheFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto service = makeService(counting());
    Answer answer;
    service->waveform(media, &receiver, answer.done());
    await(answer);
    EXPECT_EQ(answer.waveform, (Waveform{{0.5f, 0.25f}}));
    Answer again;
    service->waveform(media, &receiver, again.done());
    // Memory alone answers here, since nothing could be written; the count stays at 1.
    EXPECT_TRUE(again.isDelivered);
    EXPECT_EQ(computed->load(), 1);
}

// Real decoding of generated files.
class WaveformExtractionTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test; the tests only read these files. "fehlt.wav" is not
    // made on purpose, as one test needs a name without a file.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(test::makeSineWav(path("minute.wav"), 60.0, 0.5));
        ASSERT_TRUE(test::makeSineWav(path("kurz.wav"), 0.1, 0.5));
        ASSERT_TRUE(test::makeSineWav(path("zwei.wav"), 0.2, 0.5));
        ASSERT_TRUE(test::makeSineMp3(path("ton.mp3"), 3.0, 0.5));
        ASSERT_TRUE(test::makeVideo(path("film.webm"), 2.0, true, 0.25));
        ASSERT_TRUE(test::makeVideo(path("stumm.webm"), 2.0, false));
        ASSERT_TRUE(test::makePicture(path("bild.png")));
    }
    // Deletes the media at the end of the suite instead of leaving it to the destruction of static
    // objects.
    static void TearDownTestSuite() { folder.reset(); }
    static QString path(const char* name) { return folder->filePath(QString::fromLatin1(name)); }
    static QUrl url(const char* name) { return QUrl::fromLocalFile(path(name)); }

    static std::unique_ptr<QTemporaryDir> folder;
};

std::unique_ptr<QTemporaryDir> WaveformExtractionTest::folder;

TEST_F(WaveformExtractionTest, PeaksFollowTheLengthAndTheLoudnessOfTheSound)
{
    // Both bounds on the number of peaks are inclusive; `amplitude` is the one the sine was
    // generated with.
    struct Case {
        const char* name;
        std::size_t fewest;
        std::size_t most;
        float amplitude;
    };
    // The sample counts are at 8000 a second: 60 s give 480000, and 800 to a peak make 600, with
    // one more or less allowed. 0.2 s give 1600, and two to a peak make 800.
    const Case cases[] = {
        {"minute.wav", 599, 601, 0.5f}, // 480000 samples, 800 a peak
        {"kurz.wav", 790, 810, 0.5f}, // 800 samples, one a peak
        {"zwei.wav", 790, 810, 0.5f}, // 1600 samples, two a peak
        // LAME writes VBR without a header that tells the length: GStreamer
        // guesses it from the first frame, and the slices follow the guess.
        {"ton.mp3", 590, 1199, 0.5f},
        {"film.webm", 590, 630, 0.25f}, // Vorbis pads the end a little
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<Waveform> waveform = WaveformExtractor::extract(url(item.name), CancelToken());
        ASSERT_TRUE(waveform.has_value());
        const std::vector<float>& peaks = waveform->peaks;
        EXPECT_GE(peaks.size(), item.fewest);
        EXPECT_LE(peaks.size(), item.most);
        // The bounds above do not stop the test when they fail, so a result this short is reported
        // once and its loudness is not judged as well.
        if (peaks.size() < 300) {
            continue;
        }
        // Away from the edges (where resampling and encoders ramp), every
        // slice of a long slice holds a crest of the sine.
        if (peaks.size() >= 590 && peaks.size() <= 630) {
            // With 600 peaks this checks 10 to 589. Adding to `i` instead of subtracting from the
            // size keeps the unsigned arithmetic from wrapping.
            for (std::size_t i = 10; i + 10 < peaks.size(); ++i) {
                ASSERT_NEAR(peaks[i], item.amplitude, 0.03f) << "peak " << i;
            }
        } else {
            float largest = 0.0f;
            for (const float peak : peaks) {
                largest = std::max(largest, peak);
            }
            EXPECT_NEAR(largest, item.amplitude, 0.03f);
        }
    }
}

TEST_F(WaveformExtractionTest, NoSoundGivesNoWaveform)
{
    // A video without a sound track, a picture and a file that does not exist.
    for (const char* name : {"stumm.webm", "bild.png", "fehlt.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WaveformExtractor::extract(url(name), CancelToken()), std::nullopt);
    }
    EXPECT_EQ(WaveformExtractor::extract(QUrl(QStringLiteral("https://example.org/ton.wav")), CancelToken()),
        std::nullopt);
    // Already cancelled before the start: even a file that does have sound gives nothing.
    auto cancelled = std::make_shared<std::atomic<bool>>(true);
    EXPECT_EQ(WaveformExtractor::extract(url("minute.wav"), CancelToken(cancelled)), std::nullopt);
}

TEST_F(WaveformExtractionTest, TheServiceCachesRealPeaksButNothingForAVideoWithoutSound)
{
    QTemporaryDir caches;
    WaveformService service(caches.filePath(QStringLiteral("Waveforms")));
    QObject receiver;
    // The outer optional tells whether something was delivered, the inner one whether it was a
    // waveform.
    std::optional<std::optional<Waveform>> silent;
    service.waveform(url("stumm.webm"), &receiver, [&](std::optional<Waveform> result) { silent = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.has_value(); }, 20000));
    EXPECT_EQ(*silent, std::nullopt);
    // Not even the folder is made when there is nothing to store.
    EXPECT_FALSE(QDir(caches.filePath(QStringLiteral("Waveforms"))).exists());

    std::optional<std::optional<Waveform>> sound;
    service.waveform(url("zwei.wav"), &receiver, [&](std::optional<Waveform> result) { sound = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sound.has_value(); }, 20000));
    ASSERT_TRUE(sound->has_value());
    // The first star takes the delivery, the second the waveform in it. The file has to give back
    // the very same peaks.
    EXPECT_EQ(WaveformCache::read(*WaveformCache::cacheFile(service.cacheFolder(), url("zwei.wav"))), **sound);
}

TEST_F(WaveformExtractionTest, CancellingALongDecodeLeavesNoFile)
{
    QTemporaryDir caches;
    WaveformService service(caches.filePath(QStringLiteral("Waveforms")));
    QObject receiver;
    bool isDelivered = false;
    // The cancel may come before the decoding starts or in the middle of it; the outcome has to be
    // the same.
    const MediaTask task = service.waveform(url("minute.wav"), &receiver, [&](std::optional<Waveform>) { isDelivered = true; });
    task.cancel();
    service.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(isDelivered);
    EXPECT_FALSE(QDir(caches.filePath(QStringLiteral("Waveforms"))).exists());
}

} // namespace
} // namespace vorlane
