/*
 * Drives an AnimationClock by hand and checks when it ticks, which time it shows and when it
 * stops. Layers are packed into a FrameContent, whose settle time and animation start are handed
 * to the clock. The tests then move the manual time forward and call advance() so that the clock
 * takes it in. NaN stands for "none" here: no start for a still frame, no settle time for an
 * endless effect.
 */
#include "Rendering/AnimationClock.h"

#include "Rendering/FrameContent.h"
#include "app/RenderTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vorlane {
namespace {

RenderLayer layer(LayerAnimation animation)
{
    Layer text = Layer::text(QStringLiteral("Willkommen"));
    text.animation = animation;
    return RenderLayer{text, std::nullopt, {}};
}

std::unique_ptr<FrameContent> frameWith(std::vector<RenderLayer> layers, Instant startedAt)
{
    CueFrame frame;
    frame.layers = std::move(layers);
    return std::make_unique<FrameContent>(frame, false, startedAt, SharedVideoKey{}, nullptr);
}

// Two clocks meet here: render.clock is the manual time source, clock is the one under test. It
// holds a pointer to render.services, so it is declared after render and destroyed before it.
class AnimationClockTest : public ::testing::Test {
protected:
    // The clock as a frame's overlay sets it up.
    void startFrame(const FrameContent& frame)
    {
        clock.setServices(&render.services);
        clock.setSettlesAfter(frame.settleTime());
        clock.setStartedAt(frame.animationStart());
    }

    test::TestRenderServices render;
    AnimationClock clock;
};

TEST_F(AnimationClockTest, StaticLayersNeverStartTheClock)
{
    const auto frame = frameWith({layer(LayerAnimation{})}, render.clock.now());
    // NaN is unequal even to itself, so it takes isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(frame->animationStart()));
    startFrame(*frame);
    EXPECT_FALSE(clock.isTicking());
    EXPECT_TRUE(std::isnan(clock.time())); // every layer at rest
    EXPECT_EQ(clock.tickCount(), 0);
}

TEST_F(AnimationClockTest, DrawsOneLastFrameAtTheSettleTimeAndThenNoMore)
{
    LayerAnimation fade;
    fade.entrance = LayerAnimation::Entrance::fade;
    fade.duration = 1.0;
    fade.visibleFor = 5.0;
    const auto frame = frameWith({layer(fade)}, render.clock.now());
    ASSERT_EQ(frame->settleTime(), 5.5); // visible 5 s, then half a second to fade out
    startFrame(*frame);
    EXPECT_TRUE(clock.isTicking());
    EXPECT_EQ(clock.time(), 0.0);

    render.clock.advance(2.0);
    clock.advance();
    EXPECT_EQ(clock.time(), 2.0);
    EXPECT_TRUE(clock.isTicking());

    // Now 2 + 4 = 6 s have passed, beyond the settle time. The clock shows 5.5 and not 6, so the
    // last picture is the settled one however late the tick comes.
    render.clock.advance(4.0);
    clock.advance();
    EXPECT_EQ(clock.time(), 5.5);
    EXPECT_FALSE(clock.isTicking());
    const int ticks = clock.tickCount();

    // Once settled, a further advance() changes neither the tick count nor the time.
    render.clock.advance(10.0);
    clock.advance();
    EXPECT_EQ(clock.tickCount(), ticks);
    EXPECT_EQ(clock.time(), 5.5);
}

TEST_F(AnimationClockTest, ABlinkingLayerNeverSettles)
{
    LayerAnimation blink;
    blink.effect = LayerAnimation::Effect::blink;
    // The still layer beside it does not give the frame a settle time: one endless layer is enough
    // to keep the clock running.
    const auto frame = frameWith({layer(LayerAnimation{}), layer(blink)}, render.clock.now());
    EXPECT_TRUE(std::isnan(frame->settleTime()));
    startFrame(*frame);
    render.clock.advance(3600.0);
    clock.advance();
    EXPECT_TRUE(clock.isTicking());
    EXPECT_EQ(clock.time(), 3600.0);
}

TEST_F(AnimationClockTest, ANewStartRestartsTheClock)
{
    LayerAnimation fade;
    fade.entrance = LayerAnimation::Entrance::fade;
    const auto frame = frameWith({layer(fade)}, render.clock.now());
    startFrame(*frame);
    // Far enough past the end of the fade that the clock has stopped, which the assertion below
    // makes sure of before the restart.
    render.clock.advance(60.0);
    clock.advance();
    ASSERT_FALSE(clock.isTicking());
    // The new start alone wakes the stopped clock; services and settle time stay as they were.
    // Time counts from the new start, so it is back at 0.
    clock.setStartedAt(render.clock.now());
    EXPECT_TRUE(clock.isTicking());
    EXPECT_EQ(clock.time(), 0.0);
}

} // namespace
} // namespace vorlane
