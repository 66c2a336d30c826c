#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// Makes the pictures behind thumbnails and filmstrips. Every function may run
// on any worker thread, several at once, and never on the GUI thread: they
// block while a file is read and decoded.
class ThumbnailDecoder {
public:
    // What a file is pictured as: its own picture, or the symbol of its kind
    // when it is a sound file or a web page (drawn later, on the GUI thread).
    enum class Kind { none, picture, sound, webPage };
    struct Thumbnail {
        Kind kind = Kind::none;
        QImage image; // only for a picture
    };
    // Polled between steps of the work; returning true gives up.
    using IsCancelled = std::function<bool()>;

    virtual ~ThumbnailDecoder() = default;

    // The picture of the file, fitting `box` in pixels. None for a missing or
    // unreadable file, one of no known kind, one that does not decode, or a
    // cancellation.
    virtual Thumbnail thumbnail(const QUrl& url, QSize box, const IsCancelled& isCancelled) const = 0;
    // Frames of a video at `times` (seconds), in that order, each fitting
    // `box` and no further than `tolerance` from its time. The first frame
    // that cannot be made ends the list, and so does a cancellation, which is
    // looked at before every frame.
    virtual std::vector<QImage> frames(const QUrl& url, const std::vector<double>& times, QSize box,
        double tolerance, const IsCancelled& isCancelled) const = 0;
};

// Stills through the image reader, decoded at the reduced size where the
// format allows it; videos through GStreamer.
class MediaFileDecoder final : public ThumbnailDecoder {
public:
    Thumbnail thumbnail(const QUrl& url, QSize box, const IsCancelled& isCancelled) const override;
    std::vector<QImage> frames(const QUrl& url, const std::vector<double>& times, QSize box, double tolerance,
        const IsCancelled& isCancelled) const override;

    // How a file of this MIME type is pictured; none for a kind the program
    // does not play.
    enum class MediaKind { none, still, video, sound, webPage };
    static MediaKind kindOf(const QString& mimeType);
    // Where a video's thumbnail is taken: 1 s in, or the middle of a shorter
    // video (also 1 s in when the length is unknown).
    static double thumbnailTime(std::optional<double> length);
};

// `source` scaled to fit `box` with its shape kept, never enlarged, at least
// one pixel each way. An empty source gives an empty size.
QSize fittedSize(QSize source, QSize box);

} // namespace vorlane
