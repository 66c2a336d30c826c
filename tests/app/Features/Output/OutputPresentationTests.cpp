/*
 * Checks the state an output presents: region, badge, on-screen flag, test pattern and soft-edge
 * mask. Each setter is expected to compare by value, return whether something changed, and emit
 * its signal once for a change and not at all otherwise. QML bindings depend on those signals to
 * run again, which the last test follows from the setters to bound properties.
 */
#include "Features/Output/OutputPresentation.h"

#include "App/QmlModule.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(OutputPresentationTest, StartsBlackWithTheWholeOutput)
{
    OutputPresentation presentation(nullptr);
    EXPECT_FALSE(presentation.isOnScreen());
    EXPECT_EQ(presentation.region(), (Rect{0, 0, 1, 1}));
    EXPECT_FALSE(presentation.identification());
    EXPECT_EQ(presentation.regionF(), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(presentation.testPattern());
    EXPECT_FALSE(presentation.softEdgeMask());
}

TEST(OutputPresentationTest, NotifiesTheRegionOnlyWhenAnyCoordinateChanges)
{
    // Each row but the first moves one coordinate away from the initial {0, 0, 1, 1}. The y row
    // differs by only 1e-12, so a comparison with a tolerance would fail it.
    const struct {
        const char* name;
        Rect region;
        int notifications;
    } cases[] = {
        {"equal", {0, 0, 1, 1}, 0},
        {"x", {0.25, 0, 1, 1}, 1},
        {"y", {0, 1e-12, 1, 1}, 1},
        {"width", {0, 0, 0.5, 1}, 1},
        {"height", {0, 0, 1, 0.999}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputPresentation presentation(nullptr);
        QSignalSpy changes(&presentation, &OutputPresentation::regionChanged);
        // The expected count doubles as the expected result: 0 means the setter must return false,
        // 1 that it must return true.
        EXPECT_EQ(presentation.setRegion(c.region), c.notifications == 1);
        EXPECT_EQ(presentation.setRegion(c.region), false);
        EXPECT_EQ(changes.count(), c.notifications);
        EXPECT_EQ(presentation.region(), c.region);
    }
}

TEST(OutputPresentationTest, NotifiesTheBadgeOnlyWhenItsValueChanges)
{
    OutputPresentation presentation(nullptr);
    QSignalSpy changes(&presentation, &OutputPresentation::identificationChanged);

    EXPECT_FALSE(presentation.setIdentification(std::nullopt));
    EXPECT_TRUE(presentation.setIdentification(OutputIdentification{QStringLiteral("Ausgang 1"), 0}));
    // A separately built but equal value is no change. The next two calls alter first the colour
    // index alone, then the name alone, which brings the count to 3.
    EXPECT_FALSE(presentation.setIdentification(OutputIdentification{QStringLiteral("Ausgang 1"), 0}));
    EXPECT_TRUE(presentation.setIdentification(OutputIdentification{QStringLiteral("Ausgang 1"), 1}));
    EXPECT_TRUE(presentation.setIdentification(OutputIdentification{QStringLiteral("Ausgang 2"), 1}));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(presentation.hasIdentification());
    EXPECT_EQ(presentation.identificationName(), QStringLiteral("Ausgang 2"));
    EXPECT_EQ(presentation.identificationColorIndex(), 1);

    EXPECT_TRUE(presentation.setIdentification(std::nullopt));
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(presentation.hasIdentification());
}

TEST(OutputPresentationTest, NotifiesBeingOnScreenOnlyOnAChange)
{
    OutputPresentation presentation(nullptr);
    QSignalSpy changes(&presentation, &OutputPresentation::isOnScreenChanged);
    EXPECT_FALSE(presentation.setOnScreen(false));
    EXPECT_TRUE(presentation.setOnScreen(true));
    EXPECT_FALSE(presentation.setOnScreen(true));
    // Stops the test if nothing was recorded, since at(0) on an empty list is out of range.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
}

TEST(OutputPresentationTest, NotifiesTheTestPatternOnlyWhenAFactChanges)
{
    TestPatternInfo info{QStringLiteral("Ausgang 1"), {}, QStringLiteral("Monitor 2"), 60, QStringLiteral("1.0"),
                         {TestPatternSegment{1, {}, Rect{0, 0, 0.5, 1}}, TestPatternSegment{2, {}, Rect{0.5, 0, 0.5, 1}}}};
    OutputPresentation presentation(nullptr);
    QSignalSpy changes(&presentation, &OutputPresentation::testPatternChanged);

    EXPECT_TRUE(presentation.setTestPattern(info));
    // A copy equals the stored value, so equality goes by content. The first set, the changed
    // segment name, the changed frame rate and the removal make the 4 signals counted at the end.
    EXPECT_FALSE(presentation.setTestPattern(TestPatternInfo(info)));
    info.segments[1].name = QStringLiteral("Rechts");
    EXPECT_TRUE(presentation.setTestPattern(info));
    info.framesPerSecond = 50;
    EXPECT_TRUE(presentation.setTestPattern(info));
    EXPECT_TRUE(presentation.setTestPattern(std::nullopt));
    EXPECT_FALSE(presentation.setTestPattern(std::nullopt));
    EXPECT_EQ(changes.count(), 4);
}

TEST(OutputPresentationTest, NotifiesTheSoftEdgeMaskOnlyWhenItsValueChanges)
{
    SoftEdgeMask mask{EdgeOverlap{0.15, 0, 0, 0}, SoftEdge{2.0, 2.2}};
    OutputPresentation presentation(nullptr);
    QSignalSpy changes(&presentation, &OutputPresentation::softEdgeMaskChanged);

    EXPECT_TRUE(presentation.setSoftEdgeMask(mask));
    EXPECT_FALSE(presentation.setSoftEdgeMask(mask));
    // The gamma and the overlap sit in different nested structs, so each is changed alone to show
    // that the comparison reaches into both.
    mask.softEdge.gamma = 1.8;
    EXPECT_TRUE(presentation.setSoftEdgeMask(mask));
    mask.overlap.right = 0.1;
    EXPECT_TRUE(presentation.setSoftEdgeMask(mask));
    EXPECT_TRUE(presentation.setSoftEdgeMask(std::nullopt));
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(presentation.hasSoftEdgeMask());
}

TEST(OutputPresentationTest, IsReadByQmlThroughTheAppModule)
{
    OutputPresentation presentation(nullptr);
    // Declared after presentation and before the probe, so the probe and the engine are destroyed
    // while the object they read still exists.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Vorlane
        QtObject {
            required property OutputPresentation presentation
            property bool shown: presentation.isOnScreen
            property rect part: presentation.region
            property string badge: presentation.hasIdentification ? presentation.identificationName : "-"
            property bool pattern: presentation.hasTestPattern
            property bool mask: presentation.hasSoftEdgeMask
        })",
        qmlModuleUrl(u"Features/Output/Probe.qml"));
    // A required property has to be given at creation; without it no object comes back, and the
    // assertion below prints why.
    const std::unique_ptr<QObject> probe(
        component.createWithInitialProperties({{QStringLiteral("presentation"), QVariant::fromValue(&presentation)}}));
    ASSERT_TRUE(probe) << component.errorString().toStdString();

    // The probe exists already, so these values reach it only if the setters' signals make its
    // bindings run again: badge, for example, goes from "-" to "Ausgang 1".
    presentation.setOnScreen(true);
    presentation.setRegion(Rect{0.5, 0, 0.5, 1});
    presentation.setIdentification(OutputIdentification{QStringLiteral("Ausgang 1"), 2});
    // Default-built values are enough here and in the next line, because the properties behind
    // pattern and mask tell presence, not content.
    presentation.setTestPattern(TestPatternInfo{});
    presentation.setSoftEdgeMask(SoftEdgeMask{});
    EXPECT_TRUE(probe->property("shown").toBool());
    EXPECT_EQ(probe->property("part").toRectF(), QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(probe->property("badge").toString(), QStringLiteral("Ausgang 1"));
    EXPECT_TRUE(probe->property("pattern").toBool());
    EXPECT_TRUE(probe->property("mask").toBool());
}

} // namespace
} // namespace vorlane
