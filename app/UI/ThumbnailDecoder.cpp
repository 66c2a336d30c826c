/*
 * Decides what a URL is pictured as and decodes stills and video frames to fit a box. Web
 * addresses are answered without access; local paths pass checks for folder, readability and
 * content type before they reach the image reader or the video grabber. Filmstrips skip those
 * checks and use one grabber for all their times. Readers and grabbers are local to each call and
 * the decoder has no state of its own, so worker threads can share it. Cancellation is looked at
 * for videos, while a still is read to its end.
 */
#include "UI/ThumbnailDecoder.h"

#include "UI/VideoFrameGrabber.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// A video thumbnail stands at 1 s, the start of most clips being black.
constexpr double videoThumbnailSeconds = 1.0;
// The thumbnail's frame may lie this many seconds from the time asked for.
constexpr double videoThumbnailTolerance = 0.5;

bool isRotatedQuarter(QImageIOHandler::Transformations transformation)
{
    // Qt builds its transformations from bits, and the one for 90° is also part of 270° and of the
    // mirrored and flipped quarter turns. This one test therefore covers each case in which width
    // and height change places.
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

QImage readStill(const QString& path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding. A format that cannot tell it gives an invalid size;
    // the picture is then read in full and reduced afterwards.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // The reader scales before it turns the picture upright.
        const bool isTurned = isRotatedQuarter(reader.transformation());
        // For a picture stored as 4000 × 3000 and turned by a quarter, a box of 200 × 100 becomes
        // 100 × 200. The target is then 100 × 75, which stands upright as 75 × 100 and fits the
        // box.
        const QSize target = fittedSize(stored, isTurned ? box.transposed() : box);
        if (target != stored) {
            reader.setScaledSize(target);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // A reader that cannot scale while it decodes returns the full picture.
    const QSize fitted = fittedSize(image.size(), box);
    if (fitted != image.size()) {
        // The fitted size already keeps the shape, so the aspect ratio is ignored here to hit
        // exactly that size.
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The result has one of two formats, both with four bytes per pixel; alpha is kept only where
    // the picture has it.
    return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                   : image.convertToFormat(QImage::Format_RGB32);
}

// Tries the actual access instead of reading permission bits; the file closes again when the local
// object goes.
bool canOpen(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

QSize fittedSize(QSize source, QSize box)
{
    if (source.isEmpty() || box.isEmpty()) {
        return {};
    }
    if (source.width() <= box.width() && source.height() <= box.height()) {
        return source;
    }
    // The smaller ratio decides, so that both sides fit: 1600 × 900 in a box of 200 × 200 has the
    // ratios 0.125 and 0.222 and becomes 200 × 113.
    const double scale = std::min(static_cast<double>(box.width()) / source.width(),
        static_cast<double>(box.height()) / source.height());
    // Rounding could leave the box or reach zero. A strip of 4000 × 4 in a box of 200 × 200 has a
    // height of 0.2, which rounds to 0 and is raised to 1.
    const int width = std::clamp(static_cast<int>(std::lround(source.width() * scale)), 1, box.width());
    const int height = std::clamp(static_cast<int>(std::lround(source.height() * scale)), 1, box.height());
    return {width, height};
}

MediaFileDecoder::MediaKind MediaFileDecoder::kindOf(const QString& mimeType)
{
    if (mimeType.startsWith(u"image/")) {
        return MediaKind::still;
    }
    if (mimeType.startsWith(u"video/")) {
        return MediaKind::video;
    }
    if (mimeType.startsWith(u"audio/")) {
        return MediaKind::sound;
    }
    if (mimeType == u"text/html" || mimeType == u"application/xhtml+xml" || mimeType == u"application/zip") {
        return MediaKind::webPage;
    }
    return MediaKind::none;
}

double MediaFileDecoder::thumbnailTime(std::optional<double> length)
{
    // A length of 1.2 s gives 0.6 s, and a negative one gives 0. At 2 s both branches meet at 1 s.
    // An infinite or NaN length is treated like an unknown one.
    if (length && std::isfinite(*length) && *length < 2 * videoThumbnailSeconds) {
        return std::max(*length / 2, 0.0);
    }
    return videoThumbnailSeconds;
}

ThumbnailDecoder::Thumbnail MediaFileDecoder::thumbnail(
    const QUrl& url, QSize box, const IsCancelled& isCancelled) const
{
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https") {
        return {Kind::webPage, {}}; // a live page is pictured without loading it
    }
    if (!url.isLocalFile()) {
        return {};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // The folder's contents are not examined: a readable one counts as a web page.
    if (info.isDir()) {
        // A web page given as a folder of its files.
        return info.isReadable() ? Thumbnail{Kind::webPage, {}} : Thumbnail{};
    }
    if (!info.isFile() || !canOpen(path)) {
        return {};
    }
    // By content first, so that a misnamed file still finds its kind.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    switch (kindOf(mime.name())) {
    case MediaKind::still: {
        QImage image = readStill(path, box);
        return image.isNull() ? Thumbnail{} : Thumbnail{Kind::picture, std::move(image)};
    }
    case MediaKind::video: {
        VideoFrameGrabber grabber(path, box, isCancelled);
        const double at = thumbnailTime(grabber.length());
        std::optional<VideoFrameGrabber::Frame> frame = grabber.frameAt(at, videoThumbnailTolerance, isCancelled);
        // When no frame comes near the chosen time, the start of the video is tried, unless that
        // was the time already or the work was cancelled. An empty cancel function is tested first
        // because calling it would throw.
        if (!frame && at > 0 && !(isCancelled && isCancelled())) {
            frame = grabber.frameAt(0, videoThumbnailTolerance, isCancelled);
        }
        return frame ? Thumbnail{Kind::picture, std::move(frame->image)} : Thumbnail{};
    }
    case MediaKind::sound:
        return {Kind::sound, {}};
    case MediaKind::webPage:
        return {Kind::webPage, {}};
    case MediaKind::none:
        break;
    }
    return {};
}

std::vector<QImage> MediaFileDecoder::frames(const QUrl& url, const std::vector<double>& times, QSize box,
    double tolerance, const IsCancelled& isCancelled) const
{
    std::vector<QImage> images;
    if (times.empty() || !url.isLocalFile() || (isCancelled && isCancelled())) {
        return images;
    }
    // Opening the video once for the whole strip spares doing so for each time.
    VideoFrameGrabber grabber(url.toLocalFile(), box, isCancelled);
    images.reserve(times.size());
    for (const double at : times) {
        if (isCancelled && isCancelled()) {
            break;
        }
        std::optional<VideoFrameGrabber::Frame> frame = grabber.frameAt(at, tolerance, isCancelled);
        if (!frame) {
            // Stopping, instead of skipping the time, keeps the picture at position i belonging to
            // times[i]; a gap would shift the later ones.
            break;
        }
        images.push_back(std::move(frame->image));
    }
    return images;
}

} // namespace vorlane
