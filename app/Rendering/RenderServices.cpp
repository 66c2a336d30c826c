/*
 * Moves the calendar in and keeps references to the rest; videos and web pages start out null.
 */
#include "Rendering/RenderServices.h"

namespace vorlane {

RenderServices::RenderServices(
    const Clock& clock, Calendar calendar, ImageCache& images, QRCodeImage& codes, QObject* parent)
    : QObject(parent), m_clock(clock), m_calendar(std::move(calendar)), m_images(images), m_codes(codes)
{
}

} // namespace vorlane
