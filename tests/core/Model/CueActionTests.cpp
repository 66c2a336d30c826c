/*
 * Checks the values of fade and stop actions and their JSON form. Ranges are enforced by
 * assignment, whereas construction and reading keep a number as given, so a file outside the
 * ranges is not altered by loading it. An action is written as an object whose one key names the
 * case and whose payload sits under "_0", and reading reports each kind of damage with its own
 * error kind.
 */
#include "Model/CueAction.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::json;

// A fixed id lets the expected JSON be written out as text.
const QUuid kActionCue = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

TEST(CueActionTest, DefaultFade)
{
    const FadeAction fade;
    EXPECT_EQ(fade.volume.value(), 0.3);
    EXPECT_FALSE(fade.opacity.has_value());
    EXPECT_EQ(fade.duration.value(), 3.0);
    EXPECT_FALSE(fade.stopsTarget);
    EXPECT_EQ(CueAction{fade}.duration(), 3.0);
}

TEST(CueActionTest, AssignmentClampsConstructionDoesNot)
{
    // The initial values are kept raw, so they still lie outside their ranges here. Assigning the
    // same numbers then clamps them: volume 1.4 to 1.0, opacity -0.5 to 0.0 and duration 75 to 60.
    FadeAction fade{kActionCue, 1.4, -0.5, 75.0, true};
    EXPECT_EQ(fade.volume.value(), 1.4);
    EXPECT_EQ(fade.opacity.value(), -0.5);
    EXPECT_EQ(fade.duration.value(), 75.0);
    fade.volume = 1.4;
    fade.opacity = -0.5;
    fade.duration = 75.0;
    EXPECT_EQ(fade.volume.value(), 1.0);
    EXPECT_EQ(fade.opacity.value(), 0.0);
    EXPECT_EQ(fade.duration.value(), 60.0);
    // Assigning no value clears the volume instead of falling back to a number.
    fade.volume = std::nullopt;
    EXPECT_FALSE(fade.volume.has_value());

    StopAction stop{std::nullopt, -2.0};
    EXPECT_EQ(stop.fadeOut.value(), -2.0);
    stop.fadeOut = -2.0;
    EXPECT_EQ(stop.fadeOut.value(), 0.0);
    // Compound assignment clamps its result as well: 0 + 100 is held at 60.
    stop.fadeOut += 100.0;
    EXPECT_EQ(stop.fadeOut.value(), 60.0);
}

TEST(CueActionTest, ReadingClampsNothingAndAbsentVolumeIsNone)
{
    // The volume is absent here and must read as none, not as the 0.3 of a new fade, because none
    // means that the fade leaves the volume out.
    const FadeAction fade = decodeFadeAction(JsonReader(json(R"({"duration": 90, "stopsTarget": false, "opacity": 2})")));
    EXPECT_FALSE(fade.volume.has_value());
    EXPECT_EQ(fade.opacity.value(), 2.0);
    EXPECT_EQ(fade.duration.value(), 90.0);
    // The duration has no fallback when reading, although a new fade starts with 3 seconds.
    EXPECT_EQ(test::decodingFailure(json(R"({"stopsTarget": false})"), decodeFadeAction), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(test::decodingFailure(json(R"({"fadeOut": null})"), decodeStopAction), DecodingError::Kind::valueNotFound);
}

TEST(CueActionTest, TargetCueId)
{
    // The same id is used for an output and for a cue, so the result depends on the kind of target
    // and not on the id.
    EXPECT_EQ((CueAction{StopAction{StopAction::Output{kActionCue}, 1.0}}.targetCueID()), std::nullopt);
    EXPECT_EQ((CueAction{StopAction{StopAction::Cue{kActionCue}, 1.0}}.targetCueID()), kActionCue);
    EXPECT_EQ((CueAction{StopAction{}}.targetCueID()), std::nullopt);
    EXPECT_EQ((CueAction{FadeAction{kActionCue}}.targetCueID()), kActionCue);
    // A stop lasts as long as its fade-out.
    EXPECT_EQ((CueAction{StopAction{std::nullopt, 4.5}}.duration()), 4.5);
}

TEST(CueActionTest, JsonFormOfCasesWithPayloads)
{
    const CueAction stop{StopAction{StopAction::Cue{kActionCue}, 2.0}};
    // The target is a case with a payload too, so "_0" appears on both levels. The comparison is
    // by bytes and therefore also fixes the key order and the whole number 2 without a decimal
    // point.
    EXPECT_EQ(jsonBytesCompact(test::written(stop)),
        QByteArray(R"({"stop":{"_0":{"fadeOut":2,"target":{"cue":{"_0":"11111111-2222-3333-4444-555555555555"}}}}})"));
    EXPECT_EQ(decodeCueAction(JsonReader(test::written(stop))), stop);

    // The missing volume must survive the round trip without turning into the default.
    const CueAction fade{FadeAction{kActionCue, std::nullopt, 0.25, 10.0, true}};
    EXPECT_EQ(decodeCueAction(JsonReader(test::written(fade))), fade);
    EXPECT_EQ(decodeCueAction(JsonReader(test::written(CueAction{StopAction{StopAction::Output{kActionCue}, 0}}))),
        (CueAction{StopAction{StopAction::Output{kActionCue}, 0}}));
}

TEST(CueActionTest, BothCasesAtOnceFail)
{
    // Caught by hand because the description is checked as well as the kind. If nothing is thrown,
    // the failure below reports it.
    try {
        decodeCueAction(JsonReader(json(R"({"fade": {"_0": {"duration": 1, "stopsTarget": false}},
                                             "stop": {"_0": {"fadeOut": 1}}})")));
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(error.debugDescription(), QStringLiteral("Invalid number of keys found, expected one."));
    }
    // Keys that name no case are not counted.
    EXPECT_NO_THROW(decodeCueAction(JsonReader(json(R"({"stop": {"_0": {"fadeOut": 1}}, "other": 1})"))));
}

// The payload of a case sits under "_0"; a case object without it, or with
// something else there, fails instead of reading defaults.
TEST(CueActionTest, PayloadMustSitUnderUnderscoreZero)
{
    struct Case {
        const char* text;
        DecodingError::Kind kind;
    };
    // An absent key, a null and a value of the wrong type give three different kinds. Text that is
    // no UUID has the right type but cannot be converted, so it counts as corrupted data.
    const Case cases[] = {
        {R"({"stop": {}})", DecodingError::Kind::keyNotFound},
        {R"({"stop": {"fadeOut": 1}})", DecodingError::Kind::keyNotFound},
        {R"({"stop": {"_0": null}})", DecodingError::Kind::valueNotFound},
        {R"({"stop": {"_0": 1}})", DecodingError::Kind::typeMismatch},
        {R"({"stop": null})", DecodingError::Kind::valueNotFound},
        {R"({"fade": []})", DecodingError::Kind::typeMismatch},
        {R"({"stop": {"_0": {"fadeOut": 1, "target": {"cue": {}}}}})", DecodingError::Kind::keyNotFound},
        {R"({"stop": {"_0": {"fadeOut": 1, "target": {"output": {"_0": "Ausgang 1"}}}}})",
            DecodingError::Kind::dataCorrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(test::decodingFailure(json(c.text), decodeCueAction), c.kind);
    }
}

} // namespace
} // namespace vorlane
