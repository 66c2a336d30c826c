/*
 * Tests how thumbnails and filmstrip frames are made from media files. Small functions for fitted
 * size, media kind and thumbnail time are checked with tables. The rest writes real files into a
 * temporary folder and decodes them. The test videos let a helper tell from a picture which second
 * it belongs to, so the tests can check that the right frame was taken. Input that cannot be
 * decoded must give an empty result.
 */
#include "UI/ThumbnailDecoder.h"

#include "UI/ThumbnailService.h"
#include "app/UI/ThumbnailTestMedia.h"
#include "UI/VideoFrameGrabber.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace vorlane {
namespace {

// The expected sizes below are worked out for a box of 320 × 180 and have to follow if it changes.
constexpr QSize box = ThumbnailService::pixelSize;

TEST(ThumbnailDecoderTest, FitsPicturesIntoTheBoxWithoutEnlarging)
{
    struct Case {
        const char* name;
        QSize source;
        QSize fitted;
    };
    const Case cases[] = {
        {"4K landscape", {3840, 2160}, {320, 180}},
        {"wider than 16:9", {4000, 1000}, {320, 80}},
        {"portrait", {1080, 1920}, {101, 180}},
        {"square", {1000, 1000}, {180, 180}},
        {"smaller than the box stays", {64, 36}, {64, 36}},
        {"exactly the box", {320, 180}, {320, 180}},
        {"a thin line keeps a pixel", {100000, 10}, {320, 1}},
        {"empty", {0, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedSize(c.source, box), c.fitted);
    }
}

TEST(ThumbnailDecoderTest, KnowsTheKindsOfMediaByMimeType)
{
    using Kind = MediaFileDecoder::MediaKind;
    // A zip archive counts as a web page, while plain text has no kind although HTML, also text,
    // does.
    const std::pair<const char*, Kind> cases[] = {
        {"image/jpeg", Kind::still},
        {"image/png", Kind::still},
        {"video/x-msvideo", Kind::video},
        {"video/mp4", Kind::video},
        {"audio/x-wav", Kind::sound},
        {"audio/mpeg", Kind::sound},
        {"text/html", Kind::webPage},
        {"application/zip", Kind::webPage},
        {"text/plain", Kind::none},
        {"application/octet-stream", Kind::none},
    };
    for (const auto& [mime, kind] : cases) {
        SCOPED_TRACE(mime);
        EXPECT_EQ(MediaFileDecoder::kindOf(QString::fromUtf8(mime)), kind);
    }
}

TEST(ThumbnailDecoderTest, TakesAVideoThumbnailOneSecondInOrInTheMiddleOfShorterOnes)
{
    // The time is the smaller of 1 s and half the length: 2 s gives 1.0, 1 s gives 0.5. An unknown
    // length is treated like a long one.
    EXPECT_EQ(MediaFileDecoder::thumbnailTime(60.0), 1.0);
    EXPECT_EQ(MediaFileDecoder::thumbnailTime(2.0), 1.0);
    EXPECT_EQ(MediaFileDecoder::thumbnailTime(1.0), 0.5);
    EXPECT_EQ(MediaFileDecoder::thumbnailTime(0.0), 0.0);
    EXPECT_EQ(MediaFileDecoder::thumbnailTime(std::nullopt), 1.0);
}

// Gives each test an empty folder of its own, deleted with the fixture, and a decoder to read from
// it.
class MediaFilesTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir m_dir;
    MediaFileDecoder m_decoder;
};

TEST_F(MediaFilesTest, PicturesStillsScaledDownAndTheOtherKindsByTheirSymbol)
{
    ASSERT_TRUE(test::writeStill(path("wide.jpg"), {3840, 2160}, QColor(200, 40, 40)));
    ASSERT_TRUE(test::writeStill(path("tall.png"), {1080, 1920}, QColor(40, 40, 200), "PNG"));
    ASSERT_TRUE(test::writeStill(path("tiny.png"), {32, 18}, QColor(40, 200, 40), "PNG"));
    // A still that calls itself something else is still found by its content.
    ASSERT_TRUE(test::writeStill(path("misnamed.dat"), {640, 360}, QColor(40, 200, 40), "PNG"));
    ASSERT_TRUE(test::writeSound(path("tone.wav")));
    ASSERT_TRUE(test::writeBytes(path("page.html"), "<!DOCTYPE html><html><body>Hallo</body></html>"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("site")));

    using Kind = ThumbnailDecoder::Kind;
    struct Case {
        const char* name;
        QUrl url;
        Kind kind;
        QSize size;
    };
    // An empty size means that no image is expected, only the kind.
    const Case cases[] = {
        {"4K still", url("wide.jpg"), Kind::picture, {320, 180}},
        {"portrait still", url("tall.png"), Kind::picture, {101, 180}},
        {"small still", url("tiny.png"), Kind::picture, {32, 18}},
        {"misnamed still", url("misnamed.dat"), Kind::picture, {320, 180}},
        {"sound", url("tone.wav"), Kind::sound, {}},
        {"web page file", url("page.html"), Kind::webPage, {}},
        {"web page folder", url("site"), Kind::webPage, {}},
        {"live web page", QUrl(QStringLiteral("https://example.org/start")), Kind::webPage, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ThumbnailDecoder::Thumbnail thumbnail = m_decoder.thumbnail(c.url, box, {});
        EXPECT_EQ(thumbnail.kind, c.kind);
        EXPECT_EQ(thumbnail.image.isNull(), c.size.isEmpty());
        if (!thumbnail.image.isNull()) {
            EXPECT_EQ(thumbnail.image.size(), c.size);
        }
    }
    // The picture is the still's, turned the right way: white at the top left.
    const QImage wide = m_decoder.thumbnail(url("wide.jpg"), box, {}).image;
    // At 320 × 180 this point lies near the bottom right, in the still's own red. JPEG changes
    // colours slightly, hence limits and not exact values.
    EXPECT_GT(qRed(wide.pixel(300, 160)), 170);
    EXPECT_LT(qGreen(wide.pixel(300, 160)), 80);
    EXPECT_GT(qGray(wide.pixel(10, 10)), 230);
}

TEST_F(MediaFilesTest, GivesNothingForMissingBrokenAndUnknownFiles)
{
    // Four kinds of bad content: bytes that are no picture, a JPEG that ends after its first four
    // bytes, text, and an AVI that stops after its header.
    ASSERT_TRUE(test::writeBytes(path("broken.jpg"), QByteArray(4000, '\x5a')));
    ASSERT_TRUE(test::writeBytes(path("cut.jpg"), QByteArray("\xff\xd8\xff\xe0", 4)));
    ASSERT_TRUE(test::writeBytes(path("notes.txt"), "Nur Text"));
    // The length is given because the data contains zero bytes. The literal is split because the A
    // of AVI would otherwise be read as another hex digit of \x00.
    ASSERT_TRUE(test::writeBytes(path("broken.avi"), QByteArray("RIFF\x10\x00\x00\x00" "AVI LIST", 16)));
    const std::pair<const char*, QUrl> cases[] = {
        {"missing", url("missing.jpg")},
        {"not a picture", url("broken.jpg")},
        {"cut short", url("cut.jpg")},
        {"no known kind", url("notes.txt")},
        {"broken video", url("broken.avi")},
        {"no file address", QUrl(QStringLiteral("ftp://example.org/a.jpg"))},
        {"empty", QUrl()},
    };
    for (const auto& [name, address] : cases) {
        SCOPED_TRACE(name);
        const ThumbnailDecoder::Thumbnail thumbnail = m_decoder.thumbnail(address, box, {});
        EXPECT_EQ(thumbnail.kind, ThumbnailDecoder::Kind::none);
        EXPECT_TRUE(thumbnail.image.isNull());
    }
}

TEST_F(MediaFilesTest, PicturesAVideoByItsFrameOneSecondInOrTheMiddleOfAShortOne)
{
    ASSERT_TRUE(test::writeGreyMjpegVideo(path("long.avi"), 10));
    ASSERT_TRUE(test::writeGreyMjpegVideo(path("short.avi"), 1, 10));
    const ThumbnailDecoder::Thumbnail longVideo = m_decoder.thumbnail(url("long.avi"), box, {});
    ASSERT_EQ(longVideo.kind, ThumbnailDecoder::Kind::picture);
    EXPECT_EQ(longVideo.image.size(), QSize(160, 96)); // never enlarged
    // 10 s of video give a thumbnail time of 1.0, so second 1. The short one lasts 1 s and is read
    // at 0.5, still in second 0.
    EXPECT_EQ(test::secondOfFrame(longVideo.image), 1);
    const ThumbnailDecoder::Thumbnail shortVideo = m_decoder.thumbnail(url("short.avi"), box, {});
    ASSERT_EQ(shortVideo.kind, ThumbnailDecoder::Kind::picture);
    EXPECT_EQ(test::secondOfFrame(shortVideo.image), 0);
}

TEST_F(MediaFilesTest, ScalesALargeVideoIntoTheBox)
{
    ASSERT_TRUE(test::writeGreyMjpegVideo(path("large.avi"), 2, 5, 1280, 720));
    VideoFrameGrabber grabber(path("large.avi"), box, {});
    ASSERT_TRUE(grabber.isOpen());
    ASSERT_TRUE(grabber.length().has_value());
    // The length read from the file may be off by about a frame, which lasts 0.2 s at 5 frames per
    // second.
    EXPECT_NEAR(*grabber.length(), 2.0, 0.25);
    // Asks for 1.5 s give or take 0.5, the middle of second 1. The frame comes back already
    // scaled, 1280 × 720 by a quarter.
    const std::optional<VideoFrameGrabber::Frame> frame = grabber.frameAt(1.5, 0.5, {});
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->image.size(), QSize(320, 180));
    EXPECT_EQ(test::secondOfFrame(frame->image), 1);
}

class FilmstripFramesTest : public MediaFilesTest {
protected:
    // If the video cannot be written, the failed assertion keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(test::writeGreyMjpegVideo(path("minute.avi"), 60)); }
};

TEST_F(FilmstripFramesTest, TakesEachFrameWithinHalfASecondOfItsTimeInOrder)
{
    // Twelve times over 60 s lie in the middle of 5 s slots: 2.5, 7.5 and so on to 57.5.
    const std::vector<double> times = ThumbnailService::filmstripTimes(12, 60);
    const std::vector<QImage> frames = m_decoder.frames(url("minute.avi"), times, box, 0.5, {});
    ASSERT_EQ(frames.size(), 12u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(times[i]);
        const int second = test::secondOfFrame(frames[i]);
        // A frame of second s shows the moments s … s + 1.
        EXPECT_GE(second + 1, times[i] - 0.5);
        EXPECT_LE(second, times[i] + 0.5);
    }
}

TEST_F(FilmstripFramesTest, EndsTheStripAtTheFirstFrameThatCannotBeMade)
{
    // A length twice the file's: the frames past the end cannot be made.
    const std::vector<double> times = ThumbnailService::filmstripTimes(12, 120);
    const std::vector<QImage> frames = m_decoder.frames(url("minute.avi"), times, box, 0.5, {});
    // The slots are 10 s long, with times 5, 15 to 115. The six up to 55 lie within the 60 s file;
    // 65 does not and ends the strip.
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(test::secondOfFrame(frames.back()), 55);
    // A missing file gives an empty strip, the same as a first frame that fails.
    EXPECT_TRUE(m_decoder.frames(url("missing.avi"), times, box, 0.5, {}).empty());
}

TEST_F(FilmstripFramesTest, StopsOnceCancelledAndKeepsTheFramesMadeBefore)
{
    const std::vector<double> times = ThumbnailService::filmstripTimes(12, 60);
    // Cancelled from the first poll, so not even one frame is made.
    EXPECT_TRUE(m_decoder.frames(url("minute.avi"), times, box, 0.5, [] { return true; }).empty());
    int polls = 0;
    const std::vector<QImage> frames
        = m_decoder.frames(url("minute.avi"), times, box, 0.5, [&polls] { return ++polls > 8; });
    EXPECT_LT(frames.size(), times.size());
    // The frames kept are the first ones in order, so frame i still belongs to time i.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(times[i]);
        const int second = test::secondOfFrame(frames[i]);
        EXPECT_GE(second + 1, times[i] - 0.5);
        EXPECT_LE(second, times[i] + 0.5);
    }
}

TEST_F(MediaFilesTest, DecodesFromAnEarlierKeyFrameWhenNoneIsNearEnough)
{
    // One key frame every 4 s: the nearest key frame to 2 s, 6 s … lies 2 s
    // away.
    if (!test::writeGreyMpeg4Video(path("sparse.avi"), 20, 10, 160, 96, 40)) {
        GTEST_SKIP() << "no MPEG-4 encoder";
    }
    VideoFrameGrabber grabber(path("sparse.avi"), box, {});
    ASSERT_TRUE(grabber.isOpen());
    // The times are 2, 6, 10, 14 and 18, each halfway between key frames at 0, 4, 8 and so on. No
    // key frame is within 0.5 s, so the grabber has to decode onwards from the one before.
    for (const double at : ThumbnailService::filmstripTimes(5, 20)) {
        SCOPED_TRACE(at);
        const std::optional<VideoFrameGrabber::Frame> frame = grabber.frameAt(at, 0.5, {});
        ASSERT_TRUE(frame.has_value());
        // Compares the time the grabber reports for the frame, which must meet the same 0.5 s it
        // was asked to keep.
        EXPECT_NEAR(frame->seconds, at, 0.5);
    }
}

} // namespace
} // namespace vorlane
