/*
 * Edits the corner pin of one device in a video wall by sending keys to the editor's canvas, then
 * checks the pixels of both segment windows. The edited pin travels from the editor through the
 * output's controller, as a preview, to the right window, while the left one must not change.
 * Grabs taken before editing are the reference, and the pin's homography tells where each of their
 * points should land. Deleting the editor has to bring the original picture back.
 */
#include "Features/OutputSetup/CornerPinEditorView.h"

#include "App/DocumentController.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/Output/SegmentWindow.h"
#include "Features/OutputSetup/CornerPinCanvas.h"
#include "Model/Homography.h"
#include "OutputsFixture.h"
#include "support/Utf8.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vorlane {
namespace {

using test::u;

// A wall of two devices, HDMI-1 left and HDMI-2 right, both on the one X
// screen (HDMI-2 below HDMI-1), editing the right device's pin.
class CornerPinEditorGl : public test::OutputsFixture {
protected:
    CornerPinEditorGl()
        : OutputsFixture(1)
    {
        // The screens are rearranged and reported before the routing and start() below depend on
        // them.
        source->list[2].position = QPoint(1920, 1080);
        source->report();
        settleScreens();

        OutputSurface wall;
        wall.kind = SurfaceKind::videoWall;
        wall.size = PixelSize{3840, 1080};
        wall.segments = {OutputSegment{left, u("Links"), Rect{0, 0, 0.5, 1}, {}, std::nullopt},
            OutputSegment{right, u("Rechts"), Rect{0.5, 0, 0.5, 1}, {}, std::nullopt}};
        // The same definition goes into the builder's show and into the project, so both know the
        // output and its segments by the same IDs.
        const OutputDefinition output(builder.output(1), u("Wand"), wall);
        builder.show().outputs = {output};
        ProjectDocument document;
        document.project.outputs = {output};
        project = std::make_unique<OpenProject>(document, std::nullopt, u("Unbenannt"), time);
        routing.assign(left, display(2).identity());
        routing.assign(right, display(3).identity());
        start();
        // The test pattern supplies the picture whose pixels the test follows.
        manager->setShowsTestPattern(true, builder.output(1));
        settle();
    }

    ~CornerPinEditorGl() override
    {
        // The editor was given references to the project and the manager, so it goes first. After
        // a test has deleted it, view is null and this does nothing.
        delete view;
        project.reset();
    }

    void openEditor()
    {
        // Segment 1 is the right device, matching display(3), to which the constructor routed it.
        const OutputSegment segment = project->project().outputs[0].segments()[1];
        view = new CornerPinEditorView(*project, *manager, project->project().outputs[0], segment, display(3),
            CornerPinEditor(CornerPin::identity, PixelSize{1920, 1080}), [] {});
        settle();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        // Delivered directly and at once to the canvas, so the editor needs neither focus nor a
        // visible window.
        QCoreApplication::sendEvent(view->canvas(), &event);
    }

    // Large steps first, then single pixels.
    void nudge(Qt::Key arrow, int pixels)
    {
        // The quotient gives the large steps and the remainder the single ones: with a large step
        // of 10, 192 pixels would be 19 and 2.
        for (int i = 0; i < pixels / CornerPinEditor::largeStep; ++i) {
            press(arrow, Qt::ShiftModifier);
        }
        for (int i = 0; i < pixels % CornerPinEditor::largeStep; ++i) {
            press(arrow);
        }
    }

    static void settle()
    {
        // Several rounds, because handling one event can post another.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }

    QImage grab(const QUuid& segment)
    {
        settle();
        return manager->controller(builder.output(1))->window(segment)->window().grabWindow();
    }

    // The whole X screen into VORLANE_SCREENSHOT_DIR, when that is set, to look at.
    static void screenshot(const char* name)
    {
        const QByteArray dir = qgetenv("VORLANE_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        // Gives the windows time to appear on the screen, which is what is captured here.
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    const QUuid left = test::testID(u("left device"));
    const QUuid right = test::testID(u("right device"));
    std::unique_ptr<OpenProject> project;
    CornerPinEditorView* view = nullptr;
};

bool cornerIsBlackPixel(QRgb pixel)
{
    return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8;
}

bool cornerIsNearPixel(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6
        && std::abs(qBlue(a) - qBlue(b)) <= 6;
}

// Points of the picture inside an area of one colour that is not black, with
// room around them, so that a scaled copy shows the same colour there. Every
// pixel counts: the pattern has fields of single-pixel lines that look grey.
std::vector<QPoint> cornerUniformPoints(const QImage& image)
{
    std::vector<QPoint> points;
    const int reach = 24;
    // The margin keeps every pixel(x + dx, y + dy) inside the image. The step of 53 exceeds the 49
    // pixels of a tested square, so squares do not overlap.
    for (int y = reach; y < image.height() - reach; y += 53) {
        for (int x = reach; x < image.width() - reach; x += 53) {
            const QRgb centre = image.pixel(x, y);
            if (cornerIsBlackPixel(centre)) {
                continue;
            }
            bool isUniform = true;
            for (int dy = -reach; dy <= reach && isUniform; ++dy) {
                for (int dx = -reach; dx <= reach && isUniform; ++dx) {
                    // The first differing pixel ends both loops through their conditions.
                    isUniform = image.pixel(x + dx, y + dy) == centre;
                }
            }
            if (isUniform) {
                points.emplace_back(x, y);
            }
        }
    }
    return points;
}

TEST_F(CornerPinEditorGl, OnlyTheEditedDevicesWindowIsWarpedByTheEditedPin)
{
    const QImage leftBefore = grab(left);
    const QImage rightBefore = grab(right);
    ASSERT_EQ(rightBefore.size(), QSize(1920, 1080));
    const std::vector<QPoint> probes = cornerUniformPoints(rightBefore);
    // With too few probes the loops over them would pass without showing much.
    ASSERT_GE(probes.size(), 4U);

    openEditor();
    // A keystone: the top edge 192 px in from either side and 54 px down.
    press(Qt::Key_1, {}, u("1"));
    // 192 / 1920 = 0.1 and 54 / 1080 = 0.05, which gives the first corner of the expected pin; the
    // second mirrors it at 0.9.
    nudge(Qt::Key_Right, 192);
    nudge(Qt::Key_Down, 54);
    press(Qt::Key_2, {}, u("2"));
    nudge(Qt::Key_Left, 192);
    nudge(Qt::Key_Down, 54);
    const CornerPin keystone = view->editor().pin();
    const CornerPin expected{{0.1, 0.05}, {0.9, 0.05}, {1.0, 1.0}, {0.0, 1.0}};
    for (int corner = 0; corner < 4; ++corner) {
        ASSERT_NEAR(keystone.corner(corner).x, expected.corner(corner).x, 1e-9);
        ASSERT_NEAR(keystone.corner(corner).y, expected.corner(corner).y, 1e-9);
    }
    // The controller must already hold the edited pin, although the editor has not been shown yet.
    ASSERT_EQ(manager->controller(builder.output(1))->cornerPinPreview()->pin, keystone);
    const std::optional<Homography> warp = keystone.homography();
    ASSERT_TRUE(warp);
    view->move(40, 40);
    view->show();
    screenshot("corner-pin-editor-device");

    const QImage rightNow = grab(right);
    const QImage leftNow = grab(left);
    for (const QPoint& probe : probes) {
        SCOPED_TRACE(testing::Message() << "probe " << probe.x() << ", " << probe.y());
        // Maps the centre of the probe's pixel in 0 to 1 coordinates; the floor below finds the
        // pixel it lands in. The picture's top left corner, for example, moves to (0.1, 0.05),
        // which is pixel (192, 54).
        const std::optional<Point> mapped = warp->apply((probe.x() + 0.5) / 1920.0, (probe.y() + 0.5) / 1080.0);
        ASSERT_TRUE(mapped);
        const QPoint warped(int(std::floor(mapped->x * 1920.0)), int(std::floor(mapped->y * 1080.0)));
        // The warped picture is resampled, so a small difference is allowed; the untouched left
        // window must match exactly.
        EXPECT_TRUE(cornerIsNearPixel(rightNow.pixel(warped), rightBefore.pixel(probe)));
        EXPECT_EQ(leftNow.pixel(probe), leftBefore.pixel(probe));
    }
    // Above and beside the narrowed top edge the device shows black, where the
    // picture had content before.
    int contentBefore = 0;
    for (int x = 0; x < 1920; x += 7) {
        // Both rows lie above row 54, where the narrowed picture begins, so they are black over
        // the full width.
        for (const int y : {2, 40}) {
            contentBefore += cornerIsBlackPixel(rightBefore.pixel(x, y)) ? 0 : 1;
            EXPECT_TRUE(cornerIsBlackPixel(rightNow.pixel(x, y))) << x << ", " << y;
        }
    }
    EXPECT_GT(contentBefore, 0);
    // The left edge now runs from (192, 54) to (0, 1080). It crosses row 200 near column 165 and
    // row 100 near 183, so columns 20 and 150 lie outside; the other two points mirror them.
    for (const QPoint outside : {QPoint(20, 200), QPoint(1899, 200), QPoint(150, 100), QPoint(1769, 100)}) {
        EXPECT_TRUE(cornerIsBlackPixel(rightNow.pixel(outside))) << outside.x() << ", " << outside.y();
    }

    delete view;
    // Keeps the fixture's destructor from deleting the editor a second time.
    view = nullptr;
    const QImage rightAfter = grab(right);
    for (const QPoint& probe : probes) {
        // Exact equality, unlike during the warp: without the preview no resampling may remain.
        EXPECT_EQ(rightAfter.pixel(probe), rightBefore.pixel(probe));
    }
}

} // namespace
} // namespace vorlane
