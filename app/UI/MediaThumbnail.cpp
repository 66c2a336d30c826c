/*
 * Shows one file's thumbnail by moving between three states: loading, picture and failed. A new
 * URL either takes a cached picture at once or enters loading, and the service is asked only while
 * the widget is shown. The result comes back through a callback that sets the final state. State
 * changes pass through setState, which keeps picture, spinner, repaint and signal in step.
 */
#include "UI/MediaThumbnail.h"

#include "UI/SystemSymbol.h"
#include "UI/Theme.h"
#include "UI/ThumbnailService.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace vorlane {

namespace {

constexpr double cornerRadius = 6.0;
constexpr double liveFrameWidth = 2.0;
constexpr int spinnerInterval = 80; // ms per step
// Twelve steps of 80 ms make one turn in 960 ms.
constexpr int spinnerSteps = 12;

} // namespace

MediaThumbnail::MediaThumbnail(ThumbnailService& service, QWidget* parent)
    : QWidget(parent), m_service(service), m_spinner(new QTimer(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_spinner->setInterval(spinnerInterval);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % spinnerSteps;
        update();
    });
    // Without a file the view fails at once.
    setState(State::failed, {});
}

MediaThumbnail::~MediaThumbnail()
{
    // The callback of a pending request captures this widget.
    m_request.cancel();
}

int MediaThumbnail::heightForWidth(int width) const
{
    // Integer division rounds down: a width of 160 gives 90, a width of 100 gives 56.
    return width * 9 / 16;
}

QSize MediaThumbnail::sizeHint() const
{
    return {160, 90};
}

void MediaThumbnail::setUrl(const std::optional<QUrl>& url)
{
    // Generation 0 means no URL was ever set, so the first call goes through even when it passes
    // none, which equals the initial value.
    if (url == m_url && m_generation != 0) {
        return;
    }
    m_url = url;
    ++m_generation;
    m_request.cancel();
    m_request = {};
    // Without this reset load() would return early and the new file would never be asked for.
    m_isRequested = false;
    if (!m_url) {
        setState(State::failed, {});
        return;
    }
    // A thumbnail made before shows at once, without a spinner in between.
    const QImage cached = m_service.cachedThumbnail(*m_url);
    if (!cached.isNull()) {
        m_isRequested = true;
        setState(State::picture, cached);
        return;
    }
    setState(State::loading, {});
    // While hidden the state just stays at loading; showEvent starts the request later.
    if (isVisible()) {
        load();
    }
}

void MediaThumbnail::setLive(bool isLive)
{
    if (isLive != m_isLive) {
        m_isLive = isLive;
        update();
    }
}

void MediaThumbnail::load()
{
    if (m_isRequested || !m_url) {
        return;
    }
    // Stays set after the result, so a file that failed is not asked for again until another URL
    // is set.
    m_isRequested = true;
    const quint64 generation = m_generation;
    m_request = m_service.thumbnail(*m_url, this, [this, generation](const QImage& image) {
        if (generation != m_generation) {
            return;
        }
        m_request = {};
        setState(image.isNull() ? State::failed : State::picture, image);
    });
}

void MediaThumbnail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_state == State::loading) {
        load();
    }
    updateSpinner();
}

void MediaThumbnail::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden view leaves the workers to the visible ones and asks again
    // when shown.
    if (m_state == State::loading) {
        m_request.cancel();
        m_request = {};
        m_isRequested = false;
    }
    updateSpinner();
}

// State and image are stored before the signal goes out, so a slot that reads them sees the new
// values. The signal is sent only when the state differs, but the repaint is always asked for,
// since one picture can follow another.
void MediaThumbnail::setState(State state, QImage image)
{
    const bool changed = state != m_state;
    m_state = state;
    m_image = std::move(image);
    updateSpinner();
    update();
    if (changed) {
        Q_EMIT stateChanged(state);
    }
}

void MediaThumbnail::updateSpinner()
{
    // The timer runs only while there is a spinner to see; otherwise it would cause needless
    // repaints.
    if (m_state == State::loading && isVisible()) {
        m_spinner->start();
    } else {
        m_spinner->stop();
    }
}

// The largest 16:9 rectangle that fits, centred: a widget of 200 by 90 gives a box of 160 by 90
// starting at x = 20.
QRectF MediaThumbnail::boxRect() const
{
    const QSizeF box = QSizeF(16, 9).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return {QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box};
}

void MediaThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = boxRect();
    if (box.isEmpty()) {
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(box, Qt::black);
    switch (m_state) {
    case State::picture: {
        // A 4:3 picture in a box of 160 by 90 becomes 120 by 90, with 20 pixels of black left on
        // either side.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, m_image);
        break;
    }
    case State::failed: {
        // A box 90 high gives a symbol of 27 pixels; the limits keep it readable in small boxes
        // and modest in large ones.
        const int side = std::clamp(static_cast<int>(box.height() * 0.3), 12, 48);
        const QImage symbol = systemSymbolImage(u"exclamationmark.triangle.fill", side, Theme::critical());
        if (!symbol.isNull()) {
            painter.drawImage(box.center() - QPointF(side / 2.0, side / 2.0), symbol);
        }
        break;
    }
    case State::loading: {
        const double side = std::clamp(box.height() * 0.2, 10.0, 24.0);
        const QRectF ring(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        QPen pen(Theme::textSecondary(), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts angles in sixteenths of a degree, counter-clockwise.
        const int start = -m_spinnerStep * (360 / spinnerSteps) * 16;
        // The negative start turns the ring clockwise: step 3 starts at -1440, a quarter turn on.
        // The arc spans 270 degrees, and the open quarter makes the turning visible.
        painter.drawArc(ring, start, 270 * 16);
        break;
    }
    }
    painter.restore();
    if (m_isLive) {
        QPen pen(Theme::live(), liveFrameWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving the path in by half the pen's width, 1 pixel,
        // keeps the whole frame inside the box. The radius shrinks equally, to 5, to stay parallel
        // to the corner.
        const double inset = liveFrameWidth / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    }
}

} // namespace vorlane
