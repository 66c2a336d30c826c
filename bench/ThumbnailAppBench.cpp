// Thumbnails must come quickly for a whole media library, and the trim tab's
// filmstrip of a long video within a fraction of a second.
//
// Stills: the thumbnails of 100 different 4K JPEG stills through the service
// (decoded at the reduced size on its workers, the cache emptied by a new
// service each round), beside the yardstick of decoding each still whole and
// scaling it down on one thread.
//
// Filmstrip: 12 frames of a 10-minute MPEG-4 video of 640 × 360 at 25 frames
// per second with a key frame every 1.2 s, taken with key-frame seeks within
// half a second (the service's way), beside the yardstick of exact seeks,
// which decode from the key frame before each time.

#include "UI/ThumbnailService.h"
#include "UI/VideoFrameGrabber.h"
#include "app/UI/ThumbnailTestMedia.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace vorlane {
namespace {

constexpr int stillCount = 100;

struct Media {
    QTemporaryDir dir;
    QStringList stills;
    QString video;
    bool hasVideo = false;
};

const Media& media()
{
    static const std::unique_ptr<Media> made = [] {
        auto m = std::make_unique<Media>();
        const QString first = m->dir.filePath(QStringLiteral("still-0.jpg"));
        QImage still(3840, 2160, QImage::Format_RGB32);
        for (int y = 0; y < still.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(still.scanLine(y));
            for (int x = 0; x < still.width(); ++x) {
                line[x] = qRgb(x * 255 / still.width(), y * 255 / still.height(), (x ^ y) & 0x3f);
            }
        }
        still.save(first, "JPG", 90);
        m->stills.append(first);
        // Copies under their own names: the service caches by file.
        for (int i = 1; i < stillCount; ++i) {
            const QString copy = m->dir.filePath(QStringLiteral("still-%1.jpg").arg(i));
            QFile::copy(first, copy);
            m->stills.append(copy);
        }
        m->video = m->dir.filePath(QStringLiteral("ten-minutes.mkv"));
        m->hasVideo = test::writeGreyMpeg4Video(m->video, 600, 25, 640, 360, 30);
        if (!m->hasVideo) {
            std::fprintf(stderr, "no MPEG-4 encoder: the filmstrip is not measured\n");
        }
        return m;
    }();
    return *made;
}

void BM_ThumbnailsOf100Stills(benchmark::State& state)
{
    const Media& m = media();
    for (auto _ : state) {
        ThumbnailService service;
        QObject context;
        int done = 0;
        int pictures = 0;
        for (const QString& still : m.stills) {
            service.thumbnail(QUrl::fromLocalFile(still), &context, [&](const QImage& image) {
                ++done;
                pictures += image.isNull() ? 0 : 1;
            });
        }
        test::waitForEvents([&] { return done == stillCount; }, 120000);
        if (pictures != stillCount) {
            state.SkipWithError("a still gave no thumbnail");
            break;
        }
    }
    state.counters["stills_per_second"]
        = benchmark::Counter(static_cast<double>(stillCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ThumbnailsOf100Stills)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ThumbnailsOf100StillsDecodedWhole(benchmark::State& state)
{
    const Media& m = media();
    for (auto _ : state) {
        for (const QString& still : m.stills) {
            const QImage whole(still);
            QImage thumbnail = whole.scaled(320, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(thumbnail);
        }
    }
    state.counters["stills_per_second"]
        = benchmark::Counter(static_cast<double>(stillCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ThumbnailsOf100StillsDecodedWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The argument is the tolerance in milliseconds: 500 for the service's
// key-frame seeks, 0 for exact seeks only.
void BM_FilmstripOfATenMinuteVideo(benchmark::State& state)
{
    const Media& m = media();
    if (!m.hasVideo) {
        state.SkipWithError("no MPEG-4 encoder");
        return;
    }
    const double tolerance = static_cast<double>(state.range(0)) / 1000.0;
    const std::vector<double> times = ThumbnailService::filmstripTimes(12, 600);
    MediaFileDecoder decoder;
    for (auto _ : state) {
        const std::vector<QImage> frames
            = decoder.frames(QUrl::fromLocalFile(m.video), times, ThumbnailService::pixelSize, tolerance, {});
        if (frames.size() != times.size()) {
            state.SkipWithError("the strip came back short");
            break;
        }
    }
}
BENCHMARK(BM_FilmstripOfATenMinuteVideo)->Arg(500)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
} // namespace vorlane
