/*
 * Shows the QML test pattern item in a real window and compares the grabbed pixels with an image
 * that TestPatternPainter paints directly. The facts go into the presentation, the item draws
 * them, and grabWindow() returns the result, so any scaling or shift on the way shows up. Without
 * a test pattern the grey of the window must remain visible.
 */
#include "Features/Output/TestPatternView.h"

#include "App/QmlModule.h"
#include "Features/Output/OutputPresentation.h"
#include "Features/Output/TestPatternPainter.h"
#include "UI/Theme.h"

#include <QAccessible>
#include <QImage>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vorlane {
namespace {

// Both the presentation and the painter get their facts from here, so the two pictures can be
// compared pixel by pixel.
TestPatternInfo facts()
{
    return {QStringLiteral("Ausgang 1"), {}, QStringLiteral("Monitor 2"), 60, QStringLiteral("1.0"), {}};
}

// A window size that names itself in test names and messages. Its own type,
// so that no other test printing a QSize sees a different printer.
struct WindowSize : QSize {
    using QSize::QSize;

    friend void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.width() << 'x' << size.height(); }
};

// A window of the given size whose content is the module's test pattern,
// placed by QML as the output view places it, over a grey window.
class TestPatternWindow : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override
    {
        // DrawsNothingWithoutATestPattern looks for exactly this grey to tell that the item left
        // the window uncovered.
        window.setColor(QColor(128, 128, 128));
        QQmlComponent component(window.engine());
        component.setData(R"(
            import QtQuick
            import Vorlane
            Item {
                id: root
                required property OutputPresentation presentation
                TestPattern { objectName: "pattern"; anchors.fill: parent; presentation: root.presentation }
            })",
            qmlModuleUrl(u"Features/Output/Probe.qml"));
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("presentation"), QVariant::fromValue(&presentation)}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        view = root->findChild<TestPatternView*>(QStringLiteral("pattern"));
        ASSERT_TRUE(view);
        // This parent is visual only and takes no ownership; root still deletes the item.
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(GetParam()));
        window.resize(GetParam());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A window system may apply the resize late, and the tests compare grabs with exactly this
        // size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == GetParam(); }));
    }

    // Deletes the item while the window and the presentation it uses still exist.
    void TearDown() override { root.reset(); }

    QQuickView window;
    OutputPresentation presentation{nullptr};
    std::unique_ptr<QQuickItem> root;
    TestPatternView* view = nullptr;
};

TEST_P(TestPatternWindow, ShowsThePatternPixelForPixel)
{
    presentation.setTestPattern(facts());
    const QImage shown = window.grabWindow();
    // A grab is measured in device pixels, so a scaled screen would fail here and not in the pixel
    // comparisons below.
    ASSERT_EQ(shown.size(), GetParam());
    const Size size{double(GetParam().width()), double(GetParam().height())};
    const QImage painted = TestPatternPainter::image(size, facts());
    EXPECT_EQ(view->image().size(), GetParam());

    // 1-pixel lines and stripes show any scaling or filtering at once.
    const TestPatternLayout layout{size};
    const auto minor = layout.minorGrid();
    const auto field = layout.fineLineFields()[0].rect;
    const int stripe = int(std::round(field.x));
    const int fieldMiddle = int(field.y + field.height / 2);
    // The order matters, because the checks after the loop pick points by index: 0 is a grid line,
    // 3 the cross, 5 a stripe and 6 the gap beside it.
    const QPoint points[] = {
        {int(minor.x[0]), 5},
        {int(minor.x[0]) + 1, 5},
        {5, int(minor.y[0])},
        {int(layout.center().x), int(layout.center().y - layout.circleRadius() / 2)},
        {int(layout.center().x) + 1, int(layout.center().y - layout.circleRadius() / 2)},
        {stripe, fieldMiddle},
        {stripe + 1, fieldMiddle},
        {stripe + 2, fieldMiddle},
        {0, GetParam().height() / 3},
        {GetParam().width() - 1, GetParam().height() - 1},
        {int(layout.colorBarsRect().x + 10), int(layout.colorBarsRect().y + 10)},
    };
    for (const QPoint& p : points) {
        EXPECT_EQ(shown.pixelColor(p), painted.pixelColor(p)) << p.x() << ", " << p.y();
    }
    // Fixed colours guard against a view and a painter that agree on a wrong or empty picture.
    EXPECT_EQ(shown.pixelColor(points[0]), Theme::testPatternMinorGrid());
    EXPECT_EQ(shown.pixelColor(points[3]), Theme::highlight());
    EXPECT_EQ(shown.pixelColor(points[5]), Theme::textOnDark());
    EXPECT_EQ(shown.pixelColor(points[6]), QColor(Qt::black));
}

TEST_P(TestPatternWindow, DrawsNothingWithoutATestPattern)
{
    // The pattern is drawn once before it is removed, so a picture that stays behind would be
    // noticed.
    presentation.setTestPattern(facts());
    window.grabWindow();
    presentation.setTestPattern(std::nullopt);
    const QImage shown = window.grabWindow();
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 5), QPoint(GetParam().width() / 2, GetParam().height() / 2)}) {
        EXPECT_EQ(shown.pixelColor(p), QColor(128, 128, 128));
    }
}

TEST_P(TestPatternWindow, IsNamedForAssistiveTechnology)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Testbild"));
}

// The suite runs at both sizes, and the width becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Sizes, TestPatternWindow, ::testing::Values(WindowSize(1920, 1080), WindowSize(3840, 2160)),
                         [](const auto& info) { return std::to_string(info.param.width()); });

} // namespace
} // namespace vorlane
