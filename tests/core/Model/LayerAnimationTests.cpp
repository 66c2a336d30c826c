/*
 * Specifies how a layer's animation turns a time into opacity, offset, scale and reveal, and when
 * it comes to rest. A table of moments drives one parameterized test through the phases in order:
 * hidden during the delay, entrance, continuous effect, then a fade-out once the visible time is
 * over. Frames depend only on the settings and the time passed in, so the cases can run in any
 * order. Further tests cover the resting times, the raw values and titles of the cases, and the
 * JSON form.
 */
#include "Model/LayerAnimation.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

using Entrance = LayerAnimation::Entrance;
using Effect = LayerAnimation::Effect;

// One row of the table. GoogleTest finds PrintTo through the argument type and shows the row's
// name for a failing parameter instead of its raw bytes.
struct FrameCase {
    const char* name;
    LayerAnimation animation;
    double t;
    LayerAnimation::Frame expected;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class LayerAnimationFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LayerAnimationFrameTest, GivesTheValuesOfTheMoment)
{
    const FrameCase& c = GetParam();
    const LayerAnimation::Frame frame = c.animation.frame(c.t);
    // Eased and sine-shaped values carry rounding, so the fields are compared one by one within
    // 1e-9 and a failure names the field that is off.
    EXPECT_NEAR(frame.opacity, c.expected.opacity, 1e-9);
    EXPECT_NEAR(frame.offsetX, c.expected.offsetX, 1e-9);
    EXPECT_NEAR(frame.offsetY, c.expected.offsetY, 1e-9);
    EXPECT_NEAR(frame.scale, c.expected.scale, 1e-9);
    EXPECT_NEAR(frame.reveal, c.expected.reveal, 1e-9);
}

// The defaults describe an animation with no effect and no end, so a case names just the settings
// it depends on.
LayerAnimation make(Entrance entrance, double delay, double duration, Effect effect = Effect::none, double period = 1.0,
    std::optional<double> visibleFor = std::nullopt)
{
    return LayerAnimation{entrance, delay, duration, effect, period, visibleFor};
}

// Entrances ease out as 1 − (1 − p)³: halfway gives 1 − 0.125 = 0.875, and a slide keeps 0.1 ·
// 0.125 = 0.0125 of its offset. The typewriter stays linear. Leaving takes half a second from
// delay plus visible time: 2 + 5 + 0.25 = 7.25 is its middle. A duration or period of 0 counts as
// 0.01, so at 0.0025 the fade has p = 0.25 and the pulse stands at its quarter-period peak of
// 1.06. The effect's clock starts after the set duration, here 0, not after that minimum.
INSTANTIATE_TEST_SUITE_P(Table, LayerAnimationFrameTest,
    ::testing::Values(FrameCase{"default at 0", LayerAnimation{}, 0.0, {1, 0, 0, 1, 1}},
        FrameCase{"default before 0", LayerAnimation{}, -0.1, {0, 0, 0, 1, 0}},
        FrameCase{"not a number hides", LayerAnimation{}, std::nan(""), {0, 0, 0, 1, 0}},
        FrameCase{"fade during delay", make(Entrance::fade, 1, 1), 0.5, {0, 0, 0, 1, 0}},
        FrameCase{"fade halfway", make(Entrance::fade, 1, 1), 1.5, {0.875, 0, 0, 1, 1}},
        FrameCase{"fade done", make(Entrance::fade, 1, 1), 2.0, {1, 0, 0, 1, 1}},
        FrameCase{"slide up at start", make(Entrance::slideUp, 0, 0.8), 0.0, {0, 0, 0.1, 1, 1}},
        FrameCase{"slide up halfway", make(Entrance::slideUp, 0, 0.8), 0.4, {0.875, 0, 0.0125, 1, 1}},
        FrameCase{"slide down halfway", make(Entrance::slideDown, 0, 0.8), 0.4, {0.875, 0, -0.0125, 1, 1}},
        FrameCase{"slide left halfway", make(Entrance::slideLeft, 0, 0.8), 0.4, {0.875, 0.0125, 0, 1, 1}},
        FrameCase{"slide right halfway", make(Entrance::slideRight, 0, 0.8), 0.4, {0.875, -0.0125, 0, 1, 1}},
        FrameCase{"zoom at start", make(Entrance::zoom, 0, 0.8), 0.0, {0, 0, 0, 0.6, 1}},
        FrameCase{"typewriter is linear", make(Entrance::typewriter, 0, 2), 1.0, {1, 0, 0, 1, 0.5}},
        FrameCase{"blink half period", make(Entrance::none, 0, 0.8, Effect::blink, 1), 0.5, {0.15, 0, 0, 1, 1}},
        FrameCase{"blink full period", make(Entrance::none, 0, 0.8, Effect::blink, 1), 1.0, {1, 0, 0, 1, 1}},
        FrameCase{"pulse quarter", make(Entrance::none, 0, 0.8, Effect::pulse, 2), 0.5, {1, 0, 0, 1.06, 1}},
        FrameCase{"pulse three quarters", make(Entrance::none, 0, 0.8, Effect::pulse, 2), 1.5, {1, 0, 0, 0.94, 1}},
        FrameCase{"no blink during entrance", make(Entrance::fade, 0, 1, Effect::blink, 1), 0.99,
            {1 - std::pow(0.01, 3), 0, 0, 1, 1}},
        FrameCase{"blink starts full after entrance", make(Entrance::fade, 0, 1, Effect::blink, 1), 1.0, {1, 0, 0, 1, 1}},
        FrameCase{"blink after entrance", make(Entrance::fade, 0, 1, Effect::blink, 1), 1.5, {0.15, 0, 0, 1, 1}},
        FrameCase{"leaving halfway", make(Entrance::none, 0, 0.8, Effect::none, 1, 5.0), 5.25, {0.5, 0, 0, 1, 1}},
        FrameCase{"left", make(Entrance::none, 0, 0.8, Effect::none, 1, 5.0), 5.5, {0, 0, 0, 1, 1}},
        FrameCase{"leaving counts from the delay", make(Entrance::none, 2, 0.8, Effect::none, 1, 5.0), 7.25,
            {0.5, 0, 0, 1, 1}},
        FrameCase{"zero duration completes after a hundredth", make(Entrance::fade, 0, 0), 0.01, {1, 0, 0, 1, 1}},
        FrameCase{"zero duration starts the effect at once", make(Entrance::fade, 0, 0, Effect::pulse, 0), 0.0025,
            {1 - std::pow(0.75, 3), 0, 0, 1.06, 1}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and requires them
        // to be unique, so two rows must not differ in punctuation alone. "fade halfway" becomes
        // "fade_halfway".
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(LayerAnimationTest, TypewriterShowsWholeCharacters)
{
    const LayerAnimation animation = make(Entrance::typewriter, 0, 2);
    // Half of 11 characters is 5.5; rounding down keeps a half-revealed character hidden.
    EXPECT_EQ(static_cast<int>(std::floor(11 * animation.frame(1.0).reveal)), 5);
}

TEST(LayerAnimationTest, StaticOnlyWithNothingThatMoves)
{
    // Each later line switches on a single moving part, so a delay or a limited visible time is
    // enough on its own to make a layer non-static.
    EXPECT_TRUE(LayerAnimation{}.isStatic());
    EXPECT_FALSE(make(Entrance::fade, 0, 1).isStatic());
    EXPECT_FALSE(make(Entrance::none, 0.5, 1).isStatic());
    EXPECT_FALSE(make(Entrance::none, 0, 1, Effect::blink).isStatic());
    EXPECT_FALSE(make(Entrance::none, 0, 1, Effect::none, 1, 10.0).isStatic());
}

TEST(LayerAnimationTest, SettleTimes)
{
    EXPECT_EQ(LayerAnimation{}.settlesAfter(), 0.0);
    EXPECT_EQ(make(Entrance::fade, 1, 1).settlesAfter(), 2.0);
    // The end of the fade-out decides here: 1 + 5 + 0.5 = 6.5, well after the entrance ends at
    // 1.8.
    EXPECT_EQ(make(Entrance::fade, 1, 0.8, Effect::none, 1, 5.0).settlesAfter(), 6.5);
    // A running effect without a visible time never comes to rest, which an empty result
    // expresses.
    EXPECT_EQ(make(Entrance::none, 0, 1, Effect::blink).settlesAfter(), std::nullopt);
    EXPECT_EQ(LayerAnimation::settlesAfter({}), 0.0);
    // The latest layer decides: 1.8 against 3.0. Without an entrance the duration of 0.8 does not
    // count, or the answer would be 3.8.
    EXPECT_EQ(LayerAnimation::settlesAfter({make(Entrance::fade, 1, 0.8), make(Entrance::none, 3, 0.8)}), 3.0);
    // One layer that never settles keeps the whole list from settling.
    EXPECT_EQ(LayerAnimation::settlesAfter({make(Entrance::fade, 1, 0.8), make(Entrance::none, 0, 1, Effect::pulse)}),
        std::nullopt);
}

TEST(LayerAnimationTest, CasesInPickerOrderWithRawValuesAndTitles)
{
    // The raw values are what the file format stores, so changing one would break reading existing
    // projects. The slide names give the direction of travel while the titles give the side it
    // starts from, hence slideLeft with "Von rechts".
    struct Case {
        Entrance entrance;
        const char* raw;
        const char16_t* title;
    };
    const Case cases[] = {
        {Entrance::none, "none", u"Sofort"},
        {Entrance::fade, "fade", u"Einblenden"},
        {Entrance::slideUp, "slideUp", u"Von unten"},
        {Entrance::slideDown, "slideDown", u"Von oben"},
        {Entrance::slideLeft, "slideLeft", u"Von rechts"},
        {Entrance::slideRight, "slideRight", u"Von links"},
        {Entrance::zoom, "zoom", u"Zoom"},
        {Entrance::typewriter, "typewriter", u"Schreibmaschine"},
    };
    std::vector<Entrance> order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        order.push_back(c.entrance);
        EXPECT_EQ(toRaw(c.entrance), QString::fromLatin1(c.raw));
        EXPECT_EQ(title(c.entrance), QString::fromUtf16(c.title));
    }
    // The table's own order is the expectation, so inserting or moving a row also changes what is
    // demanded of allCases.
    EXPECT_EQ(allCases<Entrance>(), order);
    EXPECT_EQ(allCases<Effect>(), (std::vector{Effect::none, Effect::blink, Effect::pulse}));
}

TEST(LayerAnimationTest, JsonWritesFiveKeysAndRequiresThem)
{
    // An unset visible time is left out rather than written as null, which is why the count is
    // five.
    const QJsonObject written = test::written(LayerAnimation{}).toObject();
    EXPECT_EQ(written.size(), 5);
    EXPECT_FALSE(written.contains(QStringLiteral("visibleFor")));
    const LayerAnimation full = make(Entrance::zoom, 1.5, 2, Effect::pulse, 0.7, 12.0);
    EXPECT_EQ(decodeLayerAnimation(JsonReader(test::written(full))), full);
    // The object holds four of the five required keys, so a missing one must fail instead of
    // taking a default.
    EXPECT_EQ(test::decodingFailure(
                  test::json(R"({"entrance": "fade", "delay": 0, "duration": 1, "effect": "none"})"), decodeLayerAnimation),
        DecodingError::Kind::keyNotFound);
}

} // namespace
} // namespace vorlane
