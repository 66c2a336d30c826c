/*
 * Checks the cue as a value: its defaults, the fields that hold themselves to a range, equality
 * and the JSON form. Assigning to a ranged field clamps, whereas decodeCue() stores what it reads,
 * so values out of range can exist in a cue and are held back where they are used. Writing leaves
 * out optional fields that are not set, which is why several tests count keys. The last test
 * covers the trim and audio values derived from a cue.
 */
#include "Model/Cue.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

// Three different ids, so that mixing up the cue, its medium and its output would show in a
// comparison.
const QUuid kCue = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kCueMedium = QUuid::fromString(QStringLiteral("22222222-2222-3333-4444-555555555555"));
const QUuid kCueOutput = QUuid::fromString(QStringLiteral("33333333-2222-3333-4444-555555555555"));

// A cue with neither medium nor output. It equals what the reader makes of a JSON object with just
// this id and number.
Cue bare()
{
    return Cue(kCue, QStringLiteral("1"), std::nullopt, std::nullopt);
}

TEST(CueTest, RangedFieldsClampOnAssignmentAndInPlace)
{
    struct Case {
        const char* name;
        // Each case carries its own edit and its own getter, so one loop can cover fields of
        // different types. The getter returns a plain double, or the value inside the optional for
        // the out point.
        std::function<void(Cue&)> change;
        std::function<double(const Cue&)> field;
        double stored;
    };
    // In-place operators clamp their result as well: 0.9 + 0.3 = 1.2 is stored as 1.0, and 6 * 2 =
    // 12 as 10. The lower limit of the still duration is 0.1, not 0, so a still cannot end up
    // without any length.
    const Case cases[] = {
        {"still duration 0", [](Cue& c) { c.stillDuration = 0.0; }, [](const Cue& c) { return c.stillDuration; }, 0.1},
        {"still duration 7200", [](Cue& c) { c.stillDuration = 7200.0; }, [](const Cue& c) { return c.stillDuration; },
            3600.0},
        {"volume -0.5", [](Cue& c) { c.volume = -0.5; }, [](const Cue& c) { return c.volume; }, 0.0},
        {"volume 1.5", [](Cue& c) { c.volume = 1.5; }, [](const Cue& c) { return c.volume; }, 1.0},
        {"volume 0.9 + 0.3", [](Cue& c) { c.volume = 0.9; c.volume += 0.3; }, [](const Cue& c) { return c.volume; },
            1.0},
        {"fade-in 90", [](Cue& c) { c.fadeIn = 90.0; }, [](const Cue& c) { return c.fadeIn; }, 60.0},
        {"fade-out 90", [](Cue& c) { c.fadeOut = 90.0; }, [](const Cue& c) { return c.fadeOut; }, 60.0},
        {"fade-out -2 in place", [](Cue& c) { c.fadeOut -= 2.0; }, [](const Cue& c) { return c.fadeOut; }, 0.0},
        {"blend-in 12", [](Cue& c) { c.blendIn = 12.0; }, [](const Cue& c) { return c.blendIn; }, 10.0},
        {"blend-out 12", [](Cue& c) { c.blendOut = 12.0; }, [](const Cue& c) { return c.blendOut; }, 10.0},
        {"blend-out doubled", [](Cue& c) { c.blendOut = 6.0; c.blendOut *= 2.0; }, [](const Cue& c) { return c.blendOut; },
            10.0},
        // These four are the edit operations' business, never the cue's.
        {"wait -3", [](Cue& c) { c.wait = -3.0; }, [](const Cue& c) { return c.wait; }, -3.0},
        {"post-wait -3", [](Cue& c) { c.postWait = -3.0; }, [](const Cue& c) { return c.postWait; }, -3.0},
        {"in point -1", [](Cue& c) { c.inPoint = -1.0; }, [](const Cue& c) { return c.inPoint; }, -1.0},
        {"out point 99999", [](Cue& c) { c.outPoint = 99999.0; }, [](const Cue& c) { return *c.outPoint; }, 99999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cue for each case, so that no edit carries over into the next one.
        Cue cue = bare();
        c.change(cue);
        // Exact comparison works here because a clamped value is the limit itself, not the result
        // of a calculation.
        EXPECT_EQ(c.field(cue), c.stored);
    }
}

TEST(CueTest, ConstructorGivesTheDefaults)
{
    const Cue cue(kCue, QStringLiteral("3.5"), kCueMedium, kCueOutput);
    EXPECT_EQ(cue.id, kCue);
    EXPECT_EQ(cue.number, QStringLiteral("3.5"));
    EXPECT_EQ(cue.mediumID, kCueMedium);
    EXPECT_EQ(cue.outputID, kCueOutput);
    EXPECT_TRUE(cue.name.isEmpty());
    // value() gives the plain number inside a ranged field.
    EXPECT_EQ(cue.stillDuration.value(), 5.0);
    EXPECT_EQ(cue.volume.value(), 1.0);
    EXPECT_EQ(cue.followAction, FollowAction::hold);
    EXPECT_EQ(cue.scaling, ContentScaling::fit);
    EXPECT_EQ(cue.outPoint, std::nullopt);
    EXPECT_TRUE(cue.layers.empty());
    EXPECT_EQ(cue.action, std::nullopt);
    EXPECT_EQ(cue.schedule, std::nullopt);
}

TEST(CueTest, MinimalObjectReadsAsTheConstructedCueAndWritesSeventeenKeys)
{
    // Only the id and the number are required; the other fields take the constructor's defaults
    // when their keys are missing.
    const Cue read = decodeCue(JsonReader(json(R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1"})")));
    EXPECT_EQ(read, bare());

    const QJsonObject written = test::written(bare()).toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the order of writing. The medium, output, out point, color, action and schedule are
    // missing because they are not set here.
    EXPECT_EQ(written.keys(),
        (QStringList{QStringLiteral("blendIn"), QStringLiteral("blendOut"), QStringLiteral("fadeIn"),
            QStringLiteral("fadeOut"), QStringLiteral("followAction"), QStringLiteral("id"), QStringLiteral("inPoint"),
            QStringLiteral("isMuted"), QStringLiteral("layers"), QStringLiteral("name"), QStringLiteral("notes"),
            QStringLiteral("number"), QStringLiteral("postWait"), QStringLiteral("scaling"),
            QStringLiteral("stillDuration"), QStringLiteral("volume"), QStringLiteral("wait")}));
    EXPECT_EQ(decodeCue(JsonReader(written)), bare());

    // The medium and the output add two keys to the seventeen. The out point is still unset and is
    // left out, not written as null.
    const QJsonObject placed = test::written(Cue(kCue, QStringLiteral("1"), kCueMedium, kCueOutput)).toObject();
    EXPECT_EQ(placed.size(), 19);
    EXPECT_FALSE(placed.contains(QStringLiteral("outPoint")));
}

TEST(CueTest, ReaderStoresValuesUnclamped)
{
    // A null name reads as an empty one. The volume stays 5 in the cue, and only the audio level
    // made from it has the target 1.0, so code that takes the field directly must limit it itself.
    const Cue cue = decodeCue(JsonReader(json(R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1",
        "volume": 5, "stillDuration": 0, "fadeIn": 90, "blendOut": -1, "wait": -2, "name": null})")));
    EXPECT_EQ(cue.volume.value(), 5.0);
    EXPECT_EQ(cue.stillDuration.value(), 0.0);
    EXPECT_EQ(cue.fadeIn.value(), 90.0);
    EXPECT_EQ(cue.blendOut.value(), -1.0);
    EXPECT_EQ(cue.wait, -2.0);
    EXPECT_TRUE(cue.name.isEmpty());
    // Consumers clamp for themselves.
    EXPECT_EQ(cue.audioLevel().target(), 1.0);
}

TEST(CueTest, EveryFieldSurvivesARoundTrip)
{
    // Fields whose defaults the constructor test pins get other values here, so one lost in
    // writing or reading would come back as its default and break the comparison.
    Cue cue(kCue, QStringLiteral("12"), kCueMedium, kCueOutput);
    cue.name = QStringLiteral("Intro");
    cue.wait = 1.5;
    cue.inPoint = 2.0;
    cue.outPoint = 9.5;
    cue.stillDuration = 8.0;
    cue.followAction = FollowAction::continueWithNext;
    cue.postWait = 0.25;
    cue.volume = 0.7;
    cue.fadeIn = 1.0;
    cue.fadeOut = 2.0;
    cue.isMuted = true;
    cue.blendIn = 0.5;
    cue.blendOut = 1.5;
    cue.scaling = ContentScaling::fill;
    cue.layers = {Layer::text(QStringLiteral("Willkommen")), Layer::logo()};
    cue.notes = QStringLiteral("Licht runter");
    cue.color = RGBAColor{1, 0.5, 0, 1};
    // The target is a variant: StopAction::Output says that the id names an output and not a cue,
    // and the form written must keep that difference. 2.0 is the action's second value.
    cue.action = CueAction{StopAction{StopAction::Output{kCueOutput}, 2.0}};
    // Minute 570 of the day, within the limits, on Monday and Wednesday.
    cue.schedule = CueSchedule(9 * 60 + 30, {2, 4});
    EXPECT_EQ(decodeCue(JsonReader(test::written(cue))), cue);
    // The seventeen keys of a bare cue and the six optional ones: medium, output, out point,
    // color, action and schedule.
    EXPECT_EQ(test::written(cue).toObject().size(), 23);
}

TEST(CueTest, EnumerationsAreReadCaseSensitively)
{
    // Pins the order of the values as well as the set, since vectors compare element by element.
    EXPECT_EQ(allCases<FollowAction>(),
        (std::vector{FollowAction::hold, FollowAction::followOnEnd, FollowAction::continueWithNext}));
    EXPECT_EQ(allCases<ContentScaling>(), (std::vector{ContentScaling::fit, ContentScaling::fill}));
    struct Case {
        const char* json;
        // Empty when the text is expected to read without an error.
        std::optional<DecodingError::Kind> failure;
    };
    // An unknown word for an enumeration is corrupted data, and so is a known one in the wrong
    // case. A JSON value of the wrong type, such as the number 1 for the cue number, is a type
    // mismatch. An error inside a nested layer reaches the caller of decodeCue() and fails the
    // whole cue.
    const Case cases[] = {
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1", "followAction": "later"})",
            DecodingError::Kind::dataCorrupted},
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1", "followAction": "FollowOnEnd"})",
            DecodingError::Kind::dataCorrupted},
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1", "scaling": "Fill"})",
            DecodingError::Kind::dataCorrupted},
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1", "followAction": "followOnEnd", "scaling": "fill"})",
            std::nullopt},
        {R"({"id": "11111111-2222-3333-4444-555555555555"})", DecodingError::Kind::keyNotFound},
        {R"({"number": "1"})", DecodingError::Kind::keyNotFound},
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": 1})", DecodingError::Kind::typeMismatch},
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1", "volume": "laut"})",
            DecodingError::Kind::typeMismatch},
        {R"({"id": "11111111-2222-3333-4444-555555555555", "number": "1", "layers": [{}]})",
            DecodingError::Kind::keyNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodingFailure(json(c.json), decodeCue), c.failure);
    }
}

TEST(CueTest, EqualityComparesEveryField)
{
    Cue other = bare();
    EXPECT_EQ(other, bare());
    other.notes = QStringLiteral("x");
    EXPECT_NE(other, bare());
    // Back to the bare cue, so that the id is the only difference in the next check.
    other = bare();
    other.id = kCueMedium;
    EXPECT_NE(other, bare());
}

TEST(CueTest, TrimAndAudioLevel)
{
    Cue cue = bare();
    cue.inPoint = 2.0;
    cue.outPoint = 8.0;
    // The length of the medium is passed in, as the cue's in and out points do not tell it.
    EXPECT_EQ(cue.trim(30.0), (CueTrim{2.0, 8.0, 30.0}));
    // Takes both points as they are: -1 is not raised to 0, and the missing out point clears the
    // 8.0 set before. Limits are kept by the setters of CueTrim, not here.
    cue.applyTrim(CueTrim{-1.0, std::nullopt, 30.0});
    EXPECT_EQ(cue.inPoint, -1.0);
    EXPECT_EQ(cue.outPoint, std::nullopt);

    cue.volume = 0.4;
    cue.fadeIn = 1.0;
    cue.fadeOut = 2.0;
    cue.isMuted = true;
    // Muting is carried beside the volume and does not replace it, so 0.4 is still there once the
    // cue is unmuted.
    EXPECT_EQ(cue.audioLevel(), (AudioLevel{0.4, 1.0, 2.0, true}));
}

} // namespace
} // namespace vorlane
