/*
 * Reads pixels back from the real screen to check what widget state alone cannot show: that a card
 * clips its preview to rounded corners and that the warning symbol is really painted. The fixture
 * selects a fixed icon theme and writes a plain white QML scene, showColumn() builds a column
 * whose preview factory loads that scene, and shown() grabs the area a widget covers. Both tests
 * poll their first pixel condition, because an exposed window need not have drawn its contents
 * yet.
 */
#include "Features/OutputSetup/OutputsColumn.h"

#include "Features/OutputSetup/OutputCard.h"
#include "OutputsFixture.h"
#include "UI/Theme.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QQuickWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vorlane {
namespace {

// The expanded column on the X server, its previews white Qt Quick views, as
// the screen shows it.
class OutputsColumnScreenTest : public test::OutputsFixture {
protected:
    OutputsColumnScreenTest() : test::OutputsFixture(5)
    {
        // The icon theme is global to the application, so the old values are kept here for the
        // destructor to put back.
        m_searchPaths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        QIcon::setThemeSearchPaths(m_searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        // The file object closes at the end of the constructor, which flushes the text to disk
        // before showColumn() loads it.
        QFile white(folder.filePath(QStringLiteral("White.qml")));
        EXPECT_TRUE(white.open(QIODevice::WriteOnly));
        white.write("import QtQuick\nRectangle { color: \"white\" }\n");
    }

    ~OutputsColumnScreenTest() override
    {
        // The column goes first, while its icon theme is still set and the manager it refers to,
        // owned by the base class, still exists.
        column.reset();
        QIcon::setThemeName(m_theme);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }

    void showColumn()
    {
        // A test that has already called start() keeps its manager and the videos it has running.
        if (!manager) {
            start();
        }
        const QUrl white = QUrl::fromLocalFile(folder.filePath(QStringLiteral("White.qml")));
        column = std::make_unique<OutputsColumn>(*manager, [white](const QUuid&) -> QWidget* {
            auto* preview = new QQuickWidget;
            // The white rectangle has no size of its own, so it must take the size of the view to
            // fill it.
            preview->setResizeMode(QQuickWidget::SizeRootObjectToView);
            preview->setSource(white);
            return preview;
        });
        column->setPalette(Theme::darkPalette());
        column->setAutoFillBackground(true);
        column->resize(260, 800);
        column->move(40, 40);
        column->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    }

    // The widget as the screen shows it now.
    static QImage shown(const QWidget& widget)
    {
        // Window 0 means the whole desktop, so the area is given by the widget's global position.
        // Grabbing the screen instead of rendering the widget captures the composed result, Qt
        // Quick content included.
        const QPoint corner = widget.mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, corner.x(), corner.y(), widget.width(), widget.height())
            .toImage();
    }

    std::unique_ptr<OutputsColumn> column;

private:
    QStringList m_searchPaths;
    QString m_theme;
};

bool isWhite(const QColor& colour)
{
    return colour.red() > 240 && colour.green() > 240 && colour.blue() > 240;
}

TEST_F(OutputsColumnScreenTest, ThePreviewIsClippedToItsRoundedCorners)
{
    showColumn();
    ASSERT_FALSE(column->cards().empty());
    QWidget* frame = column->cards().front()->previewFrame();
    // White in the middle of the frame means that the preview has been drawn; before that the
    // corner checks would pass without proving anything.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage image = shown(*frame);
        return isWhite(image.pixelColor(image.width() / 2, image.height() / 2));
    }));
    const QImage image = shown(*frame);
    // Last valid pixel indexes: in an image 200 wide, right is 199 and the corner samples lie at x
    // = 1 and x = 198.
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // Just inside the outline at each corner lies the card's background, as
    // the rounded outline promises; along the edges the picture reaches it.
    for (const QPoint corner : {QPoint(1, 1), QPoint(right - 1, 1), QPoint(1, bottom - 1), QPoint(right - 1, bottom - 1)}) {
        SCOPED_TRACE(testing::Message() << corner.x() << "," << corner.y());
        EXPECT_FALSE(isWhite(image.pixelColor(corner)));
    }
    // Without these two samples, a preview merely inset from the frame would pass the corner
    // checks as well.
    EXPECT_TRUE(isWhite(image.pixelColor(image.width() / 2, 2)));
    EXPECT_TRUE(isWhite(image.pixelColor(2, image.height() / 2)));
}

TEST_F(OutputsColumnScreenTest, TheParallelVideoWarningShowsItsTriangle)
{
    // Four videos on four different outputs, set up before start() because that is when the show
    // is loaded into the engine.
    builder = test::ShowBuilder(5);
    for (int i = 1; i <= 4; ++i) {
        builder.video(QStringLiteral("V%1").arg(i)).outputID = builder.output(i);
    }
    start();
    for (int i = 1; i <= 4; ++i) {
        engine.go();
    }
    ASSERT_EQ(engine.parallelVideoCount(), 4);
    showColumn();
    QLabel* symbol = column->parallelWarningSymbol();
    ASSERT_TRUE(symbol->isVisible());
    // The symbol stands before the text, in the warning colour.
    EXPECT_LT(symbol->mapTo(column.get(), QPoint(0, 0)).x(),
        column->parallelWarning()->mapTo(column.get(), QPoint(0, 0)).x());
    const QColor warning = Theme::warning();
    // One pixel within 23 steps of the warning colour in each channel is enough, which leaves room
    // for smoothed edges: for a red of 200, values from 177 to 223 count.
    const auto showsWarningColour = [&] {
        const QImage image = shown(*symbol);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (std::abs(colour.red() - warning.red()) < 24 && std::abs(colour.green() - warning.green()) < 24
                    && std::abs(colour.blue() - warning.blue()) < 24) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(showsWarningColour));
}

} // namespace
} // namespace vorlane
