/*
 * Asks for the frames of a video once, at construction, and paints them side by side. The service
 * answers through present(), which stores the list and schedules a repaint; until then the widget
 * is black with a busy bar in its middle. The places are worked out at each paint from the current
 * size, so a resize has no layout to update.
 */
#include "Features/Trim/FilmstripView.h"

#include "UI/ThumbnailService.h"

#include <QPainter>
#include <QProgressBar>

#include <algorithm>

namespace vorlane {

FilmstripView::FilmstripView(ThumbnailService* service, const QUrl& url, double length, QWidget* parent)
    : QWidget(parent), m_url(url), m_progress(new QProgressBar(this))
{
    // Promises Qt that paintEvent() covers every pixel, which its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(48, 6);
    if (service) {
        m_request = service->filmstrip(
            url, frameCount, length, this, [this](const QList<QImage>& frames) { present(frames); });
    }
}

FilmstripView::~FilmstripView()
{
    m_request.cancel();
}

std::vector<QRectF> FilmstripView::frameRects(int count, const QSizeF& size)
{
    std::vector<QRectF> rects;
    if (count <= 0) {
        return rects;
    }
    // With a width of 611 and 12 frames, the 11 gaps leave 600, so each share is 50 wide and they
    // start at 0, 51, 102 and so on. A view narrower than its gaps gets shares of width 0, which
    // paintEvent() skips.
    const double width = std::max(0.0, (size.width() - gap * (count - 1)) / count);
    rects.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        rects.emplace_back(i * (width + gap), 0.0, width, size.height());
    }
    return rects;
}

void FilmstripView::present(const QList<QImage>& frames)
{
    m_frames = frames;
    m_progress->setVisible(m_frames.isEmpty());
    update();
}

void FilmstripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const std::vector<QRectF> rects = frameRects(int(m_frames.size()), QSizeF(size()));
    for (size_t i = 0; i < rects.size(); ++i) {
        const QImage& frame = m_frames[qsizetype(i)];
        const QRectF& target = rects[i];
        if (frame.isNull() || target.isEmpty()) {
            continue;
        }
        // Fill the share and crop what sticks out, keeping the proportions.
        const QSizeF filled = QSizeF(frame.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
        const double scaleX = frame.width() / filled.width();
        const double scaleY = frame.height() / filled.height();
        // The source is in the frame's own pixels: a 160×90 frame in a 40×45 share is scaled to
        // 80×45, so both scales are 2 and the cut starts at x = 40, 80 wide and 90 high.
        const QRectF source((filled.width() - target.width()) / 2.0 * scaleX,
            (filled.height() - target.height()) / 2.0 * scaleY, target.width() * scaleX, target.height() * scaleY);
        painter.drawImage(target, frame, source);
    }
}

void FilmstripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
}

} // namespace vorlane
