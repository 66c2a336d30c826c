/*
 * Turns a clock layer into the string a view shows. New services, a new or changed layer and the
 * timer's timeout lead to tick(), which recomputes the text, signals a difference and re-arms the
 * single-shot timer.
 */
#include "Rendering/ClockText.h"

#include "Rendering/LayerModel.h"
#include "Rendering/RenderServices.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

ClockText::ClockText(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ClockText::tick);
}

void ClockText::setServices(RenderServices* services)
{
    if (services != m_services) {
        m_services = services;
        Q_EMIT servicesChanged();
        tick();
    }
}

void ClockText::setLayer(LayerModel* layer)
{
    if (layer == m_layer) {
        return;
    }
    disconnect(m_layerChanges);
    m_layer = layer;
    if (m_layer) {
        m_layerChanges = connect(m_layer, &LayerModel::changed, this, &ClockText::tick);
    }
    Q_EMIT layerChanged();
    tick();
}

void ClockText::tick()
{
    const auto* clock = m_layer ? std::get_if<Layer::Clock>(&m_layer->layer().content) : nullptr;
    if (!clock || !m_services) {
        m_timer.stop();
        return;
    }
    const Instant now = m_services->clock().now();
    // The text of the whole second we are in.
    const Instant second = std::floor(now);
    const std::optional<QString> text = clock->style.text(second, m_layer->renderLayer().schedule.entries(),
        m_services->calendar());
    const QString value = text.value_or(QString());
    // A missing text and an empty one both give an empty string, so the flag is compared too.
    if (value != m_text || text.has_value() != m_hasText) {
        m_text = value;
        m_hasText = text.has_value();
        Q_EMIT textChanged();
    }
    // At 12.25 the second is 12 and 0.75 remains, so the timer gets 750 ms. Rounding up avoids
    // waking just before the boundary, and the lower bound keeps the interval above zero.
    const double untilNext = std::clamp(second + 1.0 - now, 0.001, 1.0);
    m_timer.start(int(std::ceil(untilNext * 1000.0)));
}

} // namespace vorlane
