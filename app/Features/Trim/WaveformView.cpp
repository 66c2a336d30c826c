/*
 * Asks the waveform service once for the peaks of a URL and draws them as upright bars centred on
 * black. Until the answer comes a busy bar is shown; present() then hides it and shows the failure
 * text if there is no waveform. The bars are painted into a pixmap, which later paints copy until
 * the size or pixel ratio changes.
 */
#include "Features/Trim/WaveformView.h"

#include "Foundation/Tr.h"
#include "Playback/WaveformService.h"
#include "UI/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlane {

namespace {

QProgressBar* waveformProgress(QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    // An empty range makes Qt show a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(48, 6);
    return progress;
}

} // namespace

WaveformView::WaveformView(WaveformService* service, const QUrl& url, QWidget* parent)
    : QWidget(parent), m_url(url), m_progress(waveformProgress(this)),
      m_failure(new QLabel(vtr("Wellenform nicht lesbar"), this))
{
    // Promises Qt that each paint fills the whole widget; paintEvent() keeps this with plain black
    // or the full-size pixmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_failure->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette palette = m_failure->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_failure->setPalette(palette);
    m_failure->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failure->hide();
    // present() uses both overlay widgets, so the request must come after they are made.
    if (service) {
        // The answer may come inside this call, from memory or the cache file.
        m_task = service->waveform(
            url, this, [this](std::optional<Waveform> waveform) { present(std::move(waveform)); });
    } else {
        present(std::nullopt);
    }
}

WaveformView::~WaveformView()
{
    m_task.cancel();
}

std::vector<QRectF> WaveformView::bars(const std::vector<float>& peaks, const QSizeF& size)
{
    std::vector<QRectF> made;
    if (peaks.empty()) {
        return made;
    }
    made.reserve(peaks.size());
    const double share = size.width() / double(peaks.size());
    // With 1000 peaks on 500 pixels each share is 0.5, but a bar stays 1 pixel wide and overlaps
    // its neighbour.
    const double width = std::max(1.0, share);
    const double middle = size.height() / 2.0;
    for (size_t i = 0; i < peaks.size(); ++i) {
        // A corrupt cache may hold anything; a bar stays inside the canvas.
        const double peak = std::isnan(peaks[i]) ? 0.0 : std::clamp(double(peaks[i]), 0.0, 1.0);
        // A peak of 0.5 on 80 pixels gives a 40 pixel bar from y = 20 to 60; silence leaves a 1
        // pixel line.
        const double height = std::max(1.0, peak * size.height());
        made.emplace_back(double(i) * share, middle - height / 2.0, width, height);
    }
    return made;
}

void WaveformView::present(std::optional<Waveform> waveform)
{
    m_waveform = std::move(waveform);
    m_isLoading = false;
    m_picture = QPixmap();
    m_progress->hide();
    m_failure->setVisible(!m_waveform);
    placeOverlay();
    update();
}

void WaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_waveform || m_waveform->peaks.empty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const qreal scale = devicePixelRatioF();
    if (m_picture.isNull() || m_picture.size() != size() * scale) {
        // Filling the bars as one path costs tens of milliseconds where they
        // overlap (more peaks than pixels); plain rectangles cost well under one.
        m_picture = QPixmap(size() * scale);
        // A view of 300 × 60 at a ratio of 2 gets 600 × 120 device pixels, while the bars are
        // still laid out in 300 × 60.
        m_picture.setDevicePixelRatio(scale);
        m_picture.fill(Qt::black);
        QPainter picture(&m_picture);
        picture.setPen(Qt::NoPen);
        picture.setBrush(Theme::textSecondary());
        const std::vector<QRectF> made = bars(m_waveform->peaks, QSizeF(size()));
        picture.drawRects(made.data(), int(made.size()));
    }
    painter.drawPixmap(0, 0, m_picture);
}

void WaveformView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

void WaveformView::placeOverlay()
{
    m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
    // Sized first, since the centring below uses the label's width and height.
    m_failure->adjustSize();
    m_failure->move((width() - m_failure->width()) / 2, (height() - m_failure->height()) / 2);
}

} // namespace vorlane
