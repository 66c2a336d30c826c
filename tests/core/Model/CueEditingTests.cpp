/*
 * Applies single edits to sets of cues in a project and checks what each cue makes of them. An
 * edit reaches the cues named by id, is skipped by those whose kind it does not fit, and has its
 * number clamped before it is stored. Duration and trim edits also ask a lookup for the length of
 * the medium. The fixture project holds one cue of each kind, and several tests edit a copy so
 * that the untouched project serves as the comparison.
 */
#include "Model/Project.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace vorlane {
namespace {

using test::uuid;

// These numbers become ids through uuid(). They stay apart from the outputs 1 and 2 and the media
// 10 to 13, so an id names one thing only.
constexpr int imageCue = 20;
constexpr int webCue = 21;
constexpr int videoCue = 22;
constexpr int audioCue = 23;
constexpr int controlCue = 24;
constexpr int missingCue = 25; // its medium was deleted
constexpr int firstOutput = 1;
constexpr int secondOutput = 2;

// One cue of every kind, all on output 1 (the sound cue on none) and all
// trimmed to 1…8 s, so that every edit visibly changes a cue it fits.
class CueEditingTest : public ::testing::Test {
protected:
    // The order of the cues matters, because tests reach them by position too: index 2 is the
    // video cue, 3 the sound cue and 4 the control cue.
    CueEditingTest()
    {
        project.outputs = {OutputDefinition(uuid(firstOutput), QStringLiteral("Ausgang 1")),
            OutputDefinition(uuid(secondOutput), QStringLiteral("Ausgang 2"))};
        project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::web),
            test::medium(12, Medium::Kind::video), test::medium(13, Medium::Kind::audio)};
        project.cues = {test::cue(imageCue, 10), test::cue(webCue, 11), test::cue(videoCue, 12),
            test::cue(audioCue, 13), test::cue(controlCue), test::cue(missingCue, 99)};
        StopAction stop;
        stop.target = StopAction::Output{uuid(firstOutput)};
        // The action is what makes this a control cue, as it has no medium.
        project.cues[4].action = CueAction{stop};
        for (Cue& cue : project.cues) {
            cue.outputID = cue.id == uuid(audioCue) ? std::nullopt : std::optional(uuid(firstOutput));
            cue.inPoint = 1.0;
            cue.outPoint = 8.0;
        }
    }

    // Dereferences the result of the lookup, so n must name a cue that exists. The reference shows
    // the current state of the project, including edits applied after it was taken.
    const Cue& at(int n) const { return *project.cue(uuid(n)); }

    QSet<QUuid> allCues() const
    {
        QSet<QUuid> ids;
        for (const Cue& cue : project.cues) {
            ids.insert(cue.id);
        }
        return ids;
    }

    Project project;
};

TEST_F(CueEditingTest, EachEditTakesEffectOnlyOnTheKindsOfCueItFits)
{
    const std::set<int> every{imageCue, webCue, videoCue, audioCue, controlCue, missingCue};
    // A cue whose medium is gone is not taken for a sound cue, so it still accepts the edits for
    // pictures.
    const std::set<int> allButAudio{imageCue, webCue, videoCue, controlCue, missingCue};
    // A duration needs a known medium: image and web cues store it as their still duration, while
    // video and sound cues move the out point. With an in point of 1 and a duration of 3 the
    // latter end at 4 instead of 8.
    const std::set<int> withMedium{imageCue, webCue, videoCue, audioCue};
    const std::set<int> sound{videoCue, audioCue};
    FadeAction fade;
    fade.targetCueID = uuid(videoCue);
    struct Case {
        const char* name;
        CueEdit edit;
        std::set<int> changed;
    };
    // The values differ from those of the fixture, so a cue that takes the edit cannot stay equal.
    // The medium edit gives the video cue the medium 12 it already has, and it still changes
    // because its trim is reset from 1…8 to the full length.
    const Case cases[] = {
        {"number", {CueEdit::Number{QStringLiteral("7")}}, every},
        {"name", {CueEdit::Name{QStringLiteral("Intro")}}, every},
        {"output", {CueEdit::Output{uuid(secondOutput)}}, allButAudio},
        {"no output", {CueEdit::Output{std::nullopt}}, allButAudio},
        {"wait", {CueEdit::Wait{2.0}}, every},
        {"duration", {CueEdit::Duration{3.0}}, withMedium},
        {"follow action", {CueEdit::FollowAction{FollowAction::continueWithNext}}, every},
        {"post-wait", {CueEdit::PostWait{1.0}}, every},
        {"action", {CueEdit::Action{CueAction{fade}}}, every},
        {"schedule", {CueEdit::Schedule{CueSchedule(8 * 60)}}, every},
        {"notes", {CueEdit::Notes{QStringLiteral("Licht!")}}, every},
        {"colour", {CueEdit::Color{RGBAColor{1.0, 0.0, 0.0, 1.0}}}, every},
        {"medium", {CueEdit::Medium{uuid(12)}}, every},
        {"scaling", {CueEdit::Scaling{ContentScaling::fill}}, allButAudio},
        {"blend in", {CueEdit::BlendIn{2.0}}, allButAudio},
        {"blend out", {CueEdit::BlendOut{2.0}}, allButAudio},
        {"volume", {CueEdit::Volume{0.5}}, sound},
        {"fade in", {CueEdit::FadeIn{2.0}}, sound},
        {"fade out", {CueEdit::FadeOut{2.0}}, sound},
        {"muted", {CueEdit::Muted{true}}, sound},
        {"in point", {CueEdit::InPoint{2.0}}, sound},
        {"out point", {CueEdit::OutPoint{6.0}}, sound},
        {"reset trim", {CueEdit::ResetTrim{}}, sound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps earlier edits from hiding or causing a difference.
        Project edited = project;
        edited.apply(c.edit, allCues());
        for (std::size_t i = 0; i < project.cues.size(); ++i) {
            const int n = test::number(project.cues[i].id);
            SCOPED_TRACE(n);
            // Whole cues are compared, so this also fails when a cue outside the set changes in
            // any field.
            EXPECT_EQ(edited.cues[i] != project.cues[i], c.changed.contains(n));
        }
        EXPECT_EQ(edited.media, project.media);
        EXPECT_EQ(edited.groups, project.groups);
    }
}

TEST_F(CueEditingTest, ValuesAreClampedToTheirRanges)
{
    struct Case {
        const char* name;
        CueEdit edit;
        int cue;
        // A plain function pointer is enough, because the lambdas below capture nothing and
        // convert to it.
        double (*field)(const Cue&);
        double expected;
    };
    const auto wait = [](const Cue& c) { return c.wait; };
    const auto postWait = [](const Cue& c) { return c.postWait; };
    const auto still = [](const Cue& c) { return c.stillDuration.value(); };
    const auto blendIn = [](const Cue& c) { return c.blendIn.value(); };
    const auto blendOut = [](const Cue& c) { return c.blendOut.value(); };
    const auto volume = [](const Cue& c) { return c.volume.value(); };
    const auto fadeIn = [](const Cue& c) { return c.fadeIn.value(); };
    const auto fadeOut = [](const Cue& c) { return c.fadeOut.value(); };
    // Waits run from 0 to 3600, still durations from 0.1 to 3600, blends up to 10, fades up to 60
    // and volumes from 0 to 1. Each row picks a cue the edit fits, since a skipped edit would
    // leave the old value and prove nothing about the range.
    const Case cases[] = {
        {"wait below", {CueEdit::Wait{-3.0}}, controlCue, wait, 0.0},
        {"wait above", {CueEdit::Wait{5000.0}}, controlCue, wait, 3600.0},
        {"wait inside", {CueEdit::Wait{12.5}}, controlCue, wait, 12.5},
        {"post-wait below", {CueEdit::PostWait{-0.1}}, imageCue, postWait, 0.0},
        {"post-wait above", {CueEdit::PostWait{3600.5}}, imageCue, postWait, 3600.0},
        {"still duration below", {CueEdit::Duration{0.0}}, imageCue, still, 0.1},
        {"still duration above", {CueEdit::Duration{7200.0}}, webCue, still, 3600.0},
        {"still duration inside", {CueEdit::Duration{12.0}}, webCue, still, 12.0},
        {"blend in above", {CueEdit::BlendIn{11.0}}, videoCue, blendIn, 10.0},
        {"blend out below", {CueEdit::BlendOut{-2.0}}, controlCue, blendOut, 0.0},
        {"volume above", {CueEdit::Volume{1.5}}, audioCue, volume, 1.0},
        {"volume below", {CueEdit::Volume{-0.5}}, videoCue, volume, 0.0},
        {"fade in above", {CueEdit::FadeIn{70.0}}, audioCue, fadeIn, 60.0},
        {"fade out below", {CueEdit::FadeOut{-1.0}}, videoCue, fadeOut, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project edited = project;
        edited.apply(c.edit, {uuid(c.cue)});
        // Exact equality holds because clamping stores the limit itself without calculating.
        EXPECT_EQ(c.field(*edited.cue(uuid(c.cue))), c.expected);
    }
}

// NaN lies neither below nor above a range, so a plain clamp would store it,
// and a project holding NaN can no longer be written.
TEST_F(CueEditingTest, AnEditWithANumberThatIsNotFiniteChangesNothing)
{
    // Infinity could be clamped, but it is refused as well: an infinite wait leaves the old value
    // and does not become 3600.
    const double values[]
        = {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        // Colours and actions are stored as given, so nothing would catch them.
        FadeAction fadeDuration;
        // Plain assignment would clamp infinity to 60 and the action would hold a finite number,
        // so the raw value is set here.
        fadeDuration.duration.setRaw(value);
        FadeAction fadeVolume;
        // Constructing the wrapper first stores the value unclamped, unlike assigning the number
        // directly.
        fadeVolume.volume = OptionalClamped<0.0, 1.0>(value);
        FadeAction fadeOpacity;
        fadeOpacity.opacity = OptionalClamped<0.0, 1.0>(value);
        StopAction stop;
        stop.fadeOut.setRaw(value);
        // Red and alpha stand for the parts of a colour, and the four actions put the bad number
        // into a different field each.
        const CueEdit edits[] = {{CueEdit::Wait{value}}, {CueEdit::PostWait{value}}, {CueEdit::Duration{value}},
            {CueEdit::BlendIn{value}}, {CueEdit::BlendOut{value}}, {CueEdit::Volume{value}}, {CueEdit::FadeIn{value}},
            {CueEdit::FadeOut{value}}, {CueEdit::InPoint{value}}, {CueEdit::OutPoint{value}},
            {CueEdit::Color{RGBAColor{value, 0.0, 0.0, 1.0}}}, {CueEdit::Color{RGBAColor{1.0, 1.0, 1.0, value}}},
            {CueEdit::Action{CueAction{fadeDuration}}}, {CueEdit::Action{CueAction{fadeVolume}}},
            {CueEdit::Action{CueAction{fadeOpacity}}}, {CueEdit::Action{CueAction{stop}}}};
        for (const CueEdit& edit : edits) {
            SCOPED_TRACE(edit.edit.index());
            Project edited = project;
            // With a known length, an infinite out point would otherwise count as past the end and
            // clear the stored one, which the comparison would show.
            edited.apply(edit, allCues(), [](const Cue&) { return 5.0; });
            // NaN is unequal to itself, so a stored NaN could not pass here either.
            EXPECT_EQ(edited, project);
        }
    }
}

TEST_F(CueEditingTest, DurationAndTrimEditsWorkThroughTheMediumLength)
{
    struct Case {
        const char* name;
        int cue;
        double inPoint;
        std::optional<double> outPoint;
        std::optional<double> length;
        CueEdit edit;
        double expectedIn;
        std::optional<double> expectedOut;
    };
    const std::optional<double> none;
    // A trimmed span keeps at least 0.1 seconds. A duration sets the out point to in point plus
    // duration: 2 + 3 gives 5, and 2 + 8 reaches the length 10, so the out point is dropped and
    // the cue plays to the end. An in point is held 0.1 before the out point, or before the length
    // if there is none: 5 - 0.1 gives 4.9. With an out point of 0.05 that limit would be negative,
    // so 0 is used.
    const Case cases[] = {
        {"duration reaching the end plays to the end", videoCue, 2.0, none, 10.0, {CueEdit::Duration{8.0}}, 2.0, none},
        {"duration past the end", videoCue, 2.0, 6.0, 10.0, {CueEdit::Duration{9.0}}, 2.0, none},
        {"duration inside", videoCue, 2.0, none, 10.0, {CueEdit::Duration{3.0}}, 2.0, 5.0},
        {"duration 0 keeps the shortest span", videoCue, 2.0, none, 10.0, {CueEdit::Duration{0.0}}, 2.0, 2.1},
        {"negative duration", audioCue, 2.0, 9.0, 10.0, {CueEdit::Duration{-4.0}}, 2.0, 2.1},
        {"duration with unknown length", videoCue, 2.0, none, none, {CueEdit::Duration{500.0}}, 2.0, 502.0},
        {"in point held below the out point", videoCue, 0.0, 5.0, none, {CueEdit::InPoint{7.0}}, 4.9, 5.0},
        {"negative in point", videoCue, 3.0, 5.0, none, {CueEdit::InPoint{-1.0}}, 0.0, 5.0},
        {"in point held below the length", videoCue, 0.0, none, 3.0, {CueEdit::InPoint{10.0}}, 2.9, none},
        {"in point without any end", audioCue, 0.0, none, none, {CueEdit::InPoint{10000.0}}, 10000.0, none},
        {"in point before a tiny out point", videoCue, 0.0, 0.05, none, {CueEdit::InPoint{0.5}}, 0.0, 0.05},
        {"out point at the length", audioCue, 4.0, 20.0, 30.0, {CueEdit::OutPoint{30.0}}, 4.0, none},
        {"out point past the length", audioCue, 4.0, 20.0, 30.0, {CueEdit::OutPoint{45.0}}, 4.0, none},
        {"out point held after the in point", audioCue, 4.0, 20.0, 30.0, {CueEdit::OutPoint{4.05}}, 4.0, 4.1},
        {"out point with unknown length", audioCue, 4.0, 20.0, none, {CueEdit::OutPoint{45.0}}, 4.0, 45.0},
        {"reset", videoCue, 4.0, 20.0, 30.0, {CueEdit::ResetTrim{}}, 0.0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project edited = project;
        // The rows use the video and the sound cue, which sit at positions 2 and 3.
        Cue& cue = edited.cues[c.cue == videoCue ? 2 : 3];
        cue.inPoint = c.inPoint;
        cue.outPoint = c.outPoint;
        // Copied before the edit, because the reference will show the changed cue afterwards.
        const Cue before = cue;
        int calls = 0;
        edited.apply(c.edit, {uuid(c.cue)}, [&](const Cue& asked) {
            ++calls;
            EXPECT_EQ(asked, before); // asked about the cue as it was
            return c.length;
        });
        // The length is asked for once even by a reset, which does not depend on the answer.
        EXPECT_EQ(calls, 1);
        // Results such as 2 + 0.1 carry rounding errors, so the comparison allows for them.
        EXPECT_DOUBLE_EQ(edited.cue(uuid(c.cue))->inPoint, c.expectedIn);
        const auto out = edited.cue(uuid(c.cue))->outPoint;
        // Must stop the test on a mismatch, because the expected value is dereferenced below and
        // may be empty.
        ASSERT_EQ(out.has_value(), c.expectedOut.has_value());
        if (out) {
            EXPECT_DOUBLE_EQ(*out, *c.expectedOut);
        }
    }
}

TEST_F(CueEditingTest, TheMediumLengthIsAskedOnlyByDurationAndTrimEdits)
{
    int calls = 0;
    // Counts through a captured reference, so calls has to outlive the lookup.
    const MediaLengthLookup counting = [&](const Cue&) {
        ++calls;
        return std::optional(10.0);
    };
    // These edits do not depend on the length, and the lookup may be costly to ask, so it must
    // stay unused even for the medium edit that resets the trim.
    for (const CueEdit& edit : {CueEdit{CueEdit::Wait{1.0}}, CueEdit{CueEdit::Volume{0.2}},
             CueEdit{CueEdit::Medium{uuid(12)}}, CueEdit{CueEdit::Name{QStringLiteral("x")}}}) {
        project.apply(edit, allCues(), counting);
    }
    EXPECT_EQ(calls, 0);
    for (const CueEdit& edit : {CueEdit{CueEdit::Duration{1.0}}, CueEdit{CueEdit::InPoint{1.0}},
             CueEdit{CueEdit::OutPoint{1.0}}, CueEdit{CueEdit::ResetTrim{}}}) {
        // Four edits on three cues give the 12 calls expected below. The image and control cues
        // are asked about although they have no trim to change.
        project.apply(edit, {uuid(videoCue), uuid(imageCue), uuid(controlCue)}, counting);
    }
    EXPECT_EQ(calls, 12); // once per cue and edit, whether the cue takes it or not
}

TEST_F(CueEditingTest, TheNumberLosesBlanksAndTabsButNotLineBreaks)
{
    struct Case {
        QString typed;
        QString stored;
    };
    // Trimming stops at the first character that is neither a tab nor a space separator. In the
    // fourth row the leading line break therefore also protects the blank behind it, while the one
    // at the end goes. A number made of blanks alone becomes empty.
    const Case cases[] = {
        {QStringLiteral("  12\t"), QStringLiteral("12")},
        {QStringLiteral("\u00A03.5\u2003"), QStringLiteral("3.5")}, // other space separators too
        {QStringLiteral("4\n"), QStringLiteral("4\n")},
        {QStringLiteral("\r\n 5 "), QStringLiteral("\r\n 5")},
        {QStringLiteral(" \t "), QString()},
        {QStringLiteral("Pause"), QStringLiteral("Pause")},
        {QStringLiteral("21"), QStringLiteral("21")}, // the number of another cue is allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        project.apply({CueEdit::Number{c.typed}}, {uuid(imageCue)});
        EXPECT_EQ(at(imageCue).number, c.stored);
    }
    // A name is stored exactly as typed, with its blanks, tab and line break.
    project.apply({CueEdit::Name{QStringLiteral("  Intro\t\n")}}, {uuid(imageCue)});
    EXPECT_EQ(at(imageCue).name, QStringLiteral("  Intro\t\n"));
}

TEST_F(CueEditingTest, AMediumEditResetsTheTrimAndFitsTheOutputToTheNewKind)
{
    // Values other than the defaults show below that a new medium leaves the name and the still
    // duration alone.
    project.cues[2].name = QStringLiteral("Film");
    project.cues[2].stillDuration = 9.0;
    const Project before = project;

    // An unknown medium makes the whole edit void: the trim is not reset either.
    project.apply({CueEdit::Medium{uuid(77)}}, allCues());
    EXPECT_EQ(project, before); // names no medium

    // Sound has no place on an output, so the video cue loses the one it had, and the trim of the
    // old medium is dropped.
    project.apply({CueEdit::Medium{uuid(13)}}, {uuid(videoCue)});
    const Cue& toSound = at(videoCue);
    EXPECT_EQ(toSound.mediumID, uuid(13));
    EXPECT_EQ(toSound.outputID, std::nullopt);
    EXPECT_EQ(toSound.inPoint, 0.0);
    EXPECT_EQ(toSound.outPoint, std::nullopt);
    EXPECT_EQ(toSound.name, QStringLiteral("Film"));
    EXPECT_EQ(toSound.stillDuration.value(), 9.0);

    project.apply({CueEdit::Medium{uuid(10)}}, {uuid(audioCue)});
    EXPECT_EQ(at(audioCue).outputID, uuid(firstOutput)); // had none: the first output

    // Moved to the second output first, so that keeping the own output can be told from being
    // given the first one.
    project.apply({CueEdit::Output{uuid(secondOutput)}}, {uuid(imageCue)});
    project.apply({CueEdit::Medium{uuid(12)}}, {uuid(imageCue)});
    EXPECT_EQ(at(imageCue).outputID, uuid(secondOutput)); // keeps its own

    // The video cue became a sound cue above and lost its output. Turned into a web cue it would
    // now get the first output, but there is none to give.
    project.outputs.clear();
    project.apply({CueEdit::Medium{uuid(11)}}, {uuid(videoCue)});
    EXPECT_EQ(at(videoCue).outputID, std::nullopt);
}

TEST_F(CueEditingTest, ActionScheduleAndColourEdits)
{
    FadeAction fade;
    fade.duration = 4.0;
    project.apply({CueEdit::Action{CueAction{fade}}}, {uuid(videoCue)});
    EXPECT_EQ(at(videoCue).action, CueAction{fade});
    EXPECT_EQ(at(videoCue).mediumID, uuid(12)); // a control cue now, but it keeps its medium
    // The action decides the duration now: 4 seconds from the fade, although the medium is said to
    // last 100.
    EXPECT_EQ(project.duration(at(videoCue), 100.0), 4.0);

    project.apply({CueEdit::Schedule{CueSchedule(600)}}, {uuid(webCue)});
    project.apply({CueEdit::Color{RGBAColor::white}}, {uuid(webCue)});
    EXPECT_EQ(at(webCue).schedule, CueSchedule(600));
    // An edit without a value clears the field, which is how a schedule or colour is removed.
    project.apply({CueEdit::Schedule{std::nullopt}}, {uuid(webCue)});
    project.apply({CueEdit::Color{std::nullopt}}, {uuid(webCue)});
    EXPECT_EQ(at(webCue).schedule, std::nullopt);
    EXPECT_EQ(at(webCue).color, std::nullopt);
}

TEST_F(CueEditingTest, IdsThatNameNoCueAreIgnored)
{
    const Project before = project;
    project.apply({CueEdit::Wait{3.0}}, {});
    // The id of an output is valid in the project but names no cue, so it has no effect here.
    project.apply({CueEdit::Wait{3.0}}, {uuid(99), uuid(firstOutput)});
    EXPECT_EQ(project, before);
    // An unknown id does not keep the edit from the known cue beside it.
    project.apply({CueEdit::Wait{3.0}}, {uuid(99), uuid(webCue)});
    EXPECT_EQ(at(webCue).wait, 3.0);
    Project empty;
    empty.outputs.clear();
    empty.apply({CueEdit::Wait{3.0}}, {uuid(webCue)});
    EXPECT_TRUE(empty.cues.empty());
}

TEST(CueEditTest, OnlyEditsThatMakeSenseForManyCuesGoToTheSelection)
{
    // The edits are left at their default values, since the answer depends on the kind alone. In
    // and out point stay with one cue, but resetting the trim goes to the selection because it
    // means the same for each cue.
    const std::pair<CueEdit, bool> cases[] = {
        {{CueEdit::Number{}}, false},
        {{CueEdit::Name{}}, false},
        {{CueEdit::Output{}}, true},
        {{CueEdit::Wait{}}, true},
        {{CueEdit::Duration{}}, true},
        {{CueEdit::FollowAction{}}, true},
        {{CueEdit::PostWait{}}, true},
        {{CueEdit::Action{}}, false},
        {{CueEdit::Schedule{}}, false},
        {{CueEdit::Notes{}}, true},
        {{CueEdit::Color{}}, true},
        {{CueEdit::Medium{}}, false},
        {{CueEdit::Scaling{}}, true},
        {{CueEdit::BlendIn{}}, true},
        {{CueEdit::BlendOut{}}, true},
        {{CueEdit::Volume{}}, true},
        {{CueEdit::FadeIn{}}, true},
        {{CueEdit::FadeOut{}}, true},
        {{CueEdit::Muted{}}, true},
        {{CueEdit::InPoint{}}, false},
        {{CueEdit::OutPoint{}}, false},
        {{CueEdit::ResetTrim{}}, true},
    };
    // Ties the table to the number of alternatives in the variant, so a new kind of edit fails
    // here until it gets a row.
    ASSERT_EQ(std::size(cases), std::variant_size_v<decltype(CueEdit::edit)>);
    for (const auto& [edit, toSelection] : cases) {
        SCOPED_TRACE(edit.edit.index());
        EXPECT_EQ(edit.appliesToSelection(), toSelection);
    }
}

TEST_F(CueEditingTest, OnlyCuesWithAKnownSoundMediumAreAudio)
{
    EXPECT_TRUE(project.isAudio(at(audioCue)));
    EXPECT_FALSE(project.isAudio(at(videoCue)));
    EXPECT_FALSE(project.isAudio(at(controlCue)));
    // Its medium id is set but names nothing in the project, so the kind is unknown and the answer
    // is no.
    EXPECT_FALSE(project.isAudio(at(missingCue)));
}

TEST(CueLayerTest, UpdateLayerChangesTheFirstLayerWithTheIdOnly)
{
    Cue cue = test::cue(1);
    Layer first;
    first.id = uuid(5);
    // A copy, so both layers share the id 5 and only their position tells them apart.
    Layer second = first;
    cue.layers = {first, second};
    int calls = 0;
    // No layer has this id, so the function must not be called.
    cue.updateLayer(uuid(6), [&](Layer&) { ++calls; });
    EXPECT_EQ(calls, 0);
    cue.updateLayer(uuid(5), [&](Layer& layer) {
        ++calls;
        layer.width = 0.25;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cue.layers[0]->width, 0.25);
    // The second layer keeps its width although its id matches too: the search ends at the first
    // hit.
    EXPECT_EQ(cue.layers[1]->width, second.width);
}

} // namespace
} // namespace vorlane
