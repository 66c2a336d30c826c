/*
 * Measures a TextLayerView without painting it. The layout tests wrap a Layer in a LayerModel,
 * hand it to a view, set width, scale, reveal or clock text, and compare the sizes the view
 * reports. A table checks revealedLength on its own, which turns a fraction into a length in code
 * units. The view gets the model by pointer, so the model is declared first and outlives it.
 */
#include "Rendering/TextLayerView.h"

#include "Rendering/LayerModel.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(TextLayerViewTest, RevealsWholeUserPerceivedCharacters)
{
    // The fraction counts characters, the result counts code units. Half of "Hallo" is 2.5
    // characters and gives 2. The combining row has four characters, so half is the two accented
    // ones with 2 + 2 = 4 units. The emoji is one of two characters but takes 2 units, and cutting
    // between them would leave a broken character.
    const struct {
        const char* name;
        QString text;
        double reveal;
        qsizetype length;
    } cases[] = {
        {"half of five", QStringLiteral("Hallo"), 0.5, 2},
        {"none", QStringLiteral("Hallo"), 0.0, 0},
        {"all", QStringLiteral("Hallo"), 1.0, 5},
        {"beyond", QStringLiteral("Hallo"), 1.5, 5},
        // "e" with a combining accent is one character of two code units.
        {"combining mark", QStringLiteral("e\u0301e\u0301ab"), 0.5, 4},
        {"surrogate pair", QStringLiteral("\U0001F600x"), 0.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextLayerView::revealedLength(c.text, c.reveal), c.length);
    }
}

TEST(TextLayerViewTest, TypingOutKeepsTheSpaceOfTheWholeText)
{
    Layer text = Layer::text(QStringLiteral("Hallo"));
    LayerModel model(RenderLayer{text, std::nullopt, {}}, nullptr);
    TextLayerView view;
    view.setLayer(&model);
    // Wide enough that the text never wraps, so the box depends on the text alone.
    view.setMaxWidth(100000);
    const QSizeF whole = view.boxSize();
    for (const double reveal : {0.0, 0.5, 0.99}) {
        SCOPED_TRACE(reveal);
        view.setReveal(reveal);
        // A box that grew with the typed part would make the text wander while it appears.
        EXPECT_EQ(view.boxSize(), whole);
    }
}

TEST(TextLayerViewTest, ScalesTheTypeSizeWithTheSurfaceHeight)
{
    Layer text = Layer::text(QStringLiteral("Halle 3"));
    LayerModel model(RenderLayer{text, std::nullopt, {}}, nullptr);
    TextLayerView view;
    view.setLayer(&model);
    view.setMaxWidth(2000);
    view.setScaleFactor(2160.0 / 1080.0); // a wall two screens high
    // The factor is 2, so the type size of 72 at scale 1 becomes 144.
    EXPECT_EQ(view.pixelSize(), 144.0);
    const double tall = view.boxSize().height();
    view.setScaleFactor(1.0);
    EXPECT_EQ(view.pixelSize(), 72.0);
    // Text heights need not double exactly, hence the leeway of 4.
    EXPECT_NEAR(view.boxSize().height() * 2, tall, 4.0);
}

TEST(TextLayerViewTest, WrapsInsideItsMaximumWidth)
{
    Layer text = Layer::text(QStringLiteral("Willkommen auf unserem Stand in Halle drei"));
    // The shadow would add a margin to the implicit width, and the comparison at the end needs it
    // equal to the box.
    std::get<Layer::Text>(text.content).style.hasShadow = false;
    LayerModel model(RenderLayer{text, std::nullopt, {}}, nullptr);
    TextLayerView view;
    view.setLayer(&model);
    view.setMaxWidth(100000);
    const QSizeF oneLine = view.boxSize();
    view.setMaxWidth(400);
    EXPECT_LE(view.boxSize().width(), 400.0);
    // At least two lines high; the 1 allows for rounding.
    EXPECT_GT(view.boxSize().height(), 2 * oneLine.height() - 1);
    EXPECT_EQ(view.implicitWidth(), view.boxSize().width()); // no shadow margin
}

TEST(TextLayerViewTest, ClockDigitsTakeEqualCells)
{
    ClockStyle style;
    style.appearance.hasShadow = false;
    Layer clock = Layer::clock(style);
    LayerModel model(RenderLayer{clock, std::nullopt, {}}, nullptr);
    TextLayerView view;
    view.setLayer(&model);
    view.setMaxWidth(100000);
    view.setClockText(QStringLiteral("11:11:11"));
    // In many fonts a 1 is narrower than a 0, 4 or 8. Both times have six digits and two colons,
    // so equal widths mean that digits take cells of one size and a running clock does not jitter.
    const double ones = view.boxSize().width();
    view.setClockText(QStringLiteral("00:48:00"));
    EXPECT_EQ(view.boxSize().width(), ones);
    view.setClockText(QString());
    EXPECT_EQ(view.implicitWidth(), 0.0); // a hidden clock takes no space
}

TEST(TextLayerViewTest, ShowsProjectTextAsItIsNeverAsMarkup)
{
    // Builds a fresh model and view for each text, so one measurement cannot affect the next.
    const auto widthOf = [](const QString& shown) {
        Layer text = Layer::text(shown);
        std::get<Layer::Text>(text.content).style.hasShadow = false;
        LayerModel model(RenderLayer{text, std::nullopt, {}}, nullptr);
        TextLayerView view;
        view.setLayer(&model);
        view.setMaxWidth(100000);
        return view.boxSize().width();
    };
    // The tags are drawn as characters, not taken as formatting.
    EXPECT_GT(widthOf(QStringLiteral("<b>Hi</b>")), 2 * widthOf(QStringLiteral("Hi")));
    // Read as markup, "&amp;" would shrink to a single "&" and both widths would be the same; as
    // plain text it is five characters against one.
    EXPECT_GT(widthOf(QStringLiteral("&amp;")), 2 * widthOf(QStringLiteral("&")));
}

} // namespace
} // namespace vorlane
