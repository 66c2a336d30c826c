/*
 * Turns the screens a source reports into displays with stable identity texts, and tells listeners
 * when they change. Each report of the source passes through scheduleRefresh() to a queued
 * refresh(), which rebuilds the list with displaysOf() and compares it with the stored one. The
 * lookups by number ask the source directly, so they can already be ahead of displays() while a
 * refresh is pending.
 */
#include "System/DisplayService.h"

#include "Foundation/Uuid.h"

#include <QHash>
#include <QMetaObject>
#include <QUuid>

#include <cmath>

namespace vorlane {

namespace {

// The name space of the identity texts; changing it would make every stored
// screen unknown.
const QUuid identityNamespace(QStringLiteral("{9d3c6a51-2f7e-4b08-8e15-6a0f4c7d2b93}"));

QString identityText(const QString& key)
{
    return uuidText(QUuid::createUuidV5(identityNamespace, key));
}

std::optional<QString> hardwareKey(const ScreenFacts& screen)
{
    // One blank field is enough to refuse the key, since the remaining facts could fit several
    // units.
    if (screen.manufacturer.trimmed().isEmpty() || screen.model.trimmed().isEmpty()
        || screen.serialNumber.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("edid\n%1\n%2\n%3").arg(screen.manufacturer, screen.model, screen.serialNumber);
}

// The position is part of the key, so a screen known this way gets another identity when it is
// moved, say from 1920,0 to 0,0.
QString connectorKey(const ScreenFacts& screen)
{
    return QStringLiteral("connector\n%1\n%2,%3").arg(screen.name).arg(screen.position.x()).arg(screen.position.y());
}

} // namespace

std::vector<Display> displaysOf(const std::vector<ScreenFacts>& screens)
{
    // Cheap screens often report one serial number for every unit; two screens
    // with the same facts are told apart by where they are connected instead.
    QHash<QString, int> hardwareCount;
    for (const ScreenFacts& screen : screens) {
        if (const auto key = hardwareKey(screen)) {
            ++hardwareCount[*key];
        }
    }
    std::vector<QString> keys;
    keys.reserve(screens.size());
    QHash<QString, int> keyCount;
    for (const ScreenFacts& screen : screens) {
        const auto hardware = hardwareKey(screen);
        // Needs the finished count of the first pass: with two screens of serial number 7 and one
        // of 8, all of one model, the first two both use their connector and only the third keeps
        // its hardware key.
        keys.push_back(hardware && hardwareCount.value(*hardware) == 1 ? *hardware : connectorKey(screen));
        ++keyCount[keys.back()];
    }
    // Mirrored screens without names may still share name and position.
    QHash<QString, int> seen;
    std::vector<Display> displays;
    displays.reserve(screens.size());
    for (size_t i = 0; i < screens.size(); ++i) {
        QString key = keys[i];
        if (keyCount.value(key) > 1) {
            // Counts under the unsuffixed key: two nameless screens at 0,0 end in #0 and #1, in
            // the order of the list.
            key += QStringLiteral("\n#%1").arg(seen[keys[i]]++);
        }
        displays.push_back(Display{screens[i].number, screens[i].name, identityText(key), screens[i].isPrimary});
    }
    return displays;
}

// For example, 1707 units at a ratio of 1.5 make 2560.5, which becomes 2561 pixels.
PixelSize pixelSizeOf(QSize platformSize, double platformPixelRatio)
{
    return PixelSize{std::llround(platformSize.width() * platformPixelRatio),
        std::llround(platformSize.height() * platformPixelRatio)};
}

DisplayService::DisplayService(QObject* parent) : DisplayService(std::make_unique<SystemScreenSource>(), parent) {}

DisplayService::DisplayService(std::unique_ptr<ScreenSource> source, QObject* parent)
    : QObject(parent), m_source(source.release())
{
    // The pointer was released from its unique_ptr, so this parent is what deletes the source.
    m_source->setParent(this);
    m_displays = displaysOf(m_source->screens());
    connect(m_source, &ScreenSource::changed, this, &DisplayService::scheduleRefresh);
}

void DisplayService::scheduleRefresh()
{
    if (m_isRefreshPending) {
        return;
    }
    m_isRefreshPending = true;
    QMetaObject::invokeMethod(this, &DisplayService::refresh, Qt::QueuedConnection);
}

void DisplayService::refresh()
{
    // Cleared before reading, so that a report arriving from here on, even from a slot of the
    // signals below, queues another refresh.
    m_isRefreshPending = false;
    std::vector<Display> displays = displaysOf(m_source->screens());
    if (displays != m_displays) {
        m_displays = std::move(displays);
        Q_EMIT displaysChanged(m_displays);
    }
    Q_EMIT screensChanged();
}

QScreen* DisplayService::screen(quint32 displayNumber) const
{
    return m_source->screen(displayNumber);
}

std::optional<PixelSize> DisplayService::pixelSize(const Display& display) const
{
    for (const ScreenFacts& screen : m_source->screens()) {
        if (screen.number == display.id) {
            return pixelSizeOf(screen.platformSize, screen.platformPixelRatio);
        }
    }
    return std::nullopt;
}

std::optional<ScreenFacts> DisplayService::screenFacts(quint32 displayNumber) const
{
    for (const ScreenFacts& screen : m_source->screens()) {
        if (screen.number == displayNumber) {
            return screen;
        }
    }
    return std::nullopt;
}

bool DisplayService::isControlScreen(quint32 displayNumber) const
{
    const std::optional<ScreenFacts> facts = screenFacts(displayNumber);
    return facts && facts->isPrimary;
}

bool DisplayService::isControlScreen(const QScreen* screen) const
{
    // Needed because the source may have no live screen for the primary one, and null would then
    // compare equal.
    if (!screen) {
        return false;
    }
    for (const ScreenFacts& facts : m_source->screens()) {
        if (facts.isPrimary) {
            return m_source->screen(facts.number) == screen;
        }
    }
    return false;
}

} // namespace vorlane
