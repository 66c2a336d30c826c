/*
 * Checks the black button on two levels: the static look() is compared value by value, then a real
 * BlackAllButton is rendered into an image and its pixels are read. The widget is bound to a
 * CueEngine on a manual scheduler, and the engine holds the black state. The test switches that
 * state from the engine's side and from the button's side, and expects both to agree after each
 * step.
 */
#include "Features/Control/BlackButton.h"

#include "Playback/CueEngine.h"
#include "UI/Theme.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(BlackButtonTest, DrawsFilledWhileActiveOutlinedWhileNotAndFadedWhilePressed)
{
    const BlackButton::Look active = BlackButton::look(true, false, false);
    EXPECT_TRUE(active.isFilled);
    EXPECT_EQ(active.label, Theme::textOnDark());
    EXPECT_EQ(active.symbol, QStringLiteral("rectangle.fill"));
    EXPECT_EQ(active.strokeWidth, 2.0);
    EXPECT_EQ(active.opacity, 1.0);
    EXPECT_EQ(active.horizontalPadding, 12);
    EXPECT_EQ(active.verticalPadding, 0);

    const BlackButton::Look inactive = BlackButton::look(false, true, false);
    EXPECT_FALSE(inactive.isFilled);
    EXPECT_EQ(inactive.label, Theme::critical());
    EXPECT_EQ(inactive.symbol, QStringLiteral("rectangle"));
    EXPECT_EQ(inactive.strokeWidth, 1.0);
    EXPECT_EQ(inactive.horizontalPadding, 8);
    EXPECT_EQ(inactive.verticalPadding, 4);

    // Compared with the first call above, only the last argument differs, and the opacity drops
    // from 1.0 to 0.8.
    EXPECT_EQ(BlackButton::look(true, false, true).opacity, 0.8);
    EXPECT_EQ(BlackButton::look(false, true, true).opacity, 0.8);
}

// The colour drawn near the button's left edge, inside the outline.
QColor blackButtonFill(BlackButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the image, so
    // a spot the button does not paint stays fully transparent.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(5, button.height() / 2);
}

TEST(BlackAllButtonTest, FollowsTheEnginesBlackAndPaintsEachLook)
{
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, scheduler, audio, {});
    BlackAllButton button(engine);
    button.resize(button.sizeHint());
    EXPECT_GE(button.width(), 88);
    EXPECT_GE(button.height(), 28);
    EXPECT_EQ(button.text(), QStringLiteral("Black alle"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Alle Ausgänge sofort schwarz schalten (Taste B)"));

    EXPECT_FALSE(button.isActive());
    // Alpha 0 means the outlined look leaves its inside unpainted.
    EXPECT_EQ(blackButtonFill(button).alpha(), 0);

    // Black switched elsewhere (key, menu, remote) shows at once.
    engine.toggleBlack();
    EXPECT_TRUE(button.isActive());
    EXPECT_EQ(blackButtonFill(button), Theme::critical());

    // setDown() shows the pressed look without a click, so the engine stays black meanwhile.
    button.setDown(true);
    const QColor pressed = blackButtonFill(button);
    // The fill is opaque before, so its alpha equals the opacity of the look; the tolerance covers
    // rounding to whole colour steps.
    EXPECT_NEAR(pressed.alphaF(), 0.8, 0.01);
    button.setDown(false);

    button.click();
    EXPECT_FALSE(engine.isBlack());
    EXPECT_FALSE(button.isActive());
}

} // namespace
} // namespace vorlane
