#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

typedef struct _GstElement GstElement;

namespace vorlane {

// One video file held open in a paused decoding pipeline, from which single
// frames are taken at given times, scaled down to fit a box (never up, square
// pixels). Made, used and destroyed on one worker thread; never on the GUI
// thread, since opening and seeking block until the decoder has answered.
class VideoFrameGrabber final {
public:
    // Polled while waiting for the decoder; returning true gives up.
    using IsCancelled = std::function<bool()>;

    struct Frame {
        QImage image;   // Format_RGB32, at most the box's size
        double seconds; // where in the file the frame stands
    };

    // Opens the file and waits for its first frame. A file without a
    // decodable video stream, a failure or a cancellation leaves the grabber
    // closed.
    VideoFrameGrabber(const QString& path, QSize box, const IsCancelled& isCancelled);
    ~VideoFrameGrabber();
    VideoFrameGrabber(const VideoFrameGrabber&) = delete;
    VideoFrameGrabber& operator=(const VideoFrameGrabber&) = delete;

    bool isOpen() const { return m_pipeline != nullptr; }
    // The file's length in seconds, when the file tells it.
    std::optional<double> length() const { return m_length; }

    // A frame no further than `tolerance` seconds from `seconds`. The nearest
    // key frame is taken when it lies within the tolerance, which spares
    // decoding from the key frame on; otherwise (and always without a
    // tolerance) the frame is decoded exactly.
    // None for a time past the end, a decoding failure or a cancellation.
    std::optional<Frame> frameAt(double seconds, double tolerance, const IsCancelled& isCancelled);

private:
    std::optional<Frame> seekAndTake(double seconds, bool isAccurate, const IsCancelled& isCancelled);
    bool waitForPreroll(std::chrono::seconds timeout, const IsCancelled& isCancelled);
    std::optional<Frame> takePreroll();
    void close();

    struct Branch;
    std::unique_ptr<Branch> m_branch; // read by the decoder's threads while the pipeline runs
    GstElement* m_pipeline = nullptr;
    GstElement* m_sink = nullptr;
    std::optional<double> m_length;
};

} // namespace vorlane
