#pragma once

#include "Playback/StepScheduler.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <vector>

class QProgressBar;

namespace vorlane {

class ThumbnailService;

// Twelve frames of a video behind the trim track, from its start at the left
// to its end at the right, side by side with 1-pixel gaps on a black ground;
// each frame fills its share, cropped to keep its proportions. A small
// progress bar shows until the frames are there (and stays when none can be
// made).
class FilmstripView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameCount = 12;
    static constexpr double gap = 1.0;

    // The service (may be null: no frames) must outlive the view. Asks for the
    // frames at once; the request is withdrawn when the view goes.
    FilmstripView(ThumbnailService* service, const QUrl& url, double length, QWidget* parent = nullptr);
    ~FilmstripView() override;

    const QUrl& url() const { return m_url; }
    const QList<QImage>& frames() const { return m_frames; }
    QProgressBar* progress() const { return m_progress; }

    // The places of `count` frames sharing `size` with 1-pixel gaps between them.
    static std::vector<QRectF> frameRects(int count, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(const QList<QImage>& frames);

    QUrl m_url;
    QList<QImage> m_frames;
    Cancellation m_request;
    QProgressBar* m_progress;
};

} // namespace vorlane
