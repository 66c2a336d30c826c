#pragma once

#include "Rendering/LayerModel.h"
#include "Rendering/RenderServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

namespace vorlane {

// The text of a clock layer, computed afresh on every whole second of the
// services' clock: the current time, a countdown or the next cue, or none
// while a finished countdown hides. One precise timer re-armed to the next
// whole second, so the digits change on the second and nothing runs between.
//
// Main thread only.
class ClockText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::RenderServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(vorlane::LayerModel* layerModel READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY textChanged)
public:
    explicit ClockText(QObject* parent = nullptr);

    RenderServices* services() const { return m_services; }
    void setServices(RenderServices* services);
    LayerModel* layer() const { return m_layer; }
    void setLayer(LayerModel* layer);
    const QString& text() const { return m_text; }
    bool hasText() const { return m_hasText; }

    // Recomputes the text for the clock's current time and arms the timer for
    // the next whole second.
    void tick();

Q_SIGNALS:
    void servicesChanged();
    void layerChanged();
    void textChanged();

private:
    QPointer<RenderServices> m_services;
    QPointer<LayerModel> m_layer;
    QMetaObject::Connection m_layerChanges;
    QString m_text;
    bool m_hasText = false;
    QTimer m_timer;
};

} // namespace vorlane
