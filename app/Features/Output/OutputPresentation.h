#pragma once

#include "Features/Output/TestPatternInfo.h"
#include "Model/Geometry.h"
#include "Model/SoftEdge.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace vorlane {

// The identification badge an output shows on all its windows while the output
// setup identifies the screens.
struct OutputIdentification {
    QString name; // the output's name
    int colorIndex = 0; // the output's position in the project's list; picks the badge colour
    friend bool operator==(const OutputIdentification&, const OutputIdentification&) = default;
};

// What one segment window of an output shows beyond the output's picture, which
// every window of the output shares: whether the segment has a screen, which
// part of the output picture the window shows, the test pattern facts, the
// soft-edge mask of a projector blend and the identification badge.
// The window's controller keeps it current; the window's view reads it.
//
// Every setter compares with the current value (rectangles exactly) and
// notifies only on a real change. A new presentation draws black: not on
// screen, no badge, no test pattern, the whole output as region and no mask.
//
// Main thread only. QML receives it through the view's root property and only
// reads it.
class OutputPresentation final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An output window's controller makes its presentation.")
    Q_PROPERTY(bool isOnScreen READ isOnScreen NOTIFY isOnScreenChanged)
    Q_PROPERTY(QRectF region READ regionF NOTIFY regionChanged)
    Q_PROPERTY(bool hasIdentification READ hasIdentification NOTIFY identificationChanged)
    Q_PROPERTY(QString identificationName READ identificationName NOTIFY identificationChanged)
    Q_PROPERTY(int identificationColorIndex READ identificationColorIndex NOTIFY identificationChanged)
    Q_PROPERTY(bool hasTestPattern READ hasTestPattern NOTIFY testPatternChanged)
    // The pattern is laid out over the whole surface of several segments.
    Q_PROPERTY(bool hasTestPatternSegments READ hasTestPatternSegments NOTIFY testPatternChanged)
    Q_PROPERTY(bool hasSoftEdgeMask READ hasSoftEdgeMask NOTIFY softEdgeMaskChanged)
public:
    static constexpr Rect wholeOutput{0.0, 0.0, 1.0, 1.0};

    // Not default-constructible, so that QML's registration does not try to
    // derive a creatable type from this final class.
    explicit OutputPresentation(QObject* parent);

    // The segment has a display; a window that is not on screen draws only
    // black under its overlays.
    bool isOnScreen() const { return m_isOnScreen; }
    bool setOnScreen(bool isOnScreen);

    // The part of the output picture this window shows, in unit coordinates of
    // the output (y down).
    const Rect& region() const { return m_region; }
    bool setRegion(const Rect& region);

    const std::optional<OutputIdentification>& identification() const { return m_identification; }
    bool setIdentification(const std::optional<OutputIdentification>& identification);

    // When set, the window shows the test pattern with these facts.
    const std::optional<TestPatternInfo>& testPattern() const { return m_testPattern; }
    bool setTestPattern(const std::optional<TestPatternInfo>& testPattern);

    // The blend mask drawn over the window of a projector-blend segment.
    const std::optional<SoftEdgeMask>& softEdgeMask() const { return m_softEdgeMask; }
    bool setSoftEdgeMask(const std::optional<SoftEdgeMask>& softEdgeMask);

    // For QML: the region as a rectangle, and the badge in parts (empty name and
    // index 0 without a badge).
    QRectF regionF() const { return QRectF(m_region.x, m_region.y, m_region.width, m_region.height); }
    bool hasIdentification() const { return m_identification.has_value(); }
    QString identificationName() const;
    int identificationColorIndex() const;
    bool hasTestPattern() const { return m_testPattern.has_value(); }
    bool hasTestPatternSegments() const { return m_testPattern && !m_testPattern->segments.empty(); }
    bool hasSoftEdgeMask() const { return m_softEdgeMask.has_value(); }

Q_SIGNALS:
    void isOnScreenChanged(bool isOnScreen);
    void regionChanged();
    void identificationChanged();
    void testPatternChanged();
    void softEdgeMaskChanged();

private:
    bool m_isOnScreen = false;
    Rect m_region = wholeOutput;
    std::optional<OutputIdentification> m_identification;
    std::optional<TestPatternInfo> m_testPattern;
    std::optional<SoftEdgeMask> m_softEdgeMask;
};

} // namespace vorlane
