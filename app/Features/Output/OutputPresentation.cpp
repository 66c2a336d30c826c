/*
 * Holds the per-window state that the output view draws over or around the shared picture. Each
 * setter returns false and stays silent for an equal value; otherwise it stores first and emits
 * second, so a slot that reads the getter already sees the new value. One signal can stand for
 * several QML properties, as identificationChanged does for the badge's presence, name and colour.
 */
#include "Features/Output/OutputPresentation.h"

namespace vorlane {

OutputPresentation::OutputPresentation(QObject* parent)
    : QObject(parent)
{
}

bool OutputPresentation::setOnScreen(bool isOnScreen)
{
    if (isOnScreen == m_isOnScreen) {
        return false;
    }
    m_isOnScreen = isOnScreen;
    Q_EMIT isOnScreenChanged(m_isOnScreen);
    return true;
}

bool OutputPresentation::setRegion(const Rect& region)
{
    if (region == m_region) {
        return false;
    }
    m_region = region;
    Q_EMIT regionChanged();
    return true;
}

bool OutputPresentation::setIdentification(const std::optional<OutputIdentification>& identification)
{
    if (identification == m_identification) {
        return false;
    }
    m_identification = identification;
    Q_EMIT identificationChanged();
    return true;
}

bool OutputPresentation::setTestPattern(const std::optional<TestPatternInfo>& testPattern)
{
    if (testPattern == m_testPattern) {
        return false;
    }
    m_testPattern = testPattern;
    Q_EMIT testPatternChanged();
    return true;
}

bool OutputPresentation::setSoftEdgeMask(const std::optional<SoftEdgeMask>& softEdgeMask)
{
    if (softEdgeMask == m_softEdgeMask) {
        return false;
    }
    m_softEdgeMask = softEdgeMask;
    Q_EMIT softEdgeMaskChanged();
    return true;
}

QString OutputPresentation::identificationName() const
{
    return m_identification ? m_identification->name : QString();
}

int OutputPresentation::identificationColorIndex() const
{
    // 0 can also be a real badge's index; hasIdentification tells the two apart.
    return m_identification ? m_identification->colorIndex : 0;
}

} // namespace vorlane
