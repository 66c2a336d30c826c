/*
 * Lists the connected screens and gives each a number that stays with it while it is connected.
 * The constructor numbers the screens already there and then follows Qt's signals for added,
 * removed and changed screens, passing each on as changed(). The table filled by watch and thinned
 * by forget links both lookups: screens() reads numbers from it, and screen() goes from a number
 * back to the live object.
 */
#include "System/ScreenSource.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformscreen.h>

#include <algorithm>

namespace vorlane {

SystemScreenSource::SystemScreenSource(QObject* parent) : ScreenSource(parent)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT changed();
    });
    // Qt has taken the screen out of the list before it says so.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        forget(screen);
        Q_EMIT changed();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenSource::changed);
}

void SystemScreenSource::watch(QScreen* screen)
{
    // A screen already in the table keeps its number, and its signals are not connected a second
    // time, which would report each change twice.
    const auto known = std::find_if(m_numbers.begin(), m_numbers.end(), [screen](const auto& entry) {
        return entry.first == screen;
    });
    if (known != m_numbers.end()) {
        return;
    }
    // The counter only goes up: with screens 1 and 2 connected, unplugging the second and plugging
    // it in again makes it 3.
    m_numbers.emplace_back(screen, m_nextNumber++);
    connect(screen, &QScreen::geometryChanged, this, &ScreenSource::changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenSource::changed);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenSource::changed);
    connect(screen, &QScreen::refreshRateChanged, this, &ScreenSource::changed);
}

void SystemScreenSource::forget(QScreen* screen)
{
    // Entries whose screen has been destroyed hold a null pointer and go along with the one asked
    // for.
    std::erase_if(m_numbers, [screen](const auto& entry) { return entry.first.isNull() || entry.first == screen; });
}

std::vector<ScreenFacts> SystemScreenSource::screens() const
{
    std::vector<ScreenFacts> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        const auto entry = std::find_if(m_numbers.begin(), m_numbers.end(), [screen](const auto& known) {
            return known.first == screen;
        });
        // Not seen yet: the next change report brings it in.
        if (entry == m_numbers.end()) {
            continue;
        }
        // The platform screen knows its size without Qt's scaling, which rounds
        // a fractional size to whole units.
        const QPlatformScreen* platform = screen->handle();
        // Size and ratio come from the same source, either both from the platform screen or both
        // from Qt, so that multiplying them gives device pixels.
        result.push_back(ScreenFacts{
            entry->second,
            screen->name(),
            screen->manufacturer(),
            screen->model(),
            screen->serialNumber(),
            screen->geometry().topLeft(),
            platform ? platform->geometry().size() : screen->size(),
            platform ? platform->devicePixelRatio() : screen->devicePixelRatio(),
            screen == primary,
            screen->refreshRate(),
        });
    }
    return result;
}

QScreen* SystemScreenSource::screen(quint32 number) const
{
    for (const auto& [screen, known] : m_numbers) {
        // A table entry alone is not enough: the object may be gone, or Qt may have dropped it
        // from its list before forget has run.
        if (known == number && screen && QGuiApplication::screens().contains(screen.data())) {
            return screen.data();
        }
    }
    return nullptr;
}

} // namespace vorlane
