#pragma once

#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"

#include <QObject>
#include <QtQmlIntegration>

namespace vorlane {
class ImageCache;
class QRCodeImage;
class VideoPlayback;
class WebPageSourcePool;

// What the views of a frame share across every window and preview of the
// process: the clock that dates contents and drives layer animations, the
// calendar of clock layers, the decoded images, the QR codes and the playing
// videos. The application makes one; tests make their own with a manual clock.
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
    // The videos the engine plays, which output views show by key; none
    // where nothing plays them (their pictures stay black).
    VideoPlayback* videos() const { return m_videos; }
    void setVideos(VideoPlayback* videos) { m_videos = videos; } // must outlive the services
    // The web pages the output views share; none where no page can be shown
    // (their pictures stay black).
    WebPageSourcePool* webPages() const { return m_webPages; }
    void setWebPages(WebPageSourcePool* pages) { m_webPages = pages; } // must outlive the services

private:
    const Clock& m_clock;
    Calendar m_calendar;
    ImageCache& m_images;
    QRCodeImage& m_codes;
    VideoPlayback* m_videos = nullptr;
    WebPageSourcePool* m_webPages = nullptr;
};

} // namespace vorlane
