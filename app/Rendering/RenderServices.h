#pragma once

#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"

#include <QObject>
#include <QtQmlIntegration>

namespace vorlane {
class ImageCache;
class QRCodeImage;

// What the views of a frame share across every window and preview of the
// process: the clock that dates contents and drives layer animations, the
// calendar of clock layers, the decoded images and the QR codes. The
// application makes one; tests make their own with a manual clock.
//
// Main thread only. QML items take it as their `services` property.
class RenderServices final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the render services.")
public:
    // All must outlive the services.
    RenderServices(const Clock& clock, Calendar calendar, ImageCache& images, QRCodeImage& codes,
        QObject* parent);

    const Clock& clock() const { return m_clock; }
    const Calendar& calendar() const { return m_calendar; }
    ImageCache& images() const { return m_images; }
    QRCodeImage& codes() const { return m_codes; }

private:
    const Clock& m_clock;
    Calendar m_calendar;
    ImageCache& m_images;
    QRCodeImage& m_codes;
};

} // namespace vorlane
