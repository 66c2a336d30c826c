/*
 * Checks how the two trim backgrounds lay out, load and paint their contents. WaveformView::bars
 * and FilmstripView::frameRects are tested as plain geometry, without a widget. The other tests
 * put a view on a service whose decoder returns canned results and ignores the media URL. Those
 * results arrive while QTest::qWaitFor runs the event loop, so loading state is checked before the
 * wait and labels, progress and pixels after it.
 */
#include "Features/Trim/FilmstripView.h"
#include "Features/Trim/WaveformView.h"

#include "Playback/WaveformService.h"
#include "UI/ThumbnailService.h"
#include "UI/Theme.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vorlane {
namespace {

// The step is 500 / 1000 = 0.5, but the width is held at a minimum of 1, so neighbouring bars
// overlap by half a pixel. A peak of 0.5 on 80 pixels gives a height of 40.
TEST(WaveformViewTest, ThousandPeaksOnFiveHundredPixelsGiveOnePixelBarsEveryHalfPixel)
{
    const std::vector<float> peaks(1000, 0.5f);
    const std::vector<QRectF> bars = WaveformView::bars(peaks, QSizeF(500, 80));
    ASSERT_EQ(bars.size(), 1000u);
    for (const size_t i : {size_t(0), size_t(1), size_t(2), size_t(999)}) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(bars[i].x(), 0.5 * double(i));
        EXPECT_DOUBLE_EQ(bars[i].width(), 1.0);
        EXPECT_DOUBLE_EQ(bars[i].height(), 40.0);
        EXPECT_DOUBLE_EQ(bars[i].center().y(), 40.0);
    }
}

// Zero, negative and NaN peaks all end at the minimum height of 1, placed at (80 - 1) / 2 = 39.5,
// whereas 7.0 is clamped to 1 and fills all 80 pixels.
TEST(WaveformViewTest, SilenceAndBadPeaksGiveOnePixelBarsOnTheMiddleLine)
{
    const std::vector<float> peaks{0.0f, -0.3f, NAN, 7.0f};
    const std::vector<QRectF> bars = WaveformView::bars(peaks, QSizeF(100, 80));
    ASSERT_EQ(bars.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i], QRectF(25.0 * double(i), 39.5, 25, 1));
    }
    EXPECT_EQ(bars[3], QRectF(75, 0, 25, 80)) << "a peak above 1 stays inside the canvas";
    EXPECT_TRUE(WaveformView::bars({}, QSizeF(100, 80)).empty());
}

class WaveformViewServiceTest : public ::testing::Test {
protected:
    // The lambda captures the result by value, so it stays valid after this call returns. Passing
    // std::nullopt makes the medium count as unreadable.
    std::unique_ptr<WaveformService> service(std::optional<Waveform> result)
    {
        return std::make_unique<WaveformService>(folder.filePath(QStringLiteral("Waveforms")),
            [result](const QUrl&, const CancelToken&) { return result; });
    }
    // Must stay declared before media, whose initializer calls folder.filePath.
    QTemporaryDir folder;
    const QUrl media = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Ton.wav")));
};

TEST_F(WaveformViewServiceTest, AnUnreadableMediumSaysSoWhenLoadingEnds)
{
    const auto waveforms = service(std::nullopt);
    WaveformView view(waveforms.get(), media);
    view.resize(300, 60);
    view.show();
    EXPECT_TRUE(view.isLoading());
    EXPECT_TRUE(view.failureLabel()->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }));
    EXPECT_FALSE(view.waveform());
    EXPECT_FALSE(view.failureLabel()->isHidden());
    EXPECT_EQ(view.failureLabel()->text(), QStringLiteral("Wellenform nicht lesbar"));
    EXPECT_TRUE(view.progress()->isHidden());
}

TEST_F(WaveformViewServiceTest, DrawsTheBarsOnBlack)
{
    const auto waveforms = service(Waveform{{1.0f, 0.0f}});
    WaveformView view(waveforms.get(), media);
    view.resize(100, 61); // the silent bar fills row 30 alone
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }));
    EXPECT_TRUE(view.failureLabel()->isHidden());
    const QImage image = view.grab().toImage();
    // The two bars span x 0 to 50 and 50 to 100, so 25 and 75 are their centres. Row 5 is reached
    // by the full bar but not by the silent one.
    EXPECT_EQ(image.pixelColor(25, 5), Theme::textSecondary()) << "a full peak fills the height";
    EXPECT_EQ(image.pixelColor(75, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(75, 29), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(75, 30), Theme::textSecondary()) << "silence is a line in the middle";
}

// Frames of one colour each, from red to blue, made on the spot.
class FilmstripColourDecoder final : public ThumbnailDecoder {
public:
    explicit FilmstripColourDecoder(int count) : m_count(count) {}
    Thumbnail thumbnail(const QUrl&, QSize, const IsCancelled&) const override { return {}; }
    // Returns the smaller of times.size() and m_count frames, so a count of 0 acts as a decoder
    // that gets no picture out of the medium.
    std::vector<QImage> frames(
        const QUrl&, const std::vector<double>& times, QSize box, double, const IsCancelled&) const override
    {
        std::vector<QImage> made;
        for (size_t i = 0; i < times.size() && int(i) < m_count; ++i) {
            QImage frame(box.isEmpty() ? QSize(32, 18) : box, QImage::Format_RGB32);
            frame.fill(colour(int(i)));
            made.push_back(frame);
        }
        return made;
    }
    // Gives (0, 255, 128) for 0 and (220, 35, 128) for 11, so a misplaced frame shows up. Index 12
    // is the last valid one, as 13 would need a red of 260.
    static QColor colour(int i) { return QColor(20 * i, 255 - 20 * i, 128); }

private:
    int m_count;
};

TEST(FilmstripViewTest, TwelveFramesShareTheWidthWithOnePixelGaps)
{
    const std::vector<QRectF> rects = FilmstripView::frameRects(12, QSizeF(120, 40));
    ASSERT_EQ(rects.size(), 12u);
    // Eleven 1-pixel gaps leave 109 pixels for twelve frames, about 9.083 each.
    const double width = (120.0 - 11.0) / 12.0;
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(rects[i].width(), width);
        EXPECT_DOUBLE_EQ(rects[i].height(), 40.0);
        if (i > 0) {
            EXPECT_NEAR(rects[i].left() - rects[i - 1].right(), 1.0, 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(rects.back().right(), 120.0);
    EXPECT_TRUE(FilmstripView::frameRects(0, QSizeF(120, 40)).empty());
}

TEST(FilmstripViewTest, ShowsTheServicesFramesSideBySide)
{
    ThumbnailService thumbnails(std::make_shared<FilmstripColourDecoder>(12), 1 << 20, 1 << 20);
    FilmstripView view(&thumbnails, QUrl::fromLocalFile(QStringLiteral("/nirgends/film.webm")), 10.0);
    view.resize(143, 40); // frames of 11 pixels, 12 apart
    view.show();
    EXPECT_FALSE(view.progress()->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.frames().size() == 12; }));
    EXPECT_TRUE(view.progress()->isHidden());
    const QImage image = view.grab().toImage();
    // Frame i covers columns 12i to 12i + 10 and its gap is column 12i + 11: frame 5 is sampled at
    // 65, its gap at 71. Frame 11 ends at the right edge, so no gap follows it.
    for (const int i : {0, 5, 11}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.pixelColor(12 * i + 5, 20), FilmstripColourDecoder::colour(i));
        if (i < 11) {
            EXPECT_EQ(image.pixelColor(12 * i + 11, 20), QColor(Qt::black)) << "the gap";
        }
    }
}

TEST(FilmstripViewTest, KeepsItsProgressWhenNoFrameCanBeMade)
{
    ThumbnailService thumbnails(std::make_shared<FilmstripColourDecoder>(0), 1 << 20, 1 << 20);
    FilmstripView view(&thumbnails, QUrl::fromLocalFile(QStringLiteral("/nirgends/kaputt.webm")), 10.0);
    view.resize(143, 40);
    view.show();
    // The expected outcome is that nothing changes, which leaves no condition to poll for, so the
    // event loop gets a fixed 100 ms.
    QTest::qWait(100);
    EXPECT_TRUE(view.frames().isEmpty());
    EXPECT_FALSE(view.progress()->isHidden());
}

} // namespace
} // namespace vorlane
