/*
 * Opens the real layer editor on a display and judges it by the pixels on the screen. The fixture
 * owns the document; the editor reads and replaces it through bindings, so a test can check the
 * stored layer as well as the picture. Drawing takes time, so the tests poll fresh screen grabs
 * until the expected colours appear.
 */
#include "Features/LayerEditor/LayerEditorView.h"

#include "Features/CueList/DocumentBindings.h"
#include "Features/LayerEditor/LayerCanvas.h"
#include "Features/LayerEditor/LayerInspector.h"
#include "app/RenderTestSupport.h"
#include "support/EditingProjects.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace vorlane {
namespace {

// The layer editor on the X server over one cue of a document the test
// keeps; what the canvas shows is read back from the screen.
class LayerEditorScreenTest : public ::testing::Test {
protected:
    // The icon theme is global to the application, so its previous state is kept for the
    // destructor. The search path is extended before the theme is named, so that the theme can be
    // found there.
    LayerEditorScreenTest()
    {
        m_searchPaths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        QIcon::setThemeSearchPaths(m_searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        document.project.cues = {test::cue(1)};
    }

    // The editor goes first: its bindings capture this fixture and it holds a pointer to the
    // render services. Only then is the global icon theme put back.
    ~LayerEditorScreenTest() override
    {
        editor.reset();
        QIcon::setThemeName(m_theme);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }

    // Call this after the document is prepared. A failed assertion leaves just this function, so
    // the calling test carries on.
    void open()
    {
        const DocumentBinding binding{[this]() -> const ProjectDocument& { return document; },
            [this](ProjectDocument changed) { document = std::move(changed); }};
        editor = std::make_unique<LayerEditorView>(
            cueBinding(binding, test::uuid(1)), binding, std::nullopt, &render.services);
        editor->move(40, 40);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    // The canvas's picture as the screen shows it now.
    QImage shownPicture() const
    {
        LayerCanvas* canvas = editor->canvas();
        const QRect picture = canvas->pictureRect().toRect();
        const QPoint corner = canvas->mapToGlobal(picture.topLeft());
        QScreen* screen = QGuiApplication::primaryScreen();
        // Window 0 stands for the whole screen, so this grabs what is really visible at that spot,
        // including anything that covers the editor.
        return screen->grabWindow(0, corner.x(), corner.y(), picture.width(), picture.height()).toImage();
    }

    // The colour at a point given in shares of the picture's width and height.
    static QColor at(const QImage& shown, double x, double y)
    {
        // A share of 1.0 would give a column or row just past the image, so both are held to the
        // last pixel.
        return shown.pixelColor(
            std::min(int(x * shown.width()), shown.width() - 1), std::min(int(y * shown.height()), shown.height() - 1));
    }

    // Keeps the event loop running while it checks, which lets the editor draw, and gives false
    // after five seconds.
    bool waitUntilShown(const std::function<bool()>& isShown) const
    {
        return QTest::qWaitFor(isShown, 5000);
    }

    const Cue& cue() const { return document.project.cues.front(); }

    QTemporaryDir folder;
    test::TestRenderServices render;
    ProjectDocument document;
    std::unique_ptr<LayerEditorView> editor;

private:
    QStringList m_searchPaths;
    QString m_theme;
};

// Leaves some tolerance around pure red, because the colour passes through rendering and a screen
// grab.
bool isRed(const QColor& colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

TEST_F(LayerEditorScreenTest, TheWidthSliderRedrawsAnImageAtOnce)
{
    const QUrl picture = test::writePicture(folder, QStringLiteral("Plakat.png"), QSize(160, 90), Qt::red);
    open();
    editor->addImage(picture.toLocalFile());
    ASSERT_EQ(cue().layers.size(), 1u);
    ASSERT_TRUE(waitUntilShown([&] { return isRed(at(shownPicture(), 0.5, 0.5)); }));
    EXPECT_FALSE(isRed(at(shownPicture(), 0.15, 0.5))); // 0.3 of the width, centred

    auto* width = qobject_cast<QSlider*>(editor->inspector()->field(QStringLiteral("Breite")));
    ASSERT_NE(width, nullptr);
    // The key goes to the slider itself; End jumps to its maximum, which is the full width of 1.0.
    width->setFocus(Qt::TabFocusReason);
    QTest::keyClick(width, Qt::Key_End);
    EXPECT_EQ(cue().layers.front()->width, 1.0);
    EXPECT_TRUE(waitUntilShown([&] {
        // Both points are read from one grab, so they belong to the same drawn state. At full
        // width the image reaches the point at 0.03, far outside its first extent of 0.35 to 0.65.
        const QImage shown = shownPicture();
        return isRed(at(shown, 0.15, 0.5)) && isRed(at(shown, 0.03, 0.5));
    }));
}

TEST_F(LayerEditorScreenTest, AQRCodeWithoutContentShowsItsSymbolHalfSeen)
{
    Layer code = Layer::qrCode(QString());
    code.position = RelativePoint{0.5, 0.5};
    code.width = 0.4;
    document.project.cues.front().layers = {code};
    open();
    // Somewhere inside the layer the symbol shows, grey and dimmed over the
    // black picture; outside the layer stays black.
    const auto symbolShows = [&] {
        const QImage shown = shownPicture();
        // The layer is 0.4 wide and centred, so it spans 0.3 to 0.7; the scan stays slightly
        // inside. One fitting pixel is enough, which keeps the test independent of the symbol's
        // exact shape.
        for (double x = 0.32; x <= 0.68; x += 0.01) {
            for (double y = 0.2; y <= 0.8; y += 0.01) {
                const QColor colour = at(shown, x, y);
                // The band leaves out both the black background and anything drawn at full
                // brightness.
                if (colour.value() > 30 && colour.value() < 200) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntilShown(symbolShows));
    // Checked after the wait, since a picture not yet drawn could be black here too.
    EXPECT_LT(at(shownPicture(), 0.1, 0.5).value(), 10);
}

} // namespace
} // namespace vorlane
